/*
 * Moves a figure along a path of points, one frame at a time. RoomManager::GoDownPath is the core:
 * it dresses the skeleton, then for each point walks there with StepAlongPath, plays an arrival
 * animation and waits out a random stop. HandleTap talks to it through the Skip flag, which its
 * walking and stopping loops watch, and Paused holds the walk. PathType::GetPath hands out free
 * paths but leaves marking them to the caller, and Room supplies the speed.
 */
#include "presentation/room_paths.h"

#include <algorithm>
#include <cmath>

#include "engine/core/component_registry.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "screens/window_manager.h"
#include "toolkit/ui/canvas_extensions.h"
#include "toolkit/ui/value_extensions.h"

namespace Scripts {
namespace {
// Set by Room::Awake, so the Room that woke last is the current one.
Engine::Handle<Room> currentRoom;

// Path points are placed to the hundredth; closer than that is there.
constexpr float kArrivalTolerance = 0.01f;

// Leaves y out, because the floor is the x and z plane and y only follows from progress in z.
float FloorDistance(Engine::Vector3 a, Engine::Vector3 b) {
  const float dx = b.x - a.x, dz = b.z - a.z;
  return std::sqrt(dx * dx + dz * dz);
}
}  // namespace

Engine::Vector3 StepAlongPath(Engine::Vector3 previous, Engine::Vector3 destination, Engine::Vector3 current,
                              float step) {
  // From (0, 0, 0) to (30, 40, 40) the floor length is 50, so a step of 5 adds 3 to x and 4 to z;
  // f is then 0.1 and y becomes 4.
  const float length = FloorDistance(previous, destination);
  if (length > 0) {
    current.x += (destination.x - previous.x) / length * step;
    current.z += (destination.z - previous.z) / length * step;
  }
  const float dz = destination.z - previous.z;
  // A walk with almost no change in depth would divide by nearly zero, so y takes the
  // destination's height at once.
  const float f = std::fabs(dz) > 0.001f ? (current.z - previous.z) / dz : 1.f;
  current.y = previous.y + (destination.y - previous.y) * std::clamp(f, 0.f, 1.f);
  // Cuts off a step that is longer than the distance left, as after a slow frame.
  current = Orrindale::VectorExtensions::Clamp(current, previous, destination);
  // y is interpolated, so it may miss the destination's height by a rounding.
  if (FloorDistance(current, destination) <= kArrivalTolerance) return destination;
  return current;
}

Engine::Vector3 RoomPathConfig::Position() const {
  const Engine::SceneObject* o = GetSceneObject();
  return {o->Rect.AnchoredPosition.x, o->Rect.AnchoredPosition.y, ZDistance};
}

RoomPath* PathType::GetPath() {
  // The cap is tested before drawing, so a type left at the default cap of 0 gives no path at all.
  if (Paths.empty()) return nullptr;
  int occupied = 0;
  for (const RoomPath& p : Paths) occupied += p.Occupied ? 1 : 0;
  if (occupied >= MaxNumManagersOnPaths) return nullptr;
  RoomPath& drawn = Paths[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(Paths.size())))];
  // If the drawn path is taken, the first free one in order is used instead of drawing again.
  if (!drawn.Occupied) return &drawn;
  for (RoomPath& p : Paths)
    if (!p.Occupied) return &p;
  // Reached when the cap is higher than the number of paths and all are taken, such as 2 occupied
  // paths with a cap of 3.
  return nullptr;
}

PathType* Room::FindPathType(std::string_view name) {
  for (PathType& t : ManagerPaths)
    if (t.Name == name) return &t;
  return nullptr;
}

Room* Room::Current() {
  // Searches the scene only while no live Room is known, and may still return null, so callers
  // test the result.
  if (!currentRoom) currentRoom = Engine::Scene::FindFirst<Room>();
  return currentRoom.Get();
}
void Room::Awake() { currentRoom = this; }
void Room::OnDestroy() {
  // Clears the handle only if it still points here, so an old Room going away does not unset a
  // newer one.
  if (currentRoom.Get() == this) currentRoom.Reset();
}

bool RoomManager::Paused() {
  auto* windows = UI::WindowManager::Instance();
  if (windows && windows->AnyWindowOpen()) return true;
  // With no GamesScreenHidden function set, the games screen counts as showing.
  return Calls().GamesScreenHidden && Calls().GamesScreenHidden();
}

Engine::Vector2 RoomManager::GetPosition() const {
  Engine::SceneObject* o = Manager.Get();
  if (!o) return {};
  const Engine::Rect r = Orrindale::CanvasExtensions::GetWorldRect(*o, true);
  return {r.x, r.y + 300};
}

