#pragma once
// The operations the game core calls on the layers built above it: the main
// screens, the meta features, the shop and the presentation. The core depends
// on nothing above it, so it calls them through these interfaces; the game's
// wiring (game/) installs the real implementations at start-up.
//
// Every default does the least: it does nothing, answers "nothing to show"
// and fakes no result. A layer that builds a service overrides its entry.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Scripts {

using Action = std::function<void()>;

// Main screens: the Main scene's overlays and the per-world screens.
class ScreenServices {
 public:
  virtual ~ScreenServices() = default;

  // Loading screen.
  virtual void LoadingScreenInitialize() {}
  virtual void LoadingScreenAnimateLogo() {}
  virtual void LoadingScreenUpdate() {}
  virtual void LoadingScreenShow() {}
  virtual void LoadingScreenSetLoadingText(const std::string& text) { loadingText_ = text; }
  virtual const std::string& LoadingScreenText() const { return loadingText_; }
  virtual void LoadingScreenSetPlayerId(const std::string& /*label*/) {}

  // Common pop-ups (AlertsCanvas). An empty analytics id sends no event.
  virtual void ShowPopUp(const std::string& /*header*/, const std::string& /*text*/, const std::string& /*buttonText*/,
                         const std::string& /*analyticId*/, Action /*onButtonPress*/,
                         const std::string& /*button2Text*/ = {}, Action /*onButton2Press*/ = {}) {}
  virtual void ShowPopUpWithReport(const std::string& /*header*/, const std::string& /*text*/,
                                   const std::string& /*buttonText*/, const std::string& /*analyticId*/,
                                   Action /*onButtonPress*/) {}
  virtual void ShowServerIssuePopUp(bool /*shouldReload*/, const std::string& /*analyticId*/,
                                    const std::string& /*additionalInfo*/) {}
  virtual void HidePopUp() {}
  virtual void SetAllowPopups(bool /*allow*/) {}
  virtual bool PopUpShowing() const { return false; }

  // Per-world screens, in the order the world calls them.
  virtual void WindowManagerInitialize() {}
  virtual void UpdateWindowManager(float /*dt*/) {}
  virtual void WindowManagerCleanUp() {}
  virtual void MainUIInitialize() {}
  virtual void MainUIUpdateUi(float /*dt*/) {}
  virtual void MainUICleanup() {}
  virtual void PanelInitializeAll() {}
  virtual void PanelClearStatics() {}
  virtual void MissionUIInitialize() {}
  virtual void MissionUIUpdateMissions() {}
  virtual void GeneratorsPanelUpdateDisplay(float /*dt*/) {}
  virtual void GeneratorsPanelCleanUp() {}
  virtual void ManagerPanelCleanUp() {}
  // Brings the vidlings page up.
  virtual void ManagerPanelShow() {}
  virtual void TutorialTextInitialize() {}

  // Prestige screens. Each default finishes at once, so a build without the
  // screen still completes the prestige (and grants exactly what it would).
  virtual void LoadingScreenSetProgress(float /*progress*/, float /*minimumProgress*/) {}
  virtual void LoadingScreenHide() {}
  virtual void LevelUpScreenShow(int /*fromSubs*/, int /*toSubs*/, Action onDone) {
    if (onDone) onDone();
  }
  virtual void SubCounterScreenShow(int /*fromSubs*/, int /*toSubs*/, double /*totalViews*/, Action onDone) {
    if (onDone) onDone();
  }
  // The crate reveal of a prestige reward is still open and has not reported its end.
  virtual bool PrestigeRevealRunning() const { return false; }

 private:
  std::string loadingText_;
};

// Meta features (missions, events, deals, timed rewards, tutorial, ad balloon, rate-us).
class MetaServices {
 public:
  virtual ~MetaServices() = default;
  virtual void EventsInitialize() {}
  virtual void EventsCheckPreviousEvent() {}
  virtual void EventsUpdateEvents() {}
  virtual bool EventsInEvent() const { return false; }
  // The running event's secondary currency code ("ES" in tables stands for it); empty outside an event.
  virtual std::string EventsActiveSecondaryCurrency() const { return {}; }
  virtual void TutorialInitializeConfigs() {}
  virtual void TutorialInitialize() {}
  virtual void TutorialUpdateTutorial() {}
  virtual void TutorialEnabledCleanup() {}
  // Until the tutorial is built every feature counts as unlocked.
  virtual bool TutorialIsUnlocked(const std::string& /*feature*/) const { return true; }
  virtual void TimeBoxInitialize() {}
  virtual void VIPSubscriptionInitialize() {}
  virtual void MissionsInitialize() {}
  virtual void MissionsUpdateMissions() {}
  virtual void MissionsCleanUp() {}
  // The ids of the missions shown, in order (prestige analytics).
  virtual std::vector<std::string> MissionsActiveIds() const { return {}; }
  virtual void DailyDealsInitialize() {}
  virtual void DailyDealsUpdateDeals() {}
  virtual void AdBalloonInitialize() {}
  virtual void AdBalloonUpdateBalloon() {}
  virtual void AdBalloonBirdInitialize() {}
  virtual void HelperHandInitialize() {}
  virtual void HelperHandCleanUp() {}
  virtual void HelperHandStopRoutines() {}
  virtual void FreeCrateInitalize() {}
  virtual void RateUsUpdateRateUs() {}
};

// Shop and account.
class ShopServices {
 public:
  virtual ~ShopServices() = default;
  virtual void StoresInitialize() {}
  virtual void StorePanelUpdateStore(float /*dt*/) {}
  virtual void SettingsPanelOpenSupportUi(const std::vector<std::string>& /*additionalTags*/) {}
};

// House scene and presentation.
class PresentationServices {
 public:
  virtual ~PresentationServices() = default;
  virtual void SpriteSprayerInitialize() {}
  virtual void SoundManagerInitialize() {}
  virtual void RoomSystemInitialize() {}
  virtual void RoomSystemUpdateRoom() {}
  virtual void RoomSystemCleanUp() {}
  virtual void ScrollingTextInitialize() {}
  virtual void CountUpHelperCleanUp() {}
  virtual void CharacterCustomizationCheckFirstTime() {}
};

// Where the core finds them. Install replaces; nullptr restores the default.
class Neighbours {
 public:
  static ScreenServices& Screens();
  static MetaServices& Meta();
  static ShopServices& Shop();
  static PresentationServices& Presentation();

  static void Install(std::unique_ptr<ScreenServices> screens);
  static void Install(std::unique_ptr<MetaServices> meta);
  static void Install(std::unique_ptr<ShopServices> shop);
  static void Install(std::unique_ptr<PresentationServices> presentation);
  static void ResetAll();
};

}  // namespace Scripts
