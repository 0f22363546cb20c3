/*
 * Converts purchase dates between ISO 8601 text and 100-ns ticks, and turns an item instance into
 * its seed. Parsing checks the fixed-width part first, then reads the optional fraction and zone,
 * and does the arithmetic last, all in 64-bit integers so that no tick is lost. Formatting runs
 * the same arithmetic backwards. The seed function passes the parsed ticks, or none, to the
 * overload that takes ItemInstanceSeedParts.
 */
#include "backend/items/purchase_date.h"

#include <fmt/format.h>

#include "engine/core/calendar.h"
#include "engine/core/log.h"
#include "toolkit/backend_extensions.h"

namespace Scripts::Orrindale::BackendExtensions {
namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
// 864,000,000,000, too large for 32 bits; the 64-bit type of kTicksPerSecond keeps the product
// exact.
constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;

// Accepts digits alone, so signs and spaces fail, and writes `out` only on success. The callers
// ask for at most four digits, which an int holds easily.
bool Digits(std::string_view text, size_t at, size_t count, int& out) {
  if (at + count > text.size()) return false;
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  out = value;
  return true;
}

}  // namespace

std::optional<int64_t> ParsePurchaseDateTicks(std::string_view text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The order matters: the size test has to pass before text[4] and the later separators are
  // indexed. Digits checks its own bounds, so it may run first.
  if (!Digits(text, 0, 4, year) || text.size() < 19 || text[4] != '-' || !Digits(text, 5, 2, month) ||
      text[7] != '-' || !Digits(text, 8, 2, day) || (text[10] != 'T' && text[10] != ' ') ||
      !Digits(text, 11, 2, hour) || text[13] != ':' || !Digits(text, 14, 2, minute) || text[16] != ':' ||
      !Digits(text, 17, 2, second))
    return std::nullopt;
  // The month is checked before DaysInMonth is called with it. Hour 24 and second 60 are refused.
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > Engine::DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59)
    return std::nullopt;
  size_t at = 19;
  int64_t fraction = 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    int digits = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      // Digits past the seventh are below one tick: dropped, as the backend does.
      if (digits < 7) fraction = fraction * 10 + (text[at] - '0');
      ++digits;
      ++at;
    }
    if (digits == 0) return std::nullopt;
    // Scales a short fraction to ticks: ".25" reads as 25 with two digits, and five
    // multiplications give 2,500,000.
    for (int d = digits; d < 7; ++d) fraction *= 10;
  }
  int64_t offsetMinutes = 0;
  if (at < text.size()) {
    // A zone has to end the text; anything after it makes the whole date unreadable.
    if (text[at] == 'Z' && at + 1 == text.size()) {
      ++at;
    } else if ((text[at] == '+' || text[at] == '-') && at + 6 == text.size() && text[at + 3] == ':') {
      int oh = 0, om = 0;
      if (!Digits(text, at + 1, 2, oh) || !Digits(text, at + 4, 2, om) || oh > 23 || om > 59) return std::nullopt;
      offsetMinutes = (text[at] == '+' ? 1 : -1) * (oh * 60 + om);
      at += 6;
    } else {
      return std::nullopt;
    }
  }
  // Day 0 is 0001-01-01; 1970-01-01 is day 719,162.
  const int64_t days = Engine::DaysFromCivil(year, month, day) - Engine::DaysFromCivil(1, 1, 1);
  int64_t ticks = days * kTicksPerDay + ((hour * 60 + minute) * 60 + second) * kTicksPerSecond + fraction;
  // Local time is ahead of UTC for a positive offset, hence the subtraction: 01:00+02:30 has 150
  // minutes taken off and becomes 22:30 of the previous day.
  ticks -= offsetMinutes * 60 * kTicksPerSecond;  // to UTC
  const int64_t maxTicks = (Engine::DaysFromCivil(10000, 1, 1) - Engine::DaysFromCivil(1, 1, 1)) * kTicksPerDay;
  // Checked after the offset, which can push a valid local date out of range:
  // 0001-01-01T00:00:00+01:00 is negative.
  if (ticks < 0 || ticks >= maxTicks) return std::nullopt;
  return ticks;
}

// Expects ticks within the range the parser returns; a negative count would give negative
// remainders.
std::string FormatPurchaseDate(int64_t ticks) {
  const int64_t epochDays = Engine::DaysFromCivil(1, 1, 1);
  int64_t days = ticks / kTicksPerDay;
  int64_t rest = ticks % kTicksPerDay;
  // Civil date of a day count (days since 1970 for the calendar helper).
  const int64_t unixDays = days + epochDays;
  // The helper gets midnight of the day, a whole number a double holds exactly. The time of day
  // comes from the integer remainder, which keeps each tick.
  const Engine::CivilTime civil = Engine::CivilFromUnixSeconds(static_cast<double>(unixDays) * 86400.0);
  const int64_t secondsOfDay = rest / kTicksPerSecond;
  const int64_t fraction = rest % kTicksPerSecond;
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:07}Z", civil.Year, civil.Month, civil.Day,
                     secondsOfDay / 3600, (secondsOfDay / 60) % 60, secondsOfDay % 60, fraction);
}

uint32_t GetStableHashcode(const Backend::ItemInstance& instance, std::string_view backendId) {
  std::optional<int64_t> ticks;
  if (instance.PurchaseDate) {
    ticks = ParsePurchaseDateTicks(*instance.PurchaseDate);
    if (!ticks)
      Engine::Log::Error("Unreadable purchase date \"" + *instance.PurchaseDate + "\" of item instance " +
                         instance.ItemInstanceId);
  }
  return GetStableHashcode(ItemInstanceSeedParts{ticks, instance.ItemId}, backendId);
}

}  // namespace Scripts::Orrindale::BackendExtensions
