#pragma once
// The time box's seed is the local date and time of the claim counted as if
// it were universal time (whole seconds since 1970). The server bounds it with
// these rules: a local time is at most 14 hours ahead of and 12 hours behind
// universal time, the pack is given between 17:00 and 20:00 local time (both
// ends included), and once per local day.
#include <cstdint>

namespace Scripts::TimeBoxRules {

inline constexpr int64_t DaySeconds = 86400;
inline constexpr int64_t WindowStart = 17 * 3600;
inline constexpr int64_t WindowEnd = 20 * 3600;
inline constexpr int64_t MostBehindUtc = 12 * 3600;
inline constexpr int64_t MostAheadOfUtc = 14 * 3600;

// The local day the seed falls on (days since 1970).
inline int64_t LocalDay(uint32_t seed) { return static_cast<int64_t>(seed) / DaySeconds; }

inline bool InWindow(uint32_t seed) {
  const int64_t time = static_cast<int64_t>(seed) % DaySeconds;
  return time >= WindowStart && time <= WindowEnd;
}

// Whether the seed can be a local time at `nowSeconds` (Unix seconds).
inline bool NearUtc(uint32_t seed, int64_t nowSeconds) {
  const int64_t ahead = static_cast<int64_t>(seed) - nowSeconds;
  return ahead >= -MostBehindUtc && ahead <= MostAheadOfUtc;
}

}  // namespace Scripts::TimeBoxRules
