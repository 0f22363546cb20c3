#pragma once
// BatteryWindow: the Viral Booster. Shows how much boost time the world has
// left (up to 24 hours), previews the 4 hours one more rewarded ad adds, and
// offers the ad. A watched ad extends the boost, shows a toast, schedules the
// "boost has ended" notification and sends an analytics event.
#include <functional>
#include <string>

#include "engine/core/handle.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "screens/window.h"
#include "toolkit/ui/orr_button.h"

namespace Scripts::UI {

class BatteryWindow : public Window {
  VH_COMPONENT(BatteryWindow, Window)

 public:
  // The rewarded-ad service as the window uses it; unset: no ad is ever ready.
  struct AdCalls {
    std::function<bool()> IsReady;
    // Shows a rewarded video; `done(watchedToTheEnd)` comes later, from the ad service's frame step.
    std::function<void(const std::string& placement, std::function<void(bool)> done)> ShowReward;
  };
  static AdCalls& Ads();

  static constexpr int TIME_AMOUNT = 14400;
  static constexpr int MAX_TIME = 86400;

  Engine::Handle<Engine::SceneObject> ProgressBarFill;
  Engine::Handle<Engine::TextLabel> ProgressBarText;
  Engine::Handle<Engine::SceneObject> ProgressBarAdd;
  Engine::Handle<Engine::TextLabel> ProgressBarAddText;
  Engine::Handle<Engine::Image> Icon;
  Engine::Handle<Orrindale::OrrButton> Button;
  Engine::Handle<Engine::TextLabel> ButtonText;
  Engine::Handle<Orrindale::OrrButton> Close;
  std::string BatteryNotificationTitle = "Your Viral boost has ended \xF0\x9F\x93\xA2";
  std::string BatteryNotificationContent = "Come back and extend it to continue gaining 2\xEF\xB8\x8Fx views";
  double timeRemainingCurrent = 0;
  float FillRate = 1;

  void Initialize() override;
  void UpdateIfOpen(float dt) override;
  void BackgroundClicked() override;

  // The watch-ad action of the button.
  void WatchAd();
  // The ad's answer for the world `worldId` that was loaded at the tap.
  void AdWatched(bool success, const std::string& worldId);

  bool AdShowing() const { return adShowing_; }

  // The remaining-time text for a shown time (empty below 3 hours).
  static std::string RemainingText(double shown);

 private:
  bool adShowing_ = false;
  Orrindale::ListenerToken onShow_;
};

}  // namespace Scripts::UI
