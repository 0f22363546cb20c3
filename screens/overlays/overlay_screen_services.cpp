#include "screens/overlays/overlay_screen_services.h"

#include <optional>

#include "screens/overlays/alerts_canvas.h"
#include "screens/overlays/loading_screen.h"
#include "screens/window_manager.h"

namespace Scripts::UI {

namespace {

std::optional<std::string> NoneIfEmpty(const std::string& text) {
  return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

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
  if (LoadingScreen* screen = LoadingScreen::Instance()) screen->SetLoadingText(text);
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
  if (WindowManager* manager = WindowManager::Instance()) manager->Initialize();
}

void OverlayScreenServices::UpdateWindowManager(float dt) {
  if (WindowManager* manager = WindowManager::Instance()) manager->UpdateWindowManager(dt);
}

void OverlayScreenServices::WindowManagerCleanUp() {
  if (WindowManager* manager = WindowManager::Instance()) manager->CleanUp();
}

}  // namespace Scripts::UI
