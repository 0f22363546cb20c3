#pragma once
// Small numeric helpers: OrrMath (absolute values, rounding to int) and
// NumberExtensions (range mapping, clamps, a modulo that never goes negative).
#include <cmath>
#include <concepts>
#include <limits>
#include <type_traits>

#include "toolkit/orr_assert.h"

namespace Scripts::Orrindale {

namespace OrrMath {

namespace Detail {
// Saturates instead of overflowing when a value does not fit an int.
inline int ToIntSaturated(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}
}  // namespace Detail

inline float Abs(float v) { return std::fabs(v); }
inline double Abs(double v) { return std::fabs(v); }
// |int min| does not fit an int; it saturates to int max.
inline int Abs(int v) { return v == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : (v < 0 ? -v : v); }

// Nearest integer, halves to the even neighbour: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -2.5 -> -2.
inline int Round(double v) {
  double r = std::round(v);  // halves away from zero
  if (std::fabs(v - std::trunc(v)) == 0.5) r = 2.0 * std::round(v / 2.0);
  return Detail::ToIntSaturated(r);
}
inline int Round(float v) { return Round(static_cast<double>(v)); }

inline int Ceiling(double v) { return Detail::ToIntSaturated(std::ceil(v)); }

}  // namespace OrrMath

namespace NumberExtensions {

// Maps a from [min0, max0] to [min1, max1], not clamped; an empty range on
// either side gives min1.
template <std::floating_point T>
T Map(T a, T min0, T max0, T min1, T max1) {
  if (min0 == max0 || min1 == max1) return min1;
  return (a - min0) * (max1 - min1) / (max0 - min0) + min1;
}
// Integer arguments map as doubles: Map(5, 0, 0, 1, 2) is 1.
inline double Map(double a, double min0, double max0, double min1, double max1) {
  return Map<double>(a, min0, max0, min1, max1);
}

// The upper bound is tested first.
template <class T>
  requires std::is_arithmetic_v<T>
T Clamp(T a, T min, T max) {
  if (a > max) return max;
  if (a < min) return min;
  return a;
}
template <class T>
  requires std::is_arithmetic_v<T>
T UpperClamp(T a, T max) {
  return a < max ? a : max;
}
template <class T>
  requires std::is_arithmetic_v<T>
T LowerClamp(T a, T min) {
  return a > min ? a : min;
}

// ((x mod m) + m) mod m: the result has the sign of m, so 0 <= result < m for
// m > 0. m = 0 asserts and gives 0.
template <std::integral T>
T ModMod(T x, T m) {
  if (m == 0) {
    Orr::Assert(false, "ModMod by zero");
    return 0;
  }
  return ((x % m) + m) % m;
}
template <std::floating_point T>
T ModMod(T x, T m) {
  if (m == 0) {
    Orr::Assert(false, "ModMod by zero");
    return 0;
  }
  return std::fmod(std::fmod(x, m) + m, m);
}

}  // namespace NumberExtensions
}  // namespace Scripts::Orrindale
