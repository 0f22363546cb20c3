#pragma once
// The welcome-back window: shows what the generators earned while the player
// was away (already paid) and offers to multiply it by watching a rewarded
// ad or by spending a currency. Any choice disables every button at once,
// so a second tap can never pay twice. Each choice ends with the views'
// icons flying to the heads-up counter, which bumps and chimes as they land;
// the avatar wears the player's outfit.
#include <functional>
#include <string>

#include "core/idle_earnings.h"
#include "engine/core/math.h"
#include "engine/skeleton/skeleton_graphic.h"
#include "engine/ui/text_label.h"
#include "screens/window.h"
#include "toolkit/ui/orr_button.h"
#include "toolkit/ui/ui_ref.h"

namespace Scripts::UI {

struct IdleEarningsWindowCalls {
  // Paints the player's outfit on an avatar (the wardrobe lies above the
  // screens; unset, the avatar keeps its default look).
  std::function<void(Engine::SkeletonGraphic* avatar)> DressAvatar;
};

class IdleEarningsWindow : public Window, public IdleEarningsView {
  VH_COMPONENT(IdleEarningsWindow, Window)

 public:
  static constexpr const char* AdPlacement = "IdleEarnings";

  Engine::Handle<Engine::TextLabel> AwayLengthText;
  Engine::Handle<Engine::TextLabel> EarnedText;
  Engine::Handle<Orrindale::OrrButton> SpendCurrencyButton;
  Engine::Handle<Engine::TextLabel> SpendCurrencyText;
  Engine::Handle<Orrindale::OrrButton> WatchAdButton;
  Engine::Handle<Engine::TextLabel> WatchAdText;
  Engine::Handle<Orrindale::OrrButton> ContinueButton;
  Engine::Handle<Orrindale::OrrButton> Close;
  Engine::Handle<Engine::SkeletonGraphic> Character;  // may be absent
  VH_UI_REFS(IdleEarningsWindow, UI_REF(AwayLengthText); UI_REF(EarnedText); UI_REF(SpendCurrencyButton);
             UI_REF(SpendCurrencyText); UI_REF(WatchAdButton); UI_REF(WatchAdText); UI_REF(ContinueButton);
             UI_REF(Close); UI_REF(Character))

  static constexpr int SprayIcons = 7;

  static IdleEarningsWindowCalls& Calls() {
    static IdleEarningsWindowCalls calls;
    return calls;
  }

  // The window of the loaded world; empty once the world's windows are gone.
  static inline Engine::Handle<IdleEarningsWindow> Instance;

  void Initialize() override;
  void UpdateIfOpen(float dt) override;
  void OnDestroy() override;
  void ShowUI(double earned, double timeAway, double awayStart) override;

  // The choices (public for tests; the buttons call them).
  void ContinueChoice();
  void AdChoice();
  void SpendChoice();

  double Earned() const { return earned_; }
  double Price() const { return price_; }
  double TimeAway() const { return timeAway_; }
  bool ChoiceMade() const { return choiceMade_; }
  // Icons of this window's sprays that reached the counter (tests read it).
  int IconsLanded() const { return iconsLanded_; }

 private:
  void SetButtonsEnabled(bool on);
  void Finish(bool ad, bool currency);
  // The views' icons from `from` (a world point) to the heads-up counter.
  void SprayViews(Engine::Vector2 from);
  Engine::Vector2 CentreOf(const Engine::Handle<Orrindale::OrrButton>& button) const;

  double earned_ = 0;
  double awayStart_ = 0;
  double timeAway_ = 0;
  double price_ = 0;
  std::string spendCurrency_;
  std::string viewCurrency_;
  bool choiceMade_ = false;
  int iconsLanded_ = 0;
};

}  // namespace Scripts::UI
