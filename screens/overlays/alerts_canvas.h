#pragma once
// AlertsCanvas: the one dialog through which any part of the game tells the
// player about a failure or a required action: a title, a text, one or two
// buttons, optionally a report button, and an analytics event naming the
// cause. It lives in the scene "Main", outside the worlds, and keeps its own
// static instance.
//
// There is no queue: a new pop-up replaces the texts and actions of one still
// on screen. A button's press does not hide the pop-up; actions that want it
// gone call HidePopUp.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "toolkit/ui/orr_button.h"

namespace Scripts::UI {

class AlertsCanvas : public Engine::Component {
  VH_COMPONENT(AlertsCanvas, Engine::Component)

 public:
  using Action = std::function<void()>;
  // nullopt is "no text" (no analytics event, no second button).
  using OptionalText = std::optional<std::string>;

  Engine::Handle<Engine::Image> BG;
  Engine::Handle<Engine::SceneObject> PopUp;
  Engine::Handle<Engine::TextLabel> Title;
  Engine::Handle<Engine::TextLabel> Subtext;
  Engine::Handle<Orrindale::OrrButton> Button;
  Engine::Handle<Engine::TextLabel> ButtonText;
  Engine::Handle<Orrindale::OrrButton> Button2;
  Engine::Handle<Engine::TextLabel> Button2Text;
  VH_FIELDS(AlertsCanvas, BG, PopUp, Title, Subtext, Button, ButtonText, Button2, Button2Text)

  // False after the forced-update prompt: every later pop-up is dropped
  // (its analytics event is still sent).
  static inline bool AllowPopups = true;

  // Services the pop-ups call; the game fills them in at start-up.
  struct Services {
    // Restarts the program from the scene (the game's reload).
    Action Reload;
    // Sends the support mail with a snapshot; exactly one of the callbacks runs.
    std::function<void(bool loading, Action onSuccess, Action onFailure, bool forceNoSnapshot)> SendEmailAndSnapshot;
  };
  static inline Services Hooks;

  static AlertsCanvas* Instance();

  static void ShowPopUp(std::string_view header, std::string_view text, std::string_view buttonText,
                        const OptionalText& analyticId, Action onButtonPress,
                        const OptionalText& button2Text = std::nullopt, Action onButton2Press = {});
  // The second button is "Report": it sends one support mail per pop-up (again
  // only after a failed one).
  static void ShowPopUpWithReport(std::string_view header, std::string_view text, std::string_view buttonText,
                                  const OptionalText& analyticId, Action onButtonPress);
  // "Oops!" with the error line; "Restart" hides the pop-up and reloads the
  // game only when `shouldReload` is set.
  static void ShowServerIssuePopUp(bool shouldReload, const OptionalText& analyticId, std::string_view additionalInfo);
  static void HidePopUp();

  void Show(std::string_view header, std::string_view text, std::string_view buttonText, Action onButtonPress,
            const OptionalText& button2Text = std::nullopt, Action onButton2Press = {});
  bool IsShowing() const;

  void Awake() override;
  void OnDestroy() override;

 private:
  static void SendShownEvent(const OptionalText& analyticId);
};

}  // namespace Scripts::UI
