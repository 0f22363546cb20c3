#include "game/items_wiring.h"

#include <cmath>
#include <memory>

#include "core/idle_earnings.h"
#include "core/reward_presentation.h"
#include "screens/crate_reveal/crate_revealer.h"
#include "screens/window_manager.h"

namespace Vidhouse {
namespace {

// Sprays wait for the active world's windows. The crate reveal and the spray
// art come with the shop and the heads-up display; until then nothing is
// shown and the reveal reports itself finished at once (the defaults).
class GameRewardPresentation final : public Scripts::RewardPresentation {
 public:
  static Scripts::CrateReveal::CrateRevealer* Revealer() {
    const auto* windows = Scripts::UI::WindowManager::Instance();
    return windows ? windows->GetWindow<Scripts::CrateReveal::CrateRevealer>() : nullptr;
  }
  bool CrateRevealOpen() const override {
    auto* revealer = Revealer();
    return revealer && revealer->IsOpen;
  }
  void ShowCrate(const std::string& crateId, std::function<void()> onHidden) override {
    if (auto* revealer = Revealer())
      revealer->DisplayCrate(crateId, std::move(onHidden));
    else if (onHidden)
      onHidden();
  }
  void DisplayRewards(const Scripts::RevealedRewards& rewards) override {
    if (auto* revealer = Revealer()) revealer->DisplayRewards(rewards);
  }
  void CancelCrate() override {
    if (auto* revealer = Revealer()) revealer->CancelCrate();
  }
  // A crate's "SOFT" seconds are what the rooms would earn in that time,
  // without the booster and without taps.
  double SoftForSecondsOfProduction(double seconds) const override {
    if (!std::isfinite(seconds) || seconds <= 0) return 0;
    const double amount = Scripts::IdleEarnings::SimulateTimeAway(seconds, false, true, false);
    return std::isfinite(amount) && amount > 0 ? amount : 0;
  }
  bool RevealRunning() const override {
    auto* revealer = Revealer();
    return revealer && revealer->Revealing();
  }
  bool AnyWindowOpen() const override {
    const auto* windows = Scripts::UI::WindowManager::Instance();
    return windows && windows->AnyWindowOpen();
  }
};

}  // namespace

void WireItems() { Scripts::RewardPresentation::Install(std::make_unique<GameRewardPresentation>()); }

}  // namespace Vidhouse
