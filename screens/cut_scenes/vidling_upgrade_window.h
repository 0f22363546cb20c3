#pragma once
// VidlingUpgradeWindow: the cut-scene that celebrates a vidling's rank-up.
// The scene's events fade the vidling (dancing in its own skin), its level
// and the multiplier line in and out, raise the level by one and freeze at
// the tap prompt until the player taps; the scene's end closes the window,
// and the close runs the caller's onDone once.
#include <functional>
#include <string>

#include "core/item_instance.h"
#include "engine/skeleton/skeleton_graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "screens/window.h"

namespace Scripts::UI {

class VidlingUpgradeWindow : public Window {
  VH_COMPONENT(VidlingUpgradeWindow, Window)

 public:
  // The skeleton every vidling is drawn with, and the move it makes here.
  static constexpr const char* VidlingSkeleton = "vidling";
  static constexpr const char* VidlingAnimation = "Upgrade";

  Engine::Handle<Engine::SkeletonGraphic> Animation;  // the cut-scene; drives the events
  Engine::Handle<Engine::SkeletonGraphic> Vidling;
  Engine::Handle<Engine::TextLabel> LevelText;
  Engine::Handle<Engine::TextLabel> BannerText;   // template with "{vidling}"
  Engine::Handle<Engine::TextLabel> DetailsText;  // template with "{affect}", "{mult}", "{icon}"
  Engine::Handle<Engine::TextLabel> TapToContinue;
  Engine::Handle<Engine::Image> BannerIcon;
  Engine::Handle<Engine::BoneRotationOverride> RayBone;
  float RayBoneDegreesPerSecond = 35;
  VH_FIELDS(VidlingUpgradeWindow, RayBoneDegreesPerSecond)

  int32_t level = 0;
  std::string Icon;
  double NewMultiplier = 1;
  ItemInstance currentVidling;
  std::function<void()> onDone;
  bool CanClose = false;

  void Initialize() override;
  void UpdateIfOpen(float dt) override;
  void BackgroundClicked() override;

  // The caller has shown the window and raised the rank; onDone runs once, when it closes.
  void StartAnimation(const ItemInstance& item, std::function<void()> onDone);

  // One of the scene's named events.
  void HandleEvent(std::string_view name);

  bool FadedIn() const { return fadedIn_; }
  bool BannerFadedIn() const { return bannerFadedIn_; }

  static VidlingUpgradeWindow* Build(Engine::SceneObject* windowLayer);

 private:
  void BindAnimation();
  void ShowVidling(const std::string& skin);
  void FillDetails(const std::string& mult);
  std::string affectName_;
  bool fadedIn_ = false, bannerFadedIn_ = false;
  Orrindale::ListenerToken hideToken_;
};

}  // namespace Scripts::UI
