/*
 * Turns views into subscribers and builds reward seeds, each from its arguments alone.
 */
#include "backend/rules/run_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "toolkit/string_extensions.h"

namespace Scripts::RunRules {
namespace {

// Keeps the low 32 bits; the int64_t sums passed in below are too small to overflow first.
uint32_t Wrap(int64_t value) { return static_cast<uint32_t>(static_cast<uint64_t>(value)); }

}  // namespace

// With 1000 views, a subModifier of 2 and a minSubs of 5, log10 gives 3 and the result is 3 * 2 +
// 5 = 11.
std::optional<int32_t> SubscribersForViews(double totalViews, float subModifier, int32_t minSubs) {
  if (!std::isfinite(totalViews)) return std::nullopt;
  const double subs = std::log10(std::max(totalViews, 1.0)) * static_cast<double>(subModifier) +
                      static_cast<double>(minSubs);
  if (!std::isfinite(subs)) return std::nullopt;  // a modifier of infinity
  if (subs <= 0) return 0;
  // Clamped before the cast, since converting a double outside int32_t's range is undefined.
  if (subs >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(subs);  // truncates toward zero
}

uint32_t MissionSeed(int32_t prestige, std::string_view missionId, std::string_view playerId) {
  return Wrap(static_cast<int64_t>(static_cast<uint32_t>(prestige)) +
              static_cast<uint32_t>(Orrindale::StringExtensions::GetStableHashCode(missionId)) +
              static_cast<uint32_t>(Orrindale::StringExtensions::GetStableHashCode(playerId)));
}

uint32_t PrestigeSeed(int32_t prestigeCount, std::string_view playerId) {
  return Wrap(static_cast<int64_t>(static_cast<uint32_t>(prestigeCount)) +
              static_cast<uint32_t>(Orrindale::StringExtensions::GetStableHashCode(playerId)));
}

}  // namespace Scripts::RunRules
