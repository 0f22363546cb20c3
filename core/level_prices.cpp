#include "core/level_prices.h"

#include <algorithm>
#include <cmath>

namespace Scripts {

double LevelPriceRule::PriceOfLevel(uint32_t level) const {
  return Factor * (Mult * std::pow(Coefficient, static_cast<double>(level)) + Add);
}

double PriceOfLevels(const LevelPriceRule& rule, uint32_t level, uint32_t count) {
  double total = 0;
  for (uint32_t i = 0; i < count; ++i) total += rule.PriceOfLevel(level + i);
  return std::ceil(total);
}

LevelPurchaseData MilestonePrices::Get(const LevelPriceRule& rule, uint32_t level, uint32_t maxCount,
                                       double balance) {
  if (!valid_ || level != level_ || maxCount != maxCount_ || !(rule == rule_)) Restart(rule, level, maxCount);
  if (haveLast_ && balance == lastBalance_) return last_;
  ExtendFor(balance);
  const uint32_t count = FirstRefused(balance);
  last_ = {std::ceil(totals_[count - 1]), count};
  lastBalance_ = balance;
  haveLast_ = true;
  return last_;
}

bool MilestonePrices::Takes(uint32_t k, double balance) const { return k == 0 || std::ceil(totals_[k]) < balance; }

void MilestonePrices::Restart(const LevelPriceRule& rule, uint32_t level, uint32_t maxCount) {
  rule_ = rule;
  level_ = level;
  maxCount_ = maxCount;
  totals_.clear();
  // Up to the next milestone is usually a few dozen levels: one buffer that
  // holds them all is kept from level to level.
  totals_.reserve(std::min<uint32_t>(maxCount, 1024));
  ordered_ = true;
  haveLast_ = false;
  valid_ = true;
}

// Adds levels until one is refused at this balance or maxCount are priced.
void MilestonePrices::ExtendFor(double balance) {
  while (totals_.size() < maxCount_ && (totals_.empty() || Takes(static_cast<uint32_t>(totals_.size() - 1), balance))) {
    const double price = rule_.PriceOfLevel(level_ + static_cast<uint32_t>(totals_.size()));
    if (!(price >= 0)) ordered_ = false;
    totals_.push_back((totals_.empty() ? 0.0 : totals_.back()) + price);
  }
}

// The number of levels taken: the first k the balance refuses, or all priced.
uint32_t MilestonePrices::FirstRefused(double balance) const {
  const auto size = static_cast<uint32_t>(totals_.size());
  if (!ordered_) {
    for (uint32_t k = 1; k < size; ++k)
      if (!Takes(k, balance)) return k;
    return size;
  }
  if (Takes(size - 1, balance)) return size;
  uint32_t taken = 0;  // Takes(taken) holds, Takes(refused) does not
  uint32_t refused = size - 1;
  while (refused - taken > 1) {
    const uint32_t mid = taken + (refused - taken) / 2;
    (Takes(mid, balance) ? taken : refused) = mid;
  }
  return refused;
}

}  // namespace Scripts
