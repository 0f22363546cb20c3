#include "game/items_wiring.h"

#include <cmath>
#include <memory>

#include "core/idle_earnings.h"
#include "backend/ads/orr_ads.h"
#include "core/gacha.h"
#include "core/reward_presentation.h"
#include "engine/ui/screen.h"
#include "screens/crate_reveal/crate_revealer.h"
#include "screens/hud/currency_spray.h"
#include "screens/window_manager.h"

namespace Vidhouse {
namespace {

// The crate reveal of the active world, and the currency sprays into its
// heads-up display; sprays wait for the world's windows and for an ad.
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
  void Spray(const Scripts::CurrencyQueuee& spray) override { Scripts::UI::CurrencySpray::Show(spray); }
  bool ShowingAd() const override {
    const auto* ads = Orrindale::OrrAds::Instance();
    return ads && ads->ShowingAd;
  }
  std::pair<float, float> ScreenSize() const override {
    return {static_cast<float>(Engine::Screen::Width()), static_cast<float>(Engine::Screen::Height())};
  }
  bool AnyWindowOpen() const override {
    const auto* windows = Scripts::UI::WindowManager::Instance();
    return windows && windows->AnyWindowOpen();
  }
};

}  // namespace

void WireItems() { Scripts::RewardPresentation::Install(std::make_unique<GameRewardPresentation>()); }

}  // namespace Vidhouse
