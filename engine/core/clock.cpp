/*
 * Keeps one process-wide clock behind Clock::Current and answers SystemClock's queries from the C
 * and C++ libraries.
 */
#include "engine/core/clock.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace Engine {
namespace {

std::shared_ptr<Clock>& Installed() {
  static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
  return clock;
}

}  // namespace

Clock& Clock::Current() { return *Installed(); }
// Null falls back to the system clock, so Current has an object to dereference. The old clock
// loses this owner, so a reference from Current should not be kept across an install.
void Clock::Install(std::shared_ptr<Clock> clock) { Installed() = clock ? std::move(clock) : std::make_shared<SystemClock>(); }
void Clock::UseSystemClock() { Installed() = std::make_shared<SystemClock>(); }

double SystemClock::UtcNowSeconds() const {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

int SystemClock::UtcOffsetSeconds(double utcSeconds) const {
  std::time_t t = static_cast<std::time_t>(utcSeconds);
  std::tm local{};
  localtime_r(&t, &local);
  return static_cast<int>(local.tm_gmtoff);
}

std::string SystemClock::TimeZoneId() const {
  // A non-empty TZ is returned as it stands; otherwise the zone's abbreviation, such as "CET",
  // serves as the id.
  if (const char* tz = std::getenv("TZ"); tz && *tz) return tz;
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return local.tm_zone ? local.tm_zone : "UTC";
}

}  // namespace Engine
