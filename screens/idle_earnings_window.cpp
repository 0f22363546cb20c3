/*
 * Runs the window that reports earnings from an absence and sells a larger share of them. ShowUI
 * stores the figures of one absence, fills the labels and binds the buttons; UpdateIfOpen then
 * refreshes the ad button until a choice is made. The continue, ad and spend paths share
 * choiceMade_ as their lock and end in SprayViews followed by Finish, which reports the outcome
 * and hides the window. The ad path waits for its callback before doing so, while the spend path
 * closes at once and leaves the bonus to the server's answer.
 */
#include "screens/idle_earnings_window.h"

#include <cmath>

#include <fmt/format.h>

#include "backend/ads/orr_ads.h"
#include "backend/analytics/orr_analytics.h"
#include "backend/call_layer/backend_wrappers.h"
#include "backend/save_game.h"
#include "backend/wire/production_wire.h"
#include "core/economy.h"
#include "core/game_definitions.h"
#include "engine/core/log.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/rect_math.h"
#include "engine/ui/screen.h"
#include "presentation/effects/sprite_sprayer.h"
#include "screens/hud/main_ui.h"
#include "screens/overlays/toast_text.h"
#include "toolkit/ui/ui_services.h"
#include "toolkit/orr_format.h"
#include "toolkit/orr_time.h"

