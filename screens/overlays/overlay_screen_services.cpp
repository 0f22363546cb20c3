/*
 * Forwards the core's screen calls to the singletons and static functions that do the work. Where
 * a target is looked up, a missing one makes the call do nothing or return an empty answer, so
 * calls may come before a screen is built or after it is gone. The few methods with more than one
 * step hold an order: the world's frame is built before the window manager starts, the pages
 * before the prestige bar, and the loading bar's values are reset as a group. Screens from higher
 * layers are reached through the hooks in Upper.
 */
#include "screens/overlays/overlay_screen_services.h"

#include <algorithm>

#include <optional>

#include "screens/overlays/alerts_canvas.h"
#include "screens/overlays/loading_screen.h"
#include "core/worlds.h"
#include "presentation/effects/count_up_helper.h"
#include "screens/hud/main_shell.h"
#include "screens/hud/main_ui.h"
#include "screens/games/generators_panel.h"
#include "screens/vidlings/manager_panel.h"
#include "screens/pages/panel.h"
#include "screens/prestige/prestige_screens.h"
#include "screens/tutorial/tutorial_text.h"
#include "screens/window_manager.h"

namespace Scripts::UI {

namespace {

// The core's interface says "none" with an empty string, AlertsCanvas with nullopt; an empty
// string passed on as it is would count as a real event name or a second button.
std::optional<std::string> NoneIfEmpty(const std::string& text) {
  return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

// LoadingScreenText returns a reference, so its fallback has to outlive the call.
const std::string kNoCaption;

}  // namespace

void OverlayScreenServices::LoadingScreenInitialize() {
  if (LoadingScreen* screen = LoadingScreen::TryInstance()) screen->Initialize();
}

void OverlayScreenServices::LoadingScreenAnimateLogo() {
  if (LoadingScreen* screen = LoadingScreen::Instance()) screen->AnimateLogo();
}

void OverlayScreenServices::LoadingScreenUpdate() {
  if (LoadingScreen* screen = LoadingScreen::Instance()) screen->UpdateLoadingScreen();
}

void OverlayScreenServices::LoadingScreenShow() {
  if (LoadingScreen* screen = LoadingScreen::Instance()) screen->Show();
}

void OverlayScreenServices::LoadingScreenSetLoadingText(const std::string& text) {
  LoadingScreen* screen = LoadingScreen::Instance();
  if (!screen) return;
  // The caption is set in either case; the bar's words are cleared only from progress 1 up, so at
  // 0.6 the download's text stays.
  screen->SetLoadingText(text);
  // The bar's words are the content download's: once it is complete they
  // give way to the next step's caption, so the bar never reads done while
  // start-up goes on.
  if (Engine::TextLabel* progress = screen->ProgressText.Get(); progress && screen->CurrentProgress >= 1)
    progress->SetText("");
}

const std::string& OverlayScreenServices::LoadingScreenText() const {
  const LoadingScreen* screen = LoadingScreen::Instance();
  return screen ? screen->GetLoadingText() : kNoCaption;
}

void OverlayScreenServices::LoadingScreenSetPlayerId(const std::string& playerId) {
  if (LoadingScreen* screen = LoadingScreen::Instance()) screen->SetPlayerId(playerId);
}

void OverlayScreenServices::ShowPopUp(const std::string& header, const std::string& text, const std::string& buttonText,
                                      const std::string& analyticId, Action onButtonPress,
                                      const std::string& button2Text, Action onButton2Press) {
  // With the default empty button2Text this becomes nullopt, the one-button form, whatever
  // onButton2Press holds.
  AlertsCanvas::ShowPopUp(header, text, buttonText, NoneIfEmpty(analyticId), std::move(onButtonPress),
                          NoneIfEmpty(button2Text), std::move(onButton2Press));
}

void OverlayScreenServices::ShowPopUpWithReport(const std::string& header, const std::string& text,
                                                const std::string& buttonText, const std::string& analyticId,
                                                Action onButtonPress) {
  AlertsCanvas::ShowPopUpWithReport(header, text, buttonText, NoneIfEmpty(analyticId), std::move(onButtonPress));
}

void OverlayScreenServices::ShowServerIssuePopUp(bool shouldReload, const std::string& analyticId,
                                                 const std::string& additionalInfo) {
  AlertsCanvas::ShowServerIssuePopUp(shouldReload, NoneIfEmpty(analyticId), additionalInfo);
}

void OverlayScreenServices::HidePopUp() { AlertsCanvas::HidePopUp(); }

void OverlayScreenServices::SetAllowPopups(bool allow) { AlertsCanvas::AllowPopups = allow; }

bool OverlayScreenServices::PopUpShowing() const {
  const AlertsCanvas* alerts = AlertsCanvas::Instance();
  return alerts && alerts->IsShowing();
}

void OverlayScreenServices::WindowManagerInitialize() {
  // The world's frame is built first, so its window layer is there to register.
  if (Worlds* worlds = Worlds::Instance(); worlds && worlds->ActiveWorldRoot)
    MainShell::Build(worlds->ActiveWorldRoot.Get());
  if (WindowManager* manager = WindowManager::Instance()) manager->Initialize();
}

void OverlayScreenServices::UpdateWindowManager(float dt) {
  if (WindowManager* manager = WindowManager::Instance()) manager->UpdateWindowManager(dt);
}

void OverlayScreenServices::WindowManagerCleanUp() {
  if (WindowManager* manager = WindowManager::Instance()) manager->CleanUp();
}

void OverlayScreenServices::MainUIInitialize() {
  if (MainUI* hud = MainUI::Instance()) hud->Initialize();
}

void OverlayScreenServices::MainUIUpdateUi(float dt) {
  if (MainUI* hud = MainUI::Instance()) hud->UpdateUi(dt);
}

void OverlayScreenServices::MainUICleanup() {
  // Each of the two clean-ups has its own check, so a missing display does not stop the counts
  // from being cleaned up.
  if (MainUI* hud = MainUI::Instance()) hud->Cleanup();
  // The counts run on the display's labels, which go with the world.
  if (CountUpHelper* counter = CountUpHelper::Instance()) counter->CleanUp();
}

void OverlayScreenServices::PanelInitializeAll() {
  Panel::InitializeAll();
  // The bar is set up once the pages and the display are ready.
  if (MainUI* hud = MainUI::Instance()) hud->SetUpPrestigeBar();
}

void OverlayScreenServices::PanelClearStatics() { Panel::ClearStatics(); }

void OverlayScreenServices::GeneratorsPanelUpdateDisplay(float dt) {
  // FindPanel gives null when there is no such page, so a frame that comes before the pages exist
  // is skipped.
  if (GeneratorsPanel* games = Panel::FindPanel<GeneratorsPanel>()) games->UpdateDisplay(dt);
}

void OverlayScreenServices::GeneratorsPanelCleanUp() {
  if (GeneratorsPanel* games = Panel::FindPanel<GeneratorsPanel>()) games->CleanUp();
}

void OverlayScreenServices::ManagerPanelShow() { Panel::ShowPanel<ManagerPanel>(); }

void OverlayScreenServices::ManagerPanelCleanUp() {
  if (ManagerPanel* vidlings = Panel::FindPanel<ManagerPanel>()) vidlings->CleanUp();
}

OverlayScreenServices::UpperScreenHooks& OverlayScreenServices::Upper() {
  // Created on first use, so the wiring can fill it at any time, even before an
  // OverlayScreenServices object exists; the returned reference is the shared instance itself.
  static UpperScreenHooks hooks;
  return hooks;
}

void OverlayScreenServices::MissionUIInitialize() {
  // An unset hook is skipped, since calling an empty std::function would throw.
  if (Upper().MissionUIInitialize) Upper().MissionUIInitialize();
}

void OverlayScreenServices::MissionUIUpdateMissions() {
  if (Upper().MissionUIUpdateMissions) Upper().MissionUIUpdateMissions();
}

void OverlayScreenServices::TutorialTextInitialize() {
  if (TutorialText* bubble = MainShell::EnsureTutorialText()) bubble->Initialize();
}

void OverlayScreenServices::LoadingScreenSetProgress(float progress, float minimumProgress) {
  LoadingScreen* screen = LoadingScreen::Instance();
  if (!screen) return;
  // The bar starts again from here rather than standing full from the last load.
  screen->SetProgress(progress);
  // The floor has to be reset too: left at 1 from the last load, it would pull the bar back to
  // full at 0.1 per frame.
  screen->MinProgress = minimumProgress;
  // Set directly because UpdateLoadingScreen moves the bar by at most 0.1 per frame, and a
  // displayed value left at 1 could let the next update hide the cover at once. With progress 0.3
  // and a minimum of 0.5 the bar starts at 0.5, and the next update lifts the floor and the bar to
  // 0.51.
  screen->CurrentDisplayProgress = std::max(progress, minimumProgress);
  // The bar's text belongs to the content download; a load that is not one
  // (a prestige's reload) must not show the last download's "Done!".
  if (Engine::TextLabel* text = screen->ProgressText.Get()) text->SetText("");
}

void OverlayScreenServices::LoadingScreenHide() {
  if (LoadingScreen* screen = LoadingScreen::Instance()) screen->Hide();
}

void OverlayScreenServices::LevelUpScreenShow(int fromSubs, int toSubs, Action onDone) {
  PrestigeScreens::ShowLevelUp(fromSubs, toSubs, std::move(onDone));
}

void OverlayScreenServices::SubCounterScreenShow(int fromSubs, int toSubs, double totalViews, Action onDone) {
  PrestigeScreens::ShowSubCounter(fromSubs, toSubs, totalViews, std::move(onDone));
}

}  // namespace Scripts::UI
