#pragma once
// UpgradeGame: the cut-scene that celebrates a game card's rank-up. Two
// skeleton layers build the room with its new computer; the front layer's
// events fade the pictures and texts in and out, count the level up by one
// and freeze the scene at the tap prompt until the player taps. When the
// animation completes the window closes and runs the caller's OnDone.
#include <functional>
#include <string>

#include "core/item_instance.h"
#include "engine/skeleton/skeleton_graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text_label.h"
#include "screens/window.h"

namespace Scripts::UI {

class UpgradeGame : public Window {
  VH_COMPONENT(UpgradeGame, Window)

 public:
  Engine::Handle<Engine::SkeletonGraphic> Back, Front;  // Front drives the events
  Engine::Handle<Engine::TextLabel> LevelNumber;
  Engine::Handle<Engine::Image> Computer, Computer2;     // old and new computer
  Engine::Handle<Engine::Image> Room;
  Engine::Handle<Engine::TextLabel> BannerText;          // template with "{gen}"
  Engine::Handle<Engine::Image> BannerIcon;
  Engine::Handle<Engine::TextLabel> TapToContinue;
  Engine::Handle<Engine::TextLabel> DetailsText;         // template with "{affect}", "{mult}", "{icon}"
  Engine::Handle<Engine::BoneRotationOverride> RayBone;
  float RayRotation = 35;  // degrees per second
  VH_FIELDS(UpgradeGame, RayRotation)

  ItemInstance Game;
  std::string Icon;
  double NewMultiplier = 1;
  int32_t level = 0;
  std::function<void()> OnDone;
  bool CanClose = false;

  void Initialize() override;
  void UpdateIfOpen(float dt) override;
  void BackgroundClicked() override;
  void CleanUp() override;

  // The caller has shown the window and raised the card's rank; onDone runs when it closes.
  void StartAnimation(const ItemInstance& game, Engine::SpritePtr room, Engine::SpritePtr oldComputer,
                      Engine::SpritePtr newComputer, int newLevel, std::function<void()> onDone);

  // One of the front layer's named events.
  void HandleEvent(std::string_view name);

  bool FadedIn() const { return fadedIn_; }
  bool BannerFadedIn() const { return bannerFadedIn_; }
  bool ComputerFadedIn() const { return computerFadedIn_; }

  // Built in code under a window layer.
  static UpgradeGame* Build(Engine::SceneObject* windowLayer);

 private:
  void BindFront();
  void FillDetails(const std::string& mult);
  Orrindale::ListenerToken hideToken_;
  std::string affectName_;
  bool fadedIn_ = false, bannerFadedIn_ = false, computerFadedIn_ = false;
};

}  // namespace Scripts::UI
