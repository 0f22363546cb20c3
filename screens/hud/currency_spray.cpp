/*
 * Sends a burst of currency icons to the place on the heads-up display where that currency
 * belongs, then makes that place react. Show asks TargetFor for the sprite, sound and destination,
 * hands them to the sprayer and supplies the callback that punches the element and plays the
 * sound.
 */
#include "screens/hud/currency_spray.h"

#include "core/economy.h"
#include "core/gacha.h"
#include "core/game_definitions.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/rect_math.h"
#include "presentation/effects/sprite_sprayer.h"
#include "screens/hud/bottom_bar.h"
#include "screens/hud/main_ui.h"
#include "toolkit/ui/ui_services.h"

namespace Scripts::UI::CurrencySpray {

namespace {

Engine::Vector2 CentreOf(const Engine::SceneObject& object) { return Engine::RectMath::WorldBounds(object).Center(); }

}  // namespace

std::optional<Target> TargetFor(const std::string& code) {
  const GameDefinitions* definitions = GameDefinitions::Instance();
  MainUI* hud = MainUI::Instance();
  const auto definition = definitions ? definitions->GetCurrencyDefinition(code) : nullptr;
  if (!definition || !hud) return std::nullopt;
  Target target;
  target.Sprite = definition->Icon;
  target.LerpSound = definition->LerpSound;

  // Soft currency is the fallback, so any defined code without a display or tab of its own goes
  // there.
  const MainUI::CurrencyDisplay* display = &hud->SoftCurrency;
  if (code == Economy::ActiveWorldSecondaryCurrency()) display = &hud->SecondaryCurrency;
  else if (code == Economy::HardCurrency) display = &hud->HardCurrency;
  if (display->Parent && display->LerpPosition) {
    target.Reacting = display->Parent.Get();
    target.Destination = CentreOf(*display->LerpPosition);
  }

  BottomBar* bar = BottomBar::Instance();
  Engine::SceneObject* tab = nullptr;
  if (code == "SU" && hud->SubsButton) tab = hud->SubsButton->GetSceneObject();
  else if (code == "Card" && bar) tab = bar->ManagerButtonMiddle.Get();
  else if (code == "TR" && bar) tab = bar->EventButtonMiddle.Get();
  // A tab replaces both the element and the destination chosen above. If the tab is absent, the
  // currency display stays the target.
  if (tab) {
    target.Reacting = tab;
    target.Destination = CentreOf(*tab);
  }
  if (!target.Reacting || !target.Sprite) return std::nullopt;
  return target;
}

bool Show(const CurrencyQueuee& spray) {
  SpriteSprayer* sprayer = SpriteSprayer::Instance();
  std::optional<Target> target = TargetFor(spray.Code);
  // False tells the caller that nothing was sprayed.
  if (!sprayer || !target) return false;
  // The callback holds a handle, so if the element is gone when it runs, the punch is skipped and
  // the sound still plays.
  Engine::Handle<Engine::SceneObject> reacting(target->Reacting);
  sprayer->Spray(target->Sprite, Icons, {spray.Pos.first, spray.Pos.second}, target->Destination,
                 [reacting, sound = target->LerpSound] {
                   if (Engine::SceneObject* element = reacting.Get()) {
                     // Finishes a punch still running on the element, so that the next one does
                     // not start from a shifted position. SetTarget ties the new tween to the
                     // element so this call can find it.
                     Engine::Tweens::Complete(element);
                     Engine::TweenTo::PunchPosition(element, Engine::Vector3{0, 5, 0}, 0.1f, 10, 1).SetTarget(element);
                   }
                   if (!sound.empty()) Orrindale::IButtonSound::Current().PlayOneShot(sound);
                 });
  return true;
}

}  // namespace Scripts::UI::CurrencySpray
