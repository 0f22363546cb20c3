/*
 * Checks the number helpers that game text is built on: FormatDouble, the lerps, the integer
 * rounding functions, and Map, Clamp and ModMod. FormatDouble is driven by two tables of
 * FormatCase rows that run through one parameterized test; the others are checked directly. Most
 * of the expected values sit on an edge, such as a half, an empty range, a negative operand or a
 * value too large for the result type.
 */
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "toolkit/orr_format.h"
#include "toolkit/orr_math.h"

namespace {

using namespace Scripts::Orrindale;

// One call of FormatDouble: the first five fields are its arguments in order. The test framework
// finds PrintTo by argument type and uses it to show a failing row as value and text instead of
// raw bytes.
struct FormatCase {
  double Value;
  int RoundAt;
  int RoundTo;
  const char* Separator;
  bool ForceSign;
  const char* Expected;
  friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.Value << " -> \"" << c.Expected << "\""; }
};

class FormatDoubleTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatDoubleTest, GivesTheGameText) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(Orr::FormatDouble(c.Value, c.RoundAt, c.RoundTo, c.Separator, c.ForceSign), c.Expected)
      << "value " << c.Value;
}

// RoundAt 4 leaves 999 alone and gives 1000 a suffix. RoundTo then sets how many decimals are kept
// by cutting: 12345 is 12.345 thousand and reads 12.34 K.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, FormatDoubleTest,
    ::testing::Values(FormatCase{999, 4, 2, " ", false, "999"}, FormatCase{1000, 4, 2, " ", false, "1.00 K"},
                      FormatCase{1234, 4, 2, " ", false, "1.23 K"}, FormatCase{12345, 4, 2, " ", false, "12.34 K"},
                      FormatCase{123456, 4, 2, " ", false, "123.45 K"},
                      FormatCase{1234567, 4, 2, " ", false, "1.23 M"}, FormatCase{1e12, 4, 2, " ", false, "1.00 T"},
                      FormatCase{1e15, 4, 2, " ", false, "1.00 AA"}, FormatCase{2.7, 4, 2, " ", false, "2"},
                      FormatCase{-1234, 4, 2, " ", false, "-1.23 K"}, FormatCase{-123, 4, 2, " ", false, "-.12 K"},
                      FormatCase{100, 3, 1, " ", false, "100 "}));

// Flooring comes first and goes towards minus infinity, so -0.4 becomes -1 and 1999.999 becomes
// 1999, then 1.99 K. For the letters, g is the power of 1000: 1e16 is still group 5 and reads
// 10.00 AA, 1e90 is group 30, 25 steps after AA, hence AZ, and 1e93 starts the next first letter.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, FormatDoubleTest,
    ::testing::Values(
        // Floored, never rounded up.
        FormatCase{999.99, 4, 2, " ", false, "999"}, FormatCase{1999.999, 4, 2, " ", false, "1.99 K"},
        FormatCase{1e16, 4, 2, " ", false, "10.00 AA"}, FormatCase{1e18, 4, 2, " ", false, "1.00 AB"},
        // Short values return before the sign is added.
        FormatCase{5, 4, 2, " ", true, "5"}, FormatCase{12345, 4, 2, " ", true, "+12.34 K"},
        FormatCase{0.4, 4, 2, " ", true, "0"}, FormatCase{-0.4, 4, 2, " ", false, "-1"},
        FormatCase{-12345, 4, 2, " ", true, "-12.34 K"}, FormatCase{0, 4, 2, " ", false, "0"},
        // Zeros among the decimals are kept; one decimal when asked.
        FormatCase{1005, 4, 2, " ", false, "1.00 K"}, FormatCase{1050, 4, 1, " ", false, "1.0 K"},
        FormatCase{1234567, 4, 1, "", false, "1.2M"},
        // The suffix table, then two letters: g = 5 AA, 30 AZ, 31 BA.
        FormatCase{1e9, 4, 2, " ", false, "1.00 B"}, FormatCase{1e90, 4, 2, " ", false, "1.00 AZ"},
        FormatCase{1e93, 4, 2, " ", false, "1.00 BA"},
        // Beyond 15 significant digits the text carries zeros.
        FormatCase{123456789012345678.0, 4, 2, " ", false, "123.45 AA"},
        FormatCase{12345678901234567.0, 4, 2, " ", false, "12.34 AA"},
        // A decimal count beyond the cut digits is limited to them.
        FormatCase{1234, 4, 5, " ", false, "1.234 K"},
        // Values without digits read as themselves instead of garbled groups.
        FormatCase{std::numeric_limits<double>::infinity(), 4, 2, " ", false, "Infinity"},
        FormatCase{std::nan(""), 4, 2, " ", false, "NaN"}));

