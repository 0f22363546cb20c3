/*
 * Reads the current time, parses fixed-format dates and writes durations as text. GetTime and
 * GetTimeFromString share one scale, seconds since EPOCH, so their results can be subtracted and
 * the difference passed to MakeLetterDHMS, which splits it through GetDHMS. No state is kept
 * between calls.
 */
#include "toolkit/orr_time.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/calendar.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "toolkit/server_clock_source.h"

namespace Scripts::Orrindale {
namespace {

constexpr double kTicksPerSecond = 10'000'000.0;
// The longest duration a days count can carry, in milliseconds (about 10.6 million days).
constexpr double kMaxMilliseconds = 922337203685477.0;

// The caller guarantees that at + count lies within s; `out` is written only on success.
bool ReadDigits(std::string_view s, size_t at, size_t count, int& out) {
  int v = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  out = v;
  return true;
}

}  // namespace

double OrrTime::GetTime() {
  if (const ServerClockSource* server = ServerClockSource::Current(); server && server->IsReady())
    return server->EstimatedServerSeconds();
  return Engine::Clock::UtcNow() - EPOCH;
}

double OrrTime::GetTicks() { return (Engine::Clock::UtcNow() - EPOCH) * kTicksPerSecond; }

std::pair<double, bool> OrrTime::GetTimeFromString(std::string_view input) {
  // yyyy/MM/dd HH:mm, exactly.
  constexpr std::pair<double, bool> kFailed{-1.0, false};
  // The length test comes first and keeps every fixed index in range. "2024/1/05 10:00" has 15
  // characters and fails.
  if (input.size() != 16 || input[4] != '/' || input[7] != '/' || input[10] != ' ' || input[13] != ':') return kFailed;
  int year, month, day, hour, minute;
  if (!ReadDigits(input, 0, 4, year) || !ReadDigits(input, 5, 2, month) || !ReadDigits(input, 8, 2, day) ||
      !ReadDigits(input, 11, 2, hour) || !ReadDigits(input, 14, 2, minute))
    return kFailed;
  // The month is checked before DaysInMonth receives it. Hour and minute need no lower bound,
  // since digits alone cannot give a negative.
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > Engine::DaysInMonth(year, month) || hour > 23 ||
      minute > 59)
    return kFailed;
  return {Engine::UnixSecondsFromCivil(year, month, day, hour, minute, 0) - EPOCH, true};
}

DHMS OrrTime::GetDHMS(double secondsLeft) {
  const double millis = secondsLeft * 1000.0 + (secondsLeft >= 0 ? 0.5 : -0.5);
  // Casting an out-of-range double to int64_t is undefined, so this precedes the cast. NaN fails
  // both comparisons and needs its own test.
  if (std::isnan(secondsLeft) || millis > kMaxMilliseconds || millis < -kMaxMilliseconds) {
    Engine::Log::Error(fmt::format("A duration of {} seconds cannot be shown", secondsLeft));
    return {};
  }
  const auto total = static_cast<int64_t>(millis);  // truncates toward zero
  DHMS parts;
  parts.Days = total / 86'400'000;
  // Dividing, then taking the remainder, drops the larger units: 90,061,000 ms is 25 hours, and 25
  // % 24 leaves 1 beside 1 day.
  parts.Hours = static_cast<int>(total / 3'600'000 % 24);
  parts.Minutes = static_cast<int>(total / 60'000 % 60);
  parts.Seconds = static_cast<int>(total / 1'000 % 60);
  parts.Milliseconds = static_cast<int>(total % 1'000);
  return parts;
}

std::string OrrTime::MakeLetterDHMS(double secondsLeft, int significants, bool fullWord, bool showMillis) {
  const DHMS parts = GetDHMS(secondsLeft);
  // Short texts stay in the string's own buffer: no heap allocation.
  fmt::basic_memory_buffer<char, 64> text;
  struct Unit {
    int64_t Value;
    std::string_view Letter, Word;
  };
  const Unit units[] = {{parts.Days, "d", " Days"},
                        {parts.Hours, "h", " Hours"},
                        {parts.Minutes, "m", " Minutes"},
                        {parts.Seconds, "s", " Seconds"}};
  bool stopped = false;
  for (const Unit& u : units) {
    if (significants <= 0) break;
    // Zero units use up no significants, so 3605 seconds with 2 gives "1h 5s". Negative parts are
    // skipped too, so a negative duration gives an empty text.
    if (u.Value <= 0) continue;
    fmt::format_to(std::back_inserter(text), "{}{}", u.Value, fullWord ? u.Word : u.Letter);
    if (--significants <= 0) {
      stopped = true;
      break;
    }
    text.push_back(' ');
  }
  // Milliseconds only fill a place the larger units left over.
  if (!stopped && showMillis && significants > 0 && parts.Milliseconds > 0) {
    fmt::format_to(std::back_inserter(text), "{}{}", parts.Milliseconds, fullWord ? " Milliseconds" : "ms");
    if (significants > 1) text.push_back(' ');
  }
  size_t length = text.size();
  // Running out of units before significants leaves a trailing space: 3600 seconds with 3 builds
  // "1h ".
  if (length > 0 && text[length - 1] == ' ') --length;
  return std::string(text.data(), length);
}

}  // namespace Scripts::Orrindale