namespace Scripts::UI {

namespace {

using Engine::Log;

// Falls back to the raw currency id when the definitions are not loaded or do not know the
// currency, so a label still shows something.
std::string SpriteText(const std::string& currency) {
  const GameDefinitions* definitions = GameDefinitions::Instance();
  auto definition = definitions ? definitions->GetCurrencyDefinition(currency) : nullptr;
  return definition ? definition->GetSpriteString() : currency;
}

void SetLabel(Engine::Handle<Engine::TextLabel>& label, const std::string& text) {
  if (label) label->SetText(text);
}

// Clears the old listeners first, because ShowUI binds again on each opening and a stacked
// listener would run the action twice per tap. Listeners added elsewhere to these buttons are lost
// as well.
void Rebind(Engine::Handle<Orrindale::OrrButton>& button, std::function<void()> action) {
  if (!button) return;
  button->OnClick.RemoveAllListeners();
  button->OnClick.AddListener(std::move(action));
}

// A positive absence is written as a duration; zero or a negative one is printed as a plain
// rounded number instead.
std::string AwayText(double away) {
  if (away > 0) return "You were away for: " + Orrindale::OrrTime::MakeLetterDHMS(away, 2);
  return "You were away for: " + fmt::format("{}", std::nearbyint(away));
}

}  // namespace

void IdleEarningsWindow::Initialize() {
  Instance = Engine::Handle<IdleEarningsWindow>(this);
  IdleEarnings::Window = this;
  Orrindale::UiRef::Init(*this);
  Window::Initialize();
}

// Clears each registration just when it still points here, so a replacement window that registered
// before this one was destroyed stays reachable.
void IdleEarningsWindow::OnDestroy() {
  if (Instance.Get() == this) Instance.Reset();
  if (IdleEarnings::Window == this) IdleEarnings::Window = nullptr;
  Window::OnDestroy();
}

// Does nothing until the global save exists and the required tutorial is finished. The price is
// fixed here, so the label, the affordability check, the withdrawal and the server request all
// work from the same number.
void IdleEarningsWindow::ShowUI(double earned, double timeAway, double awayStart) {
  if (!SaveGame::GlobalData || !SaveGame::GlobalData->TutorialFinishedAllRequired) return;
  earned_ = earned;
  awayStart_ = awayStart;
  timeAway_ = timeAway;
  choiceMade_ = false;
  spendCurrency_ = IdleEarnings::SpendCurrency();
  viewCurrency_ = Economy::ActiveWorldCurrency();
  price_ = IdleEarnings::Price(timeAway);
  Show(true);

  SetLabel(EarnedText, "<size=180>" + SpriteText(viewCurrency_) + "</size>\n" +
                           Orrindale::Orr::FormatDouble(earned, 3, 1, " ", false));
  SetLabel(AwayLengthText, AwayText(timeAway));
  SetLabel(SpendCurrencyText, fmt::format("{} {}\nEARN x{}", price_, SpriteText(spendCurrency_),
                                          IdleEarnings::CurrencyMultiplier()));
  // The listeners hold a handle and test it, so a tap arriving after the window is gone does
  // nothing.
  Engine::Handle<IdleEarningsWindow> self(this);
  Rebind(SpendCurrencyButton, [self] {
    if (self) self->SpendChoice();
  });
  Rebind(WatchAdButton, [self] {
    if (self) self->AdChoice();
  });
  Rebind(ContinueButton, [self] {
    if (self) self->ContinueChoice();
  });
  Rebind(Close, [self] {
    if (self) self->ContinueChoice();
  });
  // Enabling comes before the affordability check: SetButtonsEnabled treats the buttons alike and
  // would switch an unaffordable spend button back on if it ran later.
  SetButtonsEnabled(true);
  Economy* economy = Economy::Instance();
  const bool affordable = economy && economy->Currencies[spendCurrency_] >= price_;
  if (SpendCurrencyButton) SpendCurrencyButton->SetInteractable(affordable);
  if (Character && Calls().DressAvatar) Calls().DressAvatar(Character.Get());
}

// Without a button the spray starts from the middle of the screen.
Engine::Vector2 IdleEarningsWindow::CentreOf(const Engine::Handle<Orrindale::OrrButton>& button) const {
  if (!button) return {Engine::Screen::Width() * 0.5f, Engine::Screen::Height() * 0.5f};
  return Engine::RectMath::WorldBounds(*button->GetSceneObject()).Center();
}

void IdleEarningsWindow::SprayViews(Engine::Vector2 from) {
  SpriteSprayer* sprayer = SpriteSprayer::Instance();
  MainUI* hud = MainUI::Instance();
  const GameDefinitions* definitions = GameDefinitions::Instance();
  auto view = definitions ? definitions->GetCurrencyDefinition(viewCurrency_) : nullptr;
  // The spray is decoration, so a missing sprayer, counter icon or currency definition merely
  // skips it and the choice goes on.
  if (!sprayer || !hud || !hud->SoftCurrency.Icon || !view) return;
  const Engine::Vector2 to = Engine::RectMath::WorldBounds(*hud->SoftCurrency.Icon->GetSceneObject()).Center();
  // The views are paid already; the icons only show them landing.
  sprayer->Spray(view->Icon, SprayIcons, from, to,
                 [self = Engine::Handle<IdleEarningsWindow>(this),
                  group = Engine::Handle<Engine::SceneObject>(hud->SoftCurrency.Parent), sound = view->LerpSound] {
                   // The icons may land after the window or the counter has gone, hence the
                   // handles looked up at landing and the copied sound name.
                   if (Engine::SceneObject* counter = group.Get()) {
                     // Icons land faster than a bump lasts: finish the running one first.
                     Engine::Tweens::Complete(counter);
                     Engine::TweenTo::PunchPosition(counter, Engine::Vector3{0, 5, 0}, 0.1f, 10, 1);
                   }
                   if (!sound.empty()) Orrindale::IButtonSound::Current().PlayOneShot(sound);
                   if (IdleEarningsWindow* window = self.Get()) ++window->iconsLanded_;
                 });
}

void IdleEarningsWindow::UpdateIfOpen(float dt) {
  Window::UpdateIfOpen(dt);
  // Stops the refresh once a choice is taken; otherwise a ready ad would re-enable the button that
  // the choice has just disabled.
  if (choiceMade_) return;
  const ::Orrindale::OrrAds* ads = ::Orrindale::OrrAds::Instance();
  // Polled while the window is open, since an ad can become ready or stop being ready after
  // ShowUI.
  const bool ready = ads && ads->IsReady();
  if (WatchAdButton) WatchAdButton->SetInteractable(ready);
  SetLabel(WatchAdText, ready ? fmt::format("WATCH <sprite name=\"AdIcon\">\nEARN x{}", IdleEarnings::AdMultiplier())
                              : std::string("Loading\nAd..."));
}

void IdleEarningsWindow::SetButtonsEnabled(bool on) {
  for (auto* button : {&SpendCurrencyButton, &WatchAdButton, &ContinueButton, &Close})
    if (*button) (*button)->SetInteractable(on);
}

// The reported "earned" is the base amount without any bonus; both flags are "False" when the
// player simply continued.
void IdleEarningsWindow::Finish(bool ad, bool currency) {
  ::Orrindale::OrrAnalytics::SendEvent("idle_earnings_closed", {{"ad", ad ? "True" : "False"},
                                                                {"earned", fmt::format("{}", earned_)},
                                                                {"currency", currency ? "True" : "False"}});
  Hide();
}

// Pays nothing, because the base earnings were credited before the window opened. The close button
// comes here too.
void IdleEarningsWindow::ContinueChoice() {
  if (choiceMade_) return;
  choiceMade_ = true;
  SetButtonsEnabled(false);
  SprayViews(CentreOf(ContinueButton));
  Finish(false, false);
}

void IdleEarningsWindow::AdChoice() {
  if (choiceMade_) return;
  ::Orrindale::OrrAds* ads = ::Orrindale::OrrAds::Instance();
  // Returning before the lock is set leaves the other choices usable when there is no ad service.
  if (!ads) return;
  // The lock is set before ShowReward, so a callback that releases it cannot be overwritten
  // afterwards.
  choiceMade_ = true;
  SetButtonsEnabled(false);
  Engine::Handle<IdleEarningsWindow> self(this);
  ads->ShowReward(
      [self](bool rewarded) {
        if (!self) return;
        if (!rewarded) {
          // No reward: the window stays and every choice is open again.
          self->choiceMade_ = false;
          // Repeats the order used in ShowUI: enable everything, then narrow the spend button by
          // the current balance against the stored price.
          self->SetButtonsEnabled(true);
          Economy* economy = Economy::Instance();
          if (self->SpendCurrencyButton)
            self->SpendCurrencyButton->SetInteractable(economy &&
                                                       economy->Currencies[self->spendCurrency_] >= self->price_);
          return;
        }
        // The base is already paid, so the bonus covers the rest. With 1000 earned and a
        // multiplier of 2, it is 1000 * (2 - 1) = 1000, for 2000 in total.
        const double bonus = self->earned_ * (IdleEarnings::AdMultiplier() - 1);
        IdleEarnings::GiveMoney(bonus);
        const GameDefinitions* definitions = GameDefinitions::Instance();
        auto view = definitions ? definitions->GetCurrencyDefinition(self->viewCurrency_) : nullptr;
        if (ToastText* toast = ToastText::Instance())
          toast->QueueToastText("Double Views!",
                                "Congrats! You doubled the " + (view ? view->DisplayName : self->viewCurrency_) +
                                    " you earned!",
                                view ? view->Icon : nullptr);
        self->SprayViews({Engine::Screen::Width() * 0.5f, Engine::Screen::Height() * 0.5f});
        Log::Info(fmt::format("Watched an ad and earned {}", bonus));
        self->Finish(true, false);
      },
      AdPlacement);
}

void IdleEarningsWindow::SpendChoice() {
  if (choiceMade_) return;
  Economy* economy = Economy::Instance();
  // The price leaves the local balance at once. A refused withdrawal returns before the lock is
  // set, so the player can still pick another choice.
  if (!economy || !economy->Withdraw(spendCurrency_, price_, "idle-earnings")) {
    Log::Error("Do not have enough currency to increase idle earnings");
    return;
  }
  choiceMade_ = true;
  SetButtonsEnabled(false);
  // Computed now and captured by value, because Finish hides the window before the answer needs to
  // have come; the callback uses no window state.
  const double bonus = earned_ * (IdleEarnings::CurrencyMultiplier() - 1);
  if (auto* wrappers = Backend::BackendWrappers::Instance()) {
    Backend::ServerScriptRequest<IdleEarningsRequest> request;
    request.FunctionName = IdleEarnings::FunctionName;
    // The cast drops any fraction, and the price must lie between 0 and 4294967295 for the
    // conversion to be defined.
    request.FunctionParameter.Amount = static_cast<uint32_t>(price_);
    request.FunctionParameter.AwayStart = awayStart_;
    // The bonus is paid only once the server has taken the price; a refusal
    // reloads the game, which refetches the server-held balance. The server
    // prices the absence it saw itself: the ledger follows what it took.
    wrappers->ExecuteAzureFunction<IdleEarningsResult>(
        std::move(request), [bonus, shown = price_, currency = spendCurrency_](const IdleEarningsResult& taken) {
          if (Economy* ledger = Economy::Instance(); ledger && taken.Amount != shown) {
            // The shown price was already withdrawn, so just the gap is settled. Shown 30 and
            // taken 25 gives 5, which is deposited back; shown 30 and taken 34 gives -4, so 4 more
            // is withdrawn.
            const double difference = shown - static_cast<double>(taken.Amount);
            if (difference > 0) ledger->Deposit(currency, difference);
            else ledger->Withdraw(currency, -difference, "idle-earnings");
          }
          IdleEarnings::GiveMoney(bonus);
        });
  }
  // Runs without waiting for the server, so the icons can land before the bonus is credited.
  SprayViews(CentreOf(SpendCurrencyButton));
  Finish(false, true);
}

}  // namespace Scripts::UI
