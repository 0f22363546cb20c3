#pragma once
// Walker paths: a walker is a vidling figure that follows a designer-made
// path of points through a room, stopping at each point for a while with an
// animation, and reacting to its first tap with a gesture before heading for
// the path's end. The house room and the generator rooms share this walk.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/skeleton/skeleton_graphic.h"
#include "toolkit/event.h"
#include "toolkit/ui/orr_button.h"

namespace Scripts {

struct MyAnim {
  std::string AnimationName;
  bool LoopAnimation = false;
  VH_FIELDS(MyAnim, AnimationName, LoopAnimation)
};

struct OtherAnimation {
  Engine::Handle<Engine::SkeletonGraphic> OtherObject;
  std::string AnimationName;
  bool LoopAnimation = false;
};

using StringEvent = Orrindale::Event<std::string>;

// One point of a path; the object's local position is the point, its z the ZDistance.
class RoomPathConfig : public Engine::Component {
  VH_COMPONENT(RoomPathConfig, Engine::Component)

 public:
  static inline const MyAnim IdleAnim{"IdleLoop", false};

  std::vector<MyAnim> PossibleAnimationsToPlay;
  std::vector<OtherAnimation> StartOtherAnimations;
  StringEvent OnArrive;
  Orrindale::Event<> OnDepart;
  bool FlipXWhileStopped = false;
  float MinAmountOfTimeToStop = 0;
  float MaxAmountOfTimeToStop = 0;
  Engine::Handle<Engine::SceneObject> LayerToParentToOnceReached;
  bool ShowClickBubble = false;
  float ZDistance = 0;
  VH_FIELDS(RoomPathConfig, PossibleAnimationsToPlay, FlipXWhileStopped, MinAmountOfTimeToStop, MaxAmountOfTimeToStop,
            LayerToParentToOnceReached, ShowClickBubble, ZDistance)

  // The point: local x and y, z replaced by ZDistance.
  Engine::Vector3 Position() const;
};

struct RoomPath {
  std::vector<Engine::Handle<RoomPathConfig>> Positions;
  bool Occupied = false;
};

struct PathType {
  std::string Name;
  std::vector<RoomPath> Paths;
  int MaxNumManagersOnPaths = 0;

  // A free path, or nullptr (the caller marks it occupied and frees it when the walk ends).
  RoomPath* GetPath();
};

// The house area of the games screen.
class Room : public Engine::Component {
  VH_COMPONENT(Room, Engine::Component)

 public:
  Engine::Handle<Engine::SkeletonGraphic> Character;
  Engine::Handle<Orrindale::OrrButton> CharacterButton;
  float WalkSpeed = 300;
  std::vector<PathType> ManagerPaths;
  VH_FIELDS(Room, Character, CharacterButton, WalkSpeed)

  PathType* FindPathType(std::string_view name);

  // The games screen's room (the one every walker's speed comes from).
  static Room* Current();
  void Awake() override;
  void OnDestroy() override;
};

// One frame of a walk from `previous` to `destination`, from `current`: x and z
// (the floor, z being depth) advance `step` together and y follows the
// progress in z. Lands exactly on `destination` once the floor is within a
// hundredth of it, so a walk always ends however float rounds the heights.
Engine::Vector3 StepAlongPath(Engine::Vector3 previous, Engine::Vector3 destination, Engine::Vector3 current, float step);

// One walk of one walker.
struct RoomManagerCalls {
  // Whether the games screen is hidden behind another tab page (set by the tab-page owner).
  std::function<bool()> GamesScreenHidden;
};

class RoomManager {
 public:
  Engine::Handle<Engine::SceneObject> Manager;
  std::string Id;
  bool Clicked = false;
  bool Skip = false;

  using ClickHandler = std::function<void(RoomManager&)>;

  // Resumed once per frame by the routine's owner until the walk is over.
  // The RoomManager must outlive the routine.
  Engine::Routine GoDownPath(std::string id, Engine::SceneObject* manager, Engine::SkeletonGraphic* managerGraphic,
                             RoomPath* path, ClickHandler onClick, std::string skinName);

  // A window is open or the games screen is not the active page.
  static bool Paused();
  static RoomManagerCalls& Calls() {
    static RoomManagerCalls calls;
    return calls;
  }

  // x = the walker's left edge, y = its bottom + 300 (where a tap reward starts).
  Engine::Vector2 GetPosition() const;

  // The tap: the first one skips to the reaction, later ones do nothing.
  void HandleTap();

 private:
  void SetAnimation(const std::string& name, bool loop);
  void RestoreStartingSkin();
  void SetBubble(bool active);
  void MoveUnder(const RoomPathConfig& point);
  void Place(Engine::Vector3 position);

  Engine::Handle<Engine::SkeletonGraphic> graphic_;
  Engine::Skeletal::SkinPtr startingSkin_;
  ClickHandler onClick_;
};

// A test window that plays one animation once and closes after 3 s.
void RegisterRoomComponents();

}  // namespace Scripts
