#pragma once
// The clock every feature reads, and duration text.
//
// GetTime is the server's estimated Unix time once the server clock is ready,
// else the device's UTC time; it jumps to the server estimate the moment the
// server clock reports ready. Device time comes from Engine::Clock, so tests
// set it.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace Scripts::Orrindale {

struct DHMS {
  int64_t Days = 0;  // unbounded
  int Hours = 0;     // 0..23
  int Minutes = 0;   // 0..59
  int Seconds = 0;   // 0..59
  int Milliseconds = 0;  // 0..999
  bool operator==(const DHMS&) const = default;
};

class OrrTime {
 public:
  // 1970-01-01 00:00:00 UTC, in Unix seconds; every clock value counts from it.
  static constexpr double EPOCH = 0;

  // Seconds since EPOCH, server-estimated when the server clock is ready.
  static double GetTime();
  static double GetSeconds() { return GetTime(); }
  // The device's UTC time since EPOCH in 100-ns ticks (never the server clock).
  static double GetTicks();

  // "yyyy/MM/dd HH:mm" read as UTC: (seconds since EPOCH, true), else (-1, false).
  static std::pair<double, bool> GetTimeFromString(std::string_view input);

  // The duration rounded to the nearest millisecond (halves away from zero),
  // split into parts; a negative duration gives parts that are zero or
  // negative. Not a number, or beyond about 10.6 million days, logs an error
  // and gives zeros.
  static DHMS GetDHMS(double secondsLeft);

  // Up to `significants` non-zero units, largest first: "1d 2h 3m"; with
  // fullWord "1 Days 2 Hours"; milliseconds only with showMillis.
  static std::string MakeLetterDHMS(double secondsLeft, int significants, bool fullWord = false, bool showMillis = false);
};

}  // namespace Scripts::Orrindale
