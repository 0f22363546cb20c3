/*
 * Converts between date text and seconds since 1970-01-01 UTC. ParseDateTime reads an ISO or a
 * month/day/year date with an optional time, moving one position through small readers that each
 * return false on a mismatch, then checks the ranges and counts days. DateTimeText goes the other
 * way and writes ISO text ending in "Z".
 */
#include "engine/fields/date_time_text.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace Engine::Fields {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day at the end. 1970-01-01 becomes year
  // 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil. Day 0 gives era 4, doe 135080, yoe 369, doy 306 and mp 10, which
// is 1 January; the last line then turns 1969 into 1970.
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Needs m from 1 to 12, since it indexes the table with m - 1.
int DaysInMonth(int y, int m) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && LeapYear(y) ? 29 : days[m - 1];
}

// Reads exactly `digits` decimal digits at `pos`.
bool Digits(std::string_view s, size_t& pos, size_t digits, int& out) {
  if (pos + digits > s.size()) return false;
  for (size_t i = pos; i < pos + digits; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  std::from_chars(s.data() + pos, s.data() + pos + digits, out);
  pos += digits;
  return true;
}

bool Expect(std::string_view s, size_t& pos, char c) {
  if (pos >= s.size() || s[pos] != c) return false;
  ++pos;
  return true;
}

// "HH:mm[:ss[.fff]]" and an optional "Z".
bool ReadTime(std::string_view s, size_t& pos, int& h, int& min, int& sec, double& fraction) {
  if (!Digits(s, pos, 2, h) || !Expect(s, pos, ':') || !Digits(s, pos, 2, min)) return false;
  sec = 0;
  fraction = 0;
  if (pos < s.size() && s[pos] == ':') {
    ++pos;
    if (!Digits(s, pos, 2, sec)) return false;
    if (pos < s.size() && s[pos] == '.') {
      ++pos;
      double scale = 0.1;
      const size_t start = pos;
      while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        // Each digit weighs a tenth of the one before: ".25" adds 0.2 and then 0.05.
        fraction += (s[pos] - '0') * scale;
        scale /= 10;
        ++pos;
      }
      if (pos == start) return false;
    }
  }
  // The "Z" changes nothing in the result; a time without it is read as UTC too.
  if (pos < s.size() && s[pos] == 'Z') ++pos;
  return h <= 23 && min <= 59 && sec <= 59;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

bool ParseDateTime(std::string_view text, DateTime& out) {
  const std::string_view s = Trim(text);
  size_t pos = 0;
  int y = 0, m = 0, d = 0, h = 0, min = 0, sec = 0;
  double fraction = 0;
  // The length check protects s[4]. "2024-03-05" has '-' there, while "03/05/2024" has '5' and is
  // read as 5 March.
  const bool iso = s.size() >= 10 && s[4] == '-';
  if (iso) {
    if (!Digits(s, pos, 4, y) || !Expect(s, pos, '-') || !Digits(s, pos, 2, m) || !Expect(s, pos, '-') ||
        !Digits(s, pos, 2, d))
      return false;
  } else {
    if (!Digits(s, pos, 2, m) || !Expect(s, pos, '/') || !Digits(s, pos, 2, d) || !Expect(s, pos, '/') ||
        !Digits(s, pos, 4, y))
      return false;
  }
  if (pos < s.size()) {
    if (s[pos] != ' ' && !(iso && s[pos] == 'T')) return false;
    ++pos;
    if (!ReadTime(s, pos, h, min, sec, fraction)) return false;
  }
  // Rejects anything left over, such as an offset "+02:00".
  if (pos != s.size()) return false;
  // The month is checked before DaysInMonth uses it. out is written only after every check has
  // passed.
  if (y < 1 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
  const int64_t days = DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
  out.UnixSeconds = static_cast<double>(days * 86400 + h * 3600 + min * 60 + sec) + fraction;
  return true;
}

std::string DateTimeText(const DateTime& value) {
  // Rounding down keeps the fraction positive before 1970: -0.25 gives whole -1 and 750
  // milliseconds.
  const double whole = std::floor(value.UnixSeconds);
  const auto seconds = static_cast<int64_t>(whole);
  const int millis = static_cast<int>(std::lround((value.UnixSeconds - whole) * 1000));
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  // Division truncates toward zero, so -1 second gives day 0 and rest -1, corrected here to day -1
  // and 86399, or 23:59:59 on 1969-12-31.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  int64_t y = 0;
  unsigned m = 0, d = 0;
  CivilFromDays(days, y, m, d);
  std::string text = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", y, m, d, rest / 3600, rest / 60 % 60, rest % 60);
  if (millis > 0 && millis < 1000) text += fmt::format(".{:03}", millis);
  return text + "Z";
}

}  // namespace Engine::Fields