TEST(FormatDoubleDigits, FifteenSignificantDigitsThenZeros) {
  // 2^60 = 1152921504606846976 is written with 15 significant digits.
  EXPECT_EQ(Orr::FormatDouble(1152921504606846976.0, 100, 2, " ", false), "1152921504606850000");
}

TEST(OrrLerps, ClampOnlyWhereDocumented) {
  // DoubleLerp runs on beyond its ends, 10 + 10 * 1.5 = 25, while Lerp limits the factor to 0..1
  // and stops at 20.
  EXPECT_DOUBLE_EQ(Orr::DoubleLerp(10, 20, 1.5f), 25);
  EXPECT_DOUBLE_EQ(Orr::DoubleLerp(10, 20, -0.5f), 5);
  EXPECT_DOUBLE_EQ(Orr::Lerp(10, 20, 1.5), 20);
  EXPECT_DOUBLE_EQ(Orr::Lerp(10, 20, -1), 10);
  EXPECT_DOUBLE_EQ(Orr::Lerp(10, 20, 0.25), 12.5);
  EXPECT_DOUBLE_EQ(Orr::Clamp01(7), 1);
  EXPECT_DOUBLE_EQ(Orr::Clamp01(-7), 0);
}

// Both signs are covered, since rounding halves away from zero would give 3 for 2.5 and -3 for
// -2.5. A value beyond the int range is held at the largest int instead of overflowing.
TEST(OrrMathRound, HalvesGoToTheEvenNeighbour) {
  const struct {
    double Value;
    int Expected;
  } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {2.4, 2}, {2.6, 3}, {-0.4, 0}, {1e300, INT32_MAX}};
  for (const auto& c : cases) EXPECT_EQ(OrrMath::Round(c.Value), c.Expected) << c.Value;
  EXPECT_EQ(OrrMath::Round(2.5f), 2);
  EXPECT_EQ(OrrMath::Ceiling(1.01), 2);
  EXPECT_EQ(OrrMath::Ceiling(-1.5), -1);
  EXPECT_EQ(OrrMath::Abs(-3), 3);
  // The smallest int has no positive counterpart, so the result is held at the largest one.
  EXPECT_EQ(OrrMath::Abs(INT32_MIN), INT32_MAX);
  EXPECT_DOUBLE_EQ(OrrMath::Abs(-2.5), 2.5);
}

TEST(NumberExtensions, MapClampAndModMod) {
  // With equal source ends the usual formula would divide by zero; the lower target end is
  // returned instead.
  EXPECT_DOUBLE_EQ(NumberExtensions::Map(5, 0, 0, 1, 2), 1);  // empty source range
  EXPECT_DOUBLE_EQ(NumberExtensions::Map(5, 0, 10, 3, 3), 3);  // empty target range
  EXPECT_DOUBLE_EQ(NumberExtensions::Map(5, 0, 10, 100, 200), 150);
  EXPECT_DOUBLE_EQ(NumberExtensions::Map(20, 0, 10, 100, 200), 300);  // not clamped
  EXPECT_FLOAT_EQ(NumberExtensions::Map(0.5f, 0.f, 1.f, 0.f, 4.f), 2.f);

  EXPECT_EQ(NumberExtensions::Clamp(5, 0, 3), 3);
  EXPECT_EQ(NumberExtensions::Clamp(-5, 0, 3), 0);
  EXPECT_EQ(NumberExtensions::Clamp(5, 10, 3), 3);  // the upper bound is tested first
  EXPECT_DOUBLE_EQ(NumberExtensions::Clamp(0.5, 0.0, 1.0), 0.5);
  EXPECT_EQ(NumberExtensions::UpperClamp(5, 3), 3);
  EXPECT_EQ(NumberExtensions::LowerClamp(5, 7), 7);

  // The plain remainder operator gives -1 for -1 and 5. ModMod moves the result into the range of
  // the modulus, which makes it usable for wrapping an index backwards.
  EXPECT_EQ(NumberExtensions::ModMod(-1, 5), 4);
  EXPECT_EQ(NumberExtensions::ModMod(7, 5), 2);
  EXPECT_EQ(NumberExtensions::ModMod(-10, 5), 0);
  EXPECT_EQ(NumberExtensions::ModMod(3, -5), -2);  // the sign of m
  EXPECT_DOUBLE_EQ(NumberExtensions::ModMod(-0.5, 2.0), 1.5);
}

}  // namespace
