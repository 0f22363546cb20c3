/*
 * Gives static callers one pop-up to fill, reached through a handle that Awake sets and OnDestroy
 * clears; a request made while no canvas is registered logs an error and shows nothing. The server
 * issue pop-up is built on the report variant, which adds a second button, and both ShowPopUp and
 * that variant end in Show. Show overwrites the texts and click actions in place, so a new pop-up
 * replaces the current one and nothing is queued.
 */
#include "screens/overlays/alerts_canvas.h"

#include <memory>

#include "engine/core/log.h"
#include "backend/analytics/orr_analytics.h"
#include "screens/ui/widget_values.h"

namespace Scripts::UI {

namespace {

Engine::Handle<AlertsCanvas> instance;

// Old listeners go first, because the buttons are shared by successive pop-ups and an earlier
// pop-up's action would otherwise run as well. An empty action leaves the button without any.
void SetClick(const Engine::Handle<Orrindale::OrrButton>& button, AlertsCanvas::Action action) {
  Orrindale::OrrButton* b = button.Get();
  if (!b) return;
  b->OnClick.RemoveAllListeners();
  if (action) b->OnClick.AddListener(std::move(action));
}

void SetObjectActive(Engine::Component* c, bool active) {
  if (c) c->GetSceneObject()->SetActive(active);
}

}  // namespace

AlertsCanvas* AlertsCanvas::Instance() { return instance.Get(); }

void AlertsCanvas::Awake() { instance = this; }

void AlertsCanvas::OnDestroy() {
  // If another canvas has registered since, the handle belongs to it and must survive this one's
  // destruction.
  if (instance.Get() == this) instance.Reset();
}

void AlertsCanvas::SendShownEvent(const OptionalText& analyticId) {
  if (analyticId) ::Orrindale::OrrAnalytics::SendEvent("alertcanvas_shown", {{"cause", *analyticId}});
}

void AlertsCanvas::ShowPopUp(std::string_view header, std::string_view text, std::string_view buttonText,
                             const OptionalText& analyticId, Action onButtonPress, const OptionalText& button2Text,
                             Action onButton2Press) {
  SendShownEvent(analyticId);
  AlertsCanvas* canvas = Instance();
  if (!canvas) {
    Engine::Log::Error("No alert canvas to show the pop-up \"" + std::string(header) + "\"");
    return;
  }
  canvas->Show(header, text, buttonText, std::move(onButtonPress), button2Text, std::move(onButton2Press));
}

void AlertsCanvas::ShowPopUpWithReport(std::string_view header, std::string_view text, std::string_view buttonText,
                                       const OptionalText& analyticId, Action onButtonPress) {
  // One report per pop-up: a second tap while the mail is under way, or after
  // it went out, does nothing; a failed mail allows another try.
  auto reportUnderWay = std::make_shared<bool>(false);
  Action report = [reportUnderWay] {
    if (*reportUnderWay) return;
    *reportUnderWay = true;
    if (!Hooks.SendEmailAndSnapshot) {
      Engine::Log::Error("No report handler to send the bug report");
      *reportUnderWay = false;
      return;
    }
    // The flag is owned by the report action, which the second button holds. The failure callback
    // only watches it, so a failure that arrives after another pop-up has replaced the action
    // changes nothing.
    std::weak_ptr<bool> flag = reportUnderWay;
    Hooks.SendEmailAndSnapshot(
        /*loading=*/false, [] {},
        [flag] {
          if (auto f = flag.lock()) *f = false;
        },
        /*forceNoSnapshot=*/false);
  };
  SendShownEvent(analyticId);
  AlertsCanvas* canvas = Instance();
  if (!canvas) {
    Engine::Log::Error("No alert canvas to show the pop-up \"" + std::string(header) + "\"");
    return;
  }
  canvas->Show(header, text, buttonText, std::move(onButtonPress), std::string("Report"), std::move(report));
}

void AlertsCanvas::ShowServerIssuePopUp(bool shouldReload, const OptionalText& analyticId,
                                        std::string_view additionalInfo) {
  const std::string text =
      "An error has occurred between our server and this device. Please restart this application. If the problem "
      "persists, please report the issue.\n<size=75%>Error: " +
      std::string(additionalInfo) + "</size>";
  ShowPopUpWithReport("Oops!", text, "Restart", analyticId, [shouldReload] {
    HidePopUp();
    if (!shouldReload) return;
    if (Hooks.Reload) Hooks.Reload();
    else Engine::Log::Error("No reload handler to restart the game");
  });
}

// Only hides: the texts and listeners stay until the next Show, so a button's own action can call
// this without destroying itself while it runs.
void AlertsCanvas::HidePopUp() {
  AlertsCanvas* canvas = Instance();
  if (!canvas) return;
  SetObjectActive(canvas->BG.Get(), false);
  if (Engine::SceneObject* popUp = canvas->PopUp.Get()) popUp->SetActive(false);
}

void AlertsCanvas::Show(std::string_view header, std::string_view text, std::string_view buttonText,
                        Action onButtonPress, const OptionalText& button2Text, Action onButton2Press) {
  // Leaves before anything is touched, so a pop-up already on screen keeps its texts and actions.
  if (!AllowPopups) return;
  SetObjectActive(BG.Get(), true);
  if (Engine::SceneObject* popUp = PopUp.Get()) popUp->SetActive(true);
  SetText(Title, header);
  SetText(Subtext, text);
  SetText(ButtonText, buttonText);
  SetClick(Button, std::move(onButtonPress));

  // The second button is reset even when it is not wanted, so a one-button pop-up that follows a
  // report pop-up does not inherit its label or action.
  SetObjectActive(Button2.Get(), button2Text.has_value());
  SetText(Button2Text, button2Text.value_or(std::string()));
  SetClick(Button2, std::move(onButton2Press));
}

bool AlertsCanvas::IsShowing() const {
  const Engine::SceneObject* popUp = PopUp.Get();
  // Also false while a parent of the pop-up is inactive, even if the pop-up itself is switched on.
  return popUp && popUp->ActiveInHierarchy();
}

}  // namespace Scripts::UI
