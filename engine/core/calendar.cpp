/*
 * Converts both ways between Unix seconds and calendar fields, using 400-year eras of 146097 days
 * and years that begin in March, so the leap day falls last.
 */
#include "engine/core/calendar.h"

#include <cmath>

#include <fmt/format.h>

namespace Engine {

// Howard Hinnant's days-from-civil algorithm.
int64_t DaysFromCivil(int year, int month, int day) {
  int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t mp = (month + 9) % 12;
  const int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 moves day 0 to 1970-01-01: that date gives y 1969, era 4, yoe 369, doy 306 and doe
  // 135080, and 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

CivilTime CivilFromUnixSeconds(double unixSeconds) {
  const double wholeSeconds = std::floor(unixSeconds);
  int64_t total = static_cast<int64_t>(wholeSeconds);
  // Rounds down where plain division would round toward zero: -1 second gives day -1 and second
  // 86399, which is 23:59:59 on 1969-12-31.
  int64_t days = total >= 0 ? total / 86400 : (total - 86399) / 86400;
  int64_t secOfDay = total - days * 86400;

  CivilTime c;
  // Measured from the floor, so it is not negative before 1970: -0.25 gives 750.
  c.Millisecond = static_cast<int>(std::floor((unixSeconds - wholeSeconds) * 1000.0));
  c.Hour = static_cast<int>(secOfDay / 3600);
  c.Minute = static_cast<int>((secOfDay % 3600) / 60);
  c.Second = static_cast<int>(secOfDay % 60);
  // The 4 is day 0's Thursday, and the added 7 keeps negative days in range: day -1 gives 3, a
  // Wednesday.
  c.DayOfWeek = static_cast<int>(((days % 7) + 7 + 4) % 7);

  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  c.Day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp counts from March as 0, so 10 and 11 are January and February, which belong to the next
  // calendar year.
  c.Month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  c.Year = static_cast<int>(y + (c.Month <= 2 ? 1 : 0));
  c.DayOfYear = static_cast<int>(days - DaysFromCivil(c.Year, 1, 1) + 1);
  return c;
}

double UnixSecondsFromCivil(int year, int month, int day, int hour, int minute, double second) {
  return static_cast<double>(DaysFromCivil(year, month, day)) * 86400.0 + hour * 3600.0 + minute * 60.0 + second;
}

std::string FormatIso8601Utc(double unixSeconds) {
  CivilTime c = CivilFromUnixSeconds(unixSeconds);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", c.Year, c.Month, c.Day, c.Hour, c.Minute, c.Second,
                     c.Millisecond);
}

}  // namespace Engine
