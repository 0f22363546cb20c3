#pragma once
// What the reward service shows, and the few answers it needs from the layers
// above the core: the crate reveal window, the currency sprays, whether a
// window or an advertisement is up, and how much soft currency some seconds
// of production are worth. The game's wiring installs the real ones.
//
// Every default shows nothing and fakes no result: the crate reveal reports
// its animation finished at once, nothing flies, and seconds of production
// are worth nothing (the grant's floor then applies). None of these grant:
// the reward service deposits and adds cards itself, whatever is shown.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Scripts {

struct CurrencyQueuee;

struct RevealedRewards {
  std::vector<std::pair<std::string, int32_t>> Items;      // granted cards in grant order
  std::vector<std::pair<std::string, double>> Currencies;  // in grant order
  std::vector<std::string> NewItems;                       // owned for the first time
  bool Single = false;                                     // reveal one reward alone
};

class RewardPresentation {
 public:
  virtual ~RewardPresentation() = default;

  // The crate reveal window of the active world.
  virtual bool CrateRevealOpen() const { return false; }
  // Shows the crate; `onHidden` runs when the window hides (at once when there is none).
  virtual void ShowCrate(const std::string& /*crateId*/, std::function<void()> onHidden) {
    if (onHidden) onHidden();
  }
  virtual void DisplayRewards(const RevealedRewards& /*rewards*/) {}

  // Sprays wait while a window is open or a rewarded advertisement shows.
  virtual bool AnyWindowOpen() const { return false; }
  virtual bool ShowingAd() const { return false; }
  // Flies the queued currency's icons; only a show: the amount is already deposited.
  virtual void Spray(const CurrencyQueuee& /*spray*/) {}
  // Screen size, for sprays that start at the centre.
  virtual std::pair<float, float> ScreenSize() const { return {1080, 1920}; }

  // Soft currency earned by `seconds` of production (offline earnings' simulation).
  virtual double SoftForSecondsOfProduction(double /*seconds*/) const { return 0; }

  static RewardPresentation& Current();
  static void Install(std::unique_ptr<RewardPresentation> presentation);  // nullptr restores the default
};

}  // namespace Scripts
