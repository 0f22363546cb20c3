#pragma once
// Level prices of a room: the price of the next n levels, and of as many
// levels as the balance buys up to the next milestone.
//
// Every level is priced at its own level (Mult * Coefficient^level + Add,
// times the modifier chain's factor) and the totals are added one level at a
// time, so the price is the same sum, rounded the same way, as adding the
// levels up by hand; no closed-form series, so a Coefficient of 1 is an
// ordinary room.
//
// MilestonePrices keeps the running totals of the levels above one level, so
// a room asked for its price every frame while its balance moves pays a
// binary search, not a new sum. It starts again when the level or the price
// rule changes; its buffer keeps its capacity, so in steady state nothing is
// allocated.
#include <cstdint>
#include <vector>

namespace Scripts {

struct LevelPurchaseData {
  double Price = 0;
  uint32_t Levels = 0;
};

// How one level of a room is priced.
struct LevelPriceRule {
  double Mult = 0;
  double Coefficient = 1;
  double Add = 0;
  double Factor = 1;  // the modifier chain's factor for level prices

  double PriceOfLevel(uint32_t level) const;
  bool operator==(const LevelPriceRule&) const = default;
};

// The ceiling of the sum of the prices of levels [level, level + count).
double PriceOfLevels(const LevelPriceRule& rule, uint32_t level, uint32_t count);

class MilestonePrices {
 public:
  // Buying from `level` with `balance`: the first level is always taken; a
  // further level only while the ceiling of the running total stays below the
  // balance; never more than `maxCount` levels (maxCount >= 1).
  LevelPurchaseData Get(const LevelPriceRule& rule, uint32_t level, uint32_t maxCount, double balance);

 private:
  bool Takes(uint32_t k, double balance) const;
  void Restart(const LevelPriceRule& rule, uint32_t level, uint32_t maxCount);
  void ExtendFor(double balance);
  uint32_t FirstRefused(double balance) const;

  LevelPriceRule rule_;
  uint32_t level_ = 0;
  uint32_t maxCount_ = 0;
  bool valid_ = false;
  // A level priced below zero (or not a number) makes the totals unordered;
  // the first refused level is then found by walking, not by halving.
  bool ordered_ = true;
  std::vector<double> totals_;  // totals_[k]: the price of levels level_ .. level_ + k
  double lastBalance_ = 0;
  LevelPurchaseData last_;
  bool haveLast_ = false;
};

}  // namespace Scripts