void RoomManager::SetAnimation(const std::string& name, bool loop) {
  if (auto* g = graphic_.Get(); g && g->GetAnimationState()) g->GetAnimationState()->SetAnimation(0, name, loop);
}

void RoomManager::RestoreStartingSkin() {
  auto* g = graphic_.Get();
  if (!g || !g->GetSkeleton()) return;
  g->GetSkeleton()->SetSkin(startingSkin_);
  g->GetSkeleton()->SetToSetupPose();
  g->ApplyPose();
}

void RoomManager::SetBubble(bool active) {
  if (Engine::SceneObject* o = Manager.Get())
    if (Engine::SceneObject* bubble = o->FindDescendant("ClickMeButton")) bubble->SetActive(active);
}

// Without a layer the figure keeps its parent, but it still becomes the last sibling there.
void RoomManager::MoveUnder(const RoomPathConfig& point) {
  Engine::SceneObject* o = Manager.Get();
  Engine::SceneObject* layer = point.LayerToParentToOnceReached.Get();
  if (!o) return;
  if (layer && o->Parent() != layer) o->SetParent(layer);
  o->SetAsLastSibling();
}

void RoomManager::Place(Engine::Vector3 p) {
  if (Engine::SceneObject* o = Manager.Get()) {
    o->Rect.AnchoredPosition = {p.x, p.y};
    o->Rect.LocalZ = p.z;
  }
}

void RoomManager::HandleTap() {
  // Clicked is not reset by GoDownPath, so a RoomManager reacts to one tap in its lifetime.
  if (Clicked) return;
  RestoreStartingSkin();
  Clicked = true;
  Skip = true;
  if (onClick_) onClick_(*this);
}

