#pragma once
// The game's one big-number format and its small numeric helpers.
//
// FormatDouble(value, 4, 2, " ", false) is what almost every screen shows:
// floored digits, groups of three cut off with a suffix, two cut (never
// rounded) decimals: 1234 -> "1.23 K", 1e15 -> "1.00 AA".
#include <array>
#include <string>
#include <string_view>

namespace Scripts::Orrindale::Orr {

// Suffixes by the number of three-digit groups cut off; from 5 groups on the
// suffix is two letters (AA, AB, ... AZ, BA ...).
inline constexpr std::array<std::string_view, 5> graduations = {"", "K", "M", "B", "T"};

std::string FormatDouble(double value, int roundAtDigits, int roundToDigits, std::string_view separator,
                         bool forceSign);
// What almost every screen shows: FormatDouble(value, 4, 2, " ", false).
inline std::string FormatAmount(double value) { return FormatDouble(value, 4, 2, " ", false); }

// a + (b - a) * t, t not clamped.
inline double DoubleLerp(double a, double b, float t) { return a + (b - a) * static_cast<double>(t); }
inline double Clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
// a + (b - a) * t with t clamped to [0, 1].
inline double Lerp(double a, double b, double t) { return a + (b - a) * Clamp01(t); }

}  // namespace Scripts::Orrindale::Orr
