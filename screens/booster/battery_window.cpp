/*
 * Turns watched reward ads into boost time and draws the time left as a moving bar. A tap runs
 * WatchAd, whose callback arrives later and passes through AdWatched, the one place here that
 * extends the boost. UpdateIfOpen reads the end time from BatterySystem and lets the displayed
 * time chase it, so a grant shows up without any direct call to the bar. adShowing_ links the two
 * paths: it blocks a second ad and keeps the button disabled until the answer comes.
 */
#include "screens/booster/battery_window.h"

#include <algorithm>
#include <cmath>

#include "backend/analytics/orr_analytics.h"
#include "backend/notifications/orr_notifications.h"
#include "core/battery_system.h"
#include "core/worlds.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "screens/overlays/toast_text.h"
#include "toolkit/orr_time.h"

namespace Scripts::UI {

namespace {

float Clamp01(double v) { return static_cast<float>(v < 0 ? 0 : (v > 1 ? 1 : v)); }

std::string ActiveWorldId() {
  const Worlds* worlds = Worlds::Instance();
  return worlds && worlds->ActiveWorldConfig ? worlds->ActiveWorldConfig->Id : std::string();
}

// The first test matters because calling an unset std::function throws.
bool AdReady() { return BatteryWindow::Ads().IsReady && BatteryWindow::Ads().IsReady(); }

}  // namespace

BatteryWindow::AdCalls& BatteryWindow::Ads() {
  static AdCalls calls;
  return calls;
}

std::string BatteryWindow::RemainingText(double shown) {
  if (shown < 10800) return {};
  // Above 16 hours three units are requested, above 8 hours two, otherwise one: 36000 seconds (10
  // hours) asks for two.
  const int units = shown > 57600 ? 3 : (shown > 28800 ? 2 : 1);
  return Orrindale::OrrTime::MakeLetterDHMS(shown, units);
}

void BatteryWindow::Initialize() {
  Window::Initialize();
  if (Button) {
    // Old listeners go first, so running Initialize again does not make one tap act twice. The
    // handle in the callback turns a tap into nothing once the window is destroyed.
    Button->OnClick.RemoveAllListeners();
    Button->OnClick.AddListener([self = Engine::Handle<BatteryWindow>(this)] {
      if (BatteryWindow* window = self.Get()) window->WatchAd();
    });
  }
  if (Close) {
    Close->OnClick.RemoveAllListeners();
    Close->OnClick.AddListener([self = Engine::Handle<BatteryWindow>(this)] {
      if (BatteryWindow* window = self.Get()) window->Hide();
    });
  }
  OnShow -= onShow_;
  // The bar opens on the current time, without the climb.
  onShow_ = OnShow += [self = Engine::Handle<BatteryWindow>(this)] {
    if (BatteryWindow* window = self.Get())
      window->timeRemainingCurrent = std::max(0.0, BatterySystem::BoostEndTime() - Orrindale::OrrTime::GetTime());
  };
}

void BatteryWindow::BackgroundClicked() { Hide(); }

void BatteryWindow::WatchAd() {
  // One ad at a time: a second tap while the video plays does nothing.
  if (adShowing_) return;
  if (!AdReady() || !Ads().ShowReward) {
    Engine::Log::Error("Battery ad not ready but button clicked");
    return;
  }
  adShowing_ = true;
  if (Button) Button->Interactable = false;
  // The answer comes later: it is granted to the world loaded now, and only
  // while this window (and so that world) still exists.
  Ads().ShowReward("BatterySystem", [self = Engine::Handle<BatteryWindow>(this), worldId = ActiveWorldId()](bool success) {
    BatteryWindow* window = self.Get();
    if (!window) {
      Engine::Log::Error("The booster ad answered after its world was unloaded; nothing is granted");
      return;
    }
    window->AdWatched(success, worldId);
  });
}

void BatteryWindow::AdWatched(bool success, const std::string& worldId) {
  // Cleared before any early return, so a failed or refused ad leaves the button usable again.
  adShowing_ = false;
  if (!success) return;
  if (worldId != ActiveWorldId()) {
    Engine::Log::Error("The booster ad answered for world " + worldId + " while another is loaded; nothing is granted");
    return;
  }
  const double now = Orrindale::OrrTime::GetTime();
  // An expired boost restarts from now, so the full amount counts. With an end of 1000 and now at
  // 5000, the new end is 19400; adding to the old end would give 15400. A boost still running is
  // extended from its own end.
  if (BatterySystem::BoostEndTime() < now) BatterySystem::SetBoostTime(now);
  const double end = BatterySystem::BoostEndTime() + TIME_AMOUNT;
  BatterySystem::SetBoostTime(end);

  if (ToastText* toast = ToastText::Instance())
    toast->QueueToastText("Viral Booster!", "Added 4 hours to your Viral Booster.", Icon ? Icon->SourceSprite : nullptr);
  if (auto* notifications = ::Orrindale::OrrNotifications::Instance())
    notifications->ScheduleNotification(static_cast<int>(end - now), BatteryNotificationTitle,
                                        BatteryNotificationContent, ::Orrindale::NotificationSlot::Battery);
  ::Orrindale::OrrAnalytics::SendEvent("ad_reward_battery");
}

void BatteryWindow::UpdateIfOpen(float /*dt*/) {
  const double now = Orrindale::OrrTime::GetTime();
  const double remaining = std::max(0.0, BatterySystem::BoostEndTime() - now);
  if (Button) {
    // Exactly 24 hours still allows an ad, so the remaining time can exceed MAX_TIME; the bar's
    // anchors are clamped for that reason.
    if (remaining > MAX_TIME) {
      Button->Interactable = false;
      if (ButtonText) ButtonText->SetText("Limited Reached!");
    } else {
      const bool ready = AdReady();
      Button->Interactable = ready && !adShowing_;
      if (ButtonText) ButtonText->SetText(ready ? "Boost it!" : "Loading Ad...");
    }
  }
  // At a FillRate of 1 the shown time climbs 14400 seconds per second, so a new grant fills in
  // over about one second. The min also pulls it down as the boost runs out.
  timeRemainingCurrent =
      std::min(timeRemainingCurrent + Engine::Time::DeltaTime() * static_cast<double>(TIME_AMOUNT) * FillRate, remaining);
  const double shown = timeRemainingCurrent;
  if (ProgressBarFill) ProgressBarFill->Rect.AnchorMax.x = Clamp01(shown / MAX_TIME);
  if (ProgressBarAdd) {
    // The preview starts 0.03 before the end of the fill, so the two overlap. With 6 hours left
    // and shown, the fill ends at 0.25 and the preview spans 0.22 to about 0.417.
    ProgressBarAdd->Rect.AnchorMin.x = Clamp01(shown / MAX_TIME - 0.03);
    ProgressBarAdd->Rect.AnchorMax.x = Clamp01((remaining + TIME_AMOUNT) / MAX_TIME);
  }
  if (ProgressBarText) ProgressBarText->SetText(RemainingText(shown));
  if (ProgressBarAddText) ProgressBarAddText->SetText(shown > 75600 ? "" : "+4h");
}

}  // namespace Scripts::UI