Engine::Routine RoomManager::GoDownPath(std::string id, Engine::SceneObject* manager,
                                        Engine::SkeletonGraphic* managerGraphic, RoomPath* path, ClickHandler onClick,
                                        std::string skinName) {
  graphic_ = managerGraphic;
  Engine::Skeletal::Skeleton* skeleton = managerGraphic ? managerGraphic->GetSkeleton() : nullptr;
  if (!skeleton || !path || path->Positions.empty() || !manager) co_return;
  // Tested after each wait, since the figure, its graphic or a path point may be destroyed
  // meanwhile. It needs Manager, so it is not called before that is set below.
  auto alive = [this, path] {
    if (!graphic_ || !Manager) return false;
    for (const auto& p : path->Positions)
      if (!p) return false;
    return true;
  };

  startingSkin_ = skeleton->GetSkin();
  // The look is composed into a new skin, leaving startingSkin_ unchanged for RestoreStartingSkin.
  auto skin = std::make_shared<Engine::Skeletal::Skin>("RoomManagerSkin");
  skeleton->Data().ComposeInto(*skin, skinName);
  skeleton->SetSkin(skin);
  skeleton->SetToSetupPose();
  managerGraphic->ApplyPose();
  Manager = manager;
  onClick_ = std::move(onClick);
  if (onClick_) {
    if (auto* button = managerGraphic->GetSceneObject()->GetComponentInChildren<Orrindale::OrrButton>(true)) {
      // Listeners from an earlier walk captured their own RoomManager, so they are removed before
      // this one is added.
      button->OnClick.RemoveAllListeners();
      button->OnClick.AddListener([this] { HandleTap(); });
    }
  }
  Skip = false;
  Id = std::move(id);
  if (!alive()) co_return;
  const size_t count = path->Positions.size();
  Engine::Vector3 previous = path->Positions[0]->Position();
  Engine::Vector3 current = previous;
  MoveUnder(*path->Positions[0]);
  // The index of the point being walked to; point 0 is the start. A path with one point therefore
  // ends at once.
  size_t index = 1;

  auto scaleX = [this](bool negative) {
    // Only the sign changes, so the skeleton keeps its size. Walking towards greater x gives a
    // negative scale.
    if (auto* g = graphic_.Get(); g && g->GetSkeleton()) {
      const float s = std::fabs(g->GetSkeleton()->ScaleX);
      g->GetSkeleton()->ScaleX = negative ? -s : s;
    }
  };

  while (true) {
    if (!alive()) co_return;
    if (index >= count) {
      RestoreStartingSkin();
      co_return;
    }
    if (Skip) {
      Skip = false;
      // The next leg starts from where the tap caught the figure, so StepAlongPath interpolates
      // from there and not from the last point.
      previous = current;
      const bool dab = Engine::Random::Value() > 0.5f;
      SetAnimation(dab ? "Dab" : "Wave", false);
      co_await Engine::Wait::Seconds(dab ? 1.5 : 2.0);
      if (!alive()) co_return;
      SetAnimation("WalkLoop", true);
    }
    const Engine::Vector3 destination = path->Positions[index]->Position();
    scaleX(destination.x > previous.x);
    Place(current);

    // The first point has no arrival, so its stop and bubble are handled here before the first
    // leg.
    if (index == 1) {
      const RoomPathConfig& first = *path->Positions[0];
      const float stop = Engine::Random::Range(first.MinAmountOfTimeToStop, first.MaxAmountOfTimeToStop);
      const bool bubble = first.ShowClickBubble;
      if (bubble) SetBubble(true);
      float elapsed = 0;
      while (elapsed < stop && !Skip) {
        co_await Engine::Wait::NextFrame();
        if (!alive()) co_return;
        elapsed += Engine::Time::DeltaTime();
      }
      if (bubble) SetBubble(false);
    }
    SetAnimation("WalkLoop", true);

    // The exact comparison works because StepAlongPath returns the destination itself once it is
    // close enough.
    while (!(current == destination) && !Skip) {
      const float speed = Room::Current() ? Room::Current()->WalkSpeed : 300.f;
      current = StepAlongPath(previous, destination, current, speed * Engine::Time::DeltaTime());
      Place(current);
      co_await Engine::Wait::NextFrame();
      if (!alive()) co_return;
      if (Paused()) {
        SetAnimation("IdleLoop", true);
        while (Paused()) {
          co_await Engine::Wait::NextFrame();
          if (!alive()) co_return;
        }
        SetAnimation("WalkLoop", true);
      }
    }

    if (Skip) {
      // A tap while walking drops the points in between. The next pass plays the gesture and then
      // heads for the last point.
      index = count - 1;
      continue;
    }

    RoomPathConfig& point = *path->Positions[index];
    MoveUnder(point);
    const MyAnim& arrival = point.PossibleAnimationsToPlay.empty()
                                ? RoomPathConfig::IdleAnim
                                : point.PossibleAnimationsToPlay[static_cast<size_t>(
                                      Engine::Random::Range(0, static_cast<int>(point.PossibleAnimationsToPlay.size())))];
    SetAnimation(arrival.AnimationName, arrival.LoopAnimation);
    // A one-shot animation such as a wave is followed by the idle loop, so the figure does not
    // freeze on its last frame.
    if (!arrival.LoopAnimation)
      if (auto* g = graphic_.Get(); g && g->GetAnimationState()) g->GetAnimationState()->AddAnimation(0, "IdleLoop", true, -1);
    for (const OtherAnimation& other : point.StartOtherAnimations) {
      auto* g = other.OtherObject.Get();
      if (!g || !g->GetAnimationState()) continue;
      g->GetAnimationState()->SetAnimation(0, other.AnimationName, other.LoopAnimation);
      if (!other.LoopAnimation) g->GetAnimationState()->AddAnimation(0, "IdleLoop", true, -1);
    }
    point.OnArrive.Invoke(std::string());
    if (point.ShowClickBubble) SetBubble(true);
    scaleX(point.FlipXWhileStopped);

    const float stop = Engine::Random::Range(point.MinAmountOfTimeToStop, point.MaxAmountOfTimeToStop);
    float elapsed = 0;
    while (elapsed < stop && !Skip) {
      if (Paused()) {
        co_await Engine::Wait::NextFrame();
        if (!alive()) co_return;
      }
      elapsed += Engine::Time::DeltaTime();
      co_await Engine::Wait::NextFrame();
      if (!alive()) co_return;
    }
    // The other objects return to idle when the figure leaves, whether the stop ran out or a tap
    // cut it short.
    for (const OtherAnimation& other : point.StartOtherAnimations)
      if (auto* g = other.OtherObject.Get(); g && g->GetAnimationState()) g->GetAnimationState()->SetAnimation(0, "IdleLoop", true);
    if (point.ShowClickBubble) SetBubble(false);
    point.OnDepart.Invoke();
    previous = destination;
    // With the increment below this selects the last point: with 4 points, 2 becomes 3. Here count
    // is at least 2, so the subtraction can't wrap. A tap at the last point leads to that point
    // again, which lets the gesture play.
    if (Skip) index = count - 2;
    index += 1;
  }
}

void RegisterRoomComponents() {
  Engine::ComponentRegistry::Register<RoomPathConfig>();
  Engine::ComponentRegistry::Register<Room>();
}

}  // namespace Scripts
