/*
 * Turns time away into a whole price, counting part intervals: 750 seconds at 3 per 300 seconds
 * gives 7.5, floored to 7.
 */
#include "core/items/welcome_back_price.h"

#include <algorithm>
#include <cmath>

namespace Scripts::ItemRules {

int64_t WelcomeBackPrice(const GameSettingsObject& settings, double awaySeconds) {
  const double interval = settings.IdleEarningsIntervalInSeconds;
  const double perInterval = settings.IdleEarningsCashPerInterval;
  const double maxCash = settings.IdleEarningsMaxCash;
  if (!(interval > 0) || !std::isfinite(awaySeconds)) return std::llround(perInterval);
  const double raw = std::floor(awaySeconds / interval * perInterval);
  // std::clamp needs a low bound no higher than the high one, hence the max.
  return std::llround(std::clamp(raw, perInterval, std::max(perInterval, maxCash)));
}

}  // namespace Scripts::ItemRules
