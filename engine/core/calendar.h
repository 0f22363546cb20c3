#pragma once
// Civil (proleptic Gregorian) dates from Unix seconds and back, without the
// C library's time zone state.
#include <cstdint>
#include <string>

namespace Engine {

struct CivilTime {
  int Year = 1970, Month = 1, Day = 1;  // Month 1..12, Day 1..31
  int Hour = 0, Minute = 0, Second = 0;
  int Millisecond = 0;
  int DayOfWeek = 4;  // 0 = Sunday; 1970-01-01 was a Thursday
  int DayOfYear = 1;  // 1..366
};

int64_t DaysFromCivil(int year, int month, int day);
CivilTime CivilFromUnixSeconds(double unixSeconds);
double UnixSecondsFromCivil(int year, int month, int day, int hour = 0, int minute = 0, double second = 0);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
// "yyyy-MM-ddTHH:mm:ss.fffZ"
std::string FormatIso8601Utc(double unixSeconds);

}  // namespace Engine
