#pragma once
// The core's view of the overlays and the window manager: the game's wiring
// installs this (or a class deriving from it that adds the other screens)
// with Scripts::Neighbours::Install. Empty texts stand for "none": an empty
// analytics id sends no event and an empty second-button text shows one button.
#include <functional>
#include <string>

#include "core/neighbour_services.h"

namespace Scripts::UI {

class OverlayScreenServices : public ScreenServices {
 public:
  // Screens built in the layers above this one (the missions list) take the
  // world's calls through these; the game's wiring fills them.
  struct UpperScreenHooks {
    std::function<void()> MissionUIInitialize;
    std::function<void()> MissionUIUpdateMissions;
  };
  static UpperScreenHooks& Upper();

  void LoadingScreenInitialize() override;
  void LoadingScreenAnimateLogo() override;
  void LoadingScreenUpdate() override;
  void LoadingScreenShow() override;
  void LoadingScreenSetLoadingText(const std::string& text) override;
  const std::string& LoadingScreenText() const override;
  void LoadingScreenSetPlayerId(const std::string& playerId) override;

  void ShowPopUp(const std::string& header, const std::string& text, const std::string& buttonText,
                 const std::string& analyticId, Action onButtonPress, const std::string& button2Text = {},
                 Action onButton2Press = {}) override;
  void ShowPopUpWithReport(const std::string& header, const std::string& text, const std::string& buttonText,
                           const std::string& analyticId, Action onButtonPress) override;
  void ShowServerIssuePopUp(bool shouldReload, const std::string& analyticId,
                            const std::string& additionalInfo) override;
  void HidePopUp() override;
  void SetAllowPopups(bool allow) override;
  bool PopUpShowing() const override;

  void WindowManagerInitialize() override;
  void UpdateWindowManager(float dt) override;
  void WindowManagerCleanUp() override;

  // The main screen's frame (heads-up display, bottom bar, tab pages).
  void MainUIInitialize() override;
  void MainUIUpdateUi(float dt) override;
  void MainUICleanup() override;
  void PanelInitializeAll() override;
  void PanelClearStatics() override;
  void GeneratorsPanelUpdateDisplay(float dt) override;
  void GeneratorsPanelCleanUp() override;
  void ManagerPanelCleanUp() override;
  void ManagerPanelShow() override;
  void TutorialTextInitialize() override;
  void MissionUIInitialize() override;
  void MissionUIUpdateMissions() override;

  // The prestige's loading cover, then its presentation's two steps (screens/prestige).
  void LoadingScreenSetProgress(float progress, float minimumProgress) override;
  void LoadingScreenHide() override;
  void LevelUpScreenShow(int fromSubs, int toSubs, Action onDone) override;
  void SubCounterScreenShow(int fromSubs, int toSubs, double totalViews, Action onDone) override;
};

}  // namespace Scripts::UI
