/*
 * Pins the multiplier text over a table of doubles: up to two decimals with trailing zeros dropped
 * below a thousand, and a suffixed form with two fixed decimals for the larger values.
 */
#include <gtest/gtest.h>

#include "toolkit/multiplier_text.h"

namespace {

using Scripts::Orrindale::Orr::FormatMultiplier;

TEST(FormatMultiplier, ShowsTheDigitsAPlayerComparesAcrossScreens) {
  struct Case {
    double Value;
    const char* Expected;
  };
  // A plain cut of the stored double would show 1.13 as 1.12, and rounding would lift 999.999 to
  // 1000; the rows together rule out both.
  for (const Case& c : {Case{1, "1"}, Case{2, "2"}, Case{2.5, "2.5"}, Case{1.13, "1.13"} /* 112.99999999999999 hundredths */, Case{1.5 * 1.5, "2.25"},
                        Case{1.1 * 1.1 * 1.1, "1.33"},            // 1.331: decimals are cut, never rounded up
                        Case{0.3 * 4.3, "1.29"},  // 1.2899999999999998 in a double
                        Case{0.8, "0.8"}, Case{0, "0"}, Case{999.999, "999.99"}, Case{1500, "1.50 K"},
                        Case{2e6, "2.00 M"}})
    EXPECT_EQ(FormatMultiplier(c.Value), c.Expected) << c.Value;
}

}  // namespace
