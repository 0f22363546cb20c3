/*
 * Checks how a slice over a vector bounds, indexes and enumerates, and how enum text and enum
 * value lists behave. The macros register the three enums at namespace scope so that the templates
 * can find their names and values. Failures are observed through a LogCapture, and most messages
 * are compared in full, so a reworded log text breaks a test.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/fields/enum_names.h"
#include "tests/support/test_support.h"
#include "toolkit/enum_extensions.h"
#include "toolkit/slice.h"

namespace SliceEnumTest {

enum class Rarity { Common, Rare, Epic, Legendary };
VH_ENUM_NAMES(Rarity, Common, Rare, Epic, Legendary)

enum class Signed : int { Minus = -1, Zero = 0, Two = 2, One = 1 };
// Declared out of numeric order and with a negative value, so the sorting test can tell sorted
// order from declaration order.
VH_ENUM_NAMES(Signed, Minus, Zero, Two, One)

enum class Flags : unsigned { None = 0, A = 1, B = 2, C = 4 };
VH_ENUM_FLAGS(Flags, None, A, B, C)

namespace {

using namespace Scripts::Orrindale;

TEST(Slice, IndexesFromMinAndAssertsOutsideTheSlice) {
  TestSupport::LogCapture log;
  const std::vector<std::string> list{"e0", "e1", "e2", "e3"};
  // The end is exclusive: the slice covers list[1] and list[2], so its length is 3 - 1 = 2.
  const auto slice = SliceExtensions::Slice(list, 1, 3);
  EXPECT_EQ(slice.Length(), 2);
  EXPECT_EQ(slice[0], "e1");
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_EQ(slice[2], "e3");  // past the slice but inside the list: asserted, then read
  EXPECT_EQ(log.Errors(),
            (std::vector<std::string>{"Tried to index with a value that was greater than the length of the slice: 2"}));
  log.Clear();
  // Index -1 lands on list[1 - 1], which exists, so e0 is still returned after the error.
  EXPECT_EQ(slice[-1], "e0");
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{"Tried to index with a value that was less than zero: -1"}));
  log.Clear();
  EXPECT_EQ(slice[5], "");  // past the list itself: the default, no crash
  EXPECT_EQ(log.Errors().size(), 2u);
}

TEST(Slice, EnumeratingACopyLeavesTheSliceAlone) {
  const std::vector<int> list{0, 1, 2, 3, 4};
  auto slice = SliceExtensions::SliceMin(list, 2);
  auto e = slice.GetEnumerator();
  std::vector<int> read;
  while (e.MoveNext()) read.push_back(e.Current());
  EXPECT_EQ(read, (std::vector<int>{2, 3, 4}));
  EXPECT_FALSE(e.MoveNext());
  // The original has not moved.
  ASSERT_TRUE(slice.MoveNext());
  EXPECT_EQ(slice.Current(), 2);
  slice.Reset();
  // Reset puts the position before the first element, so MoveNext has to run again before Current
  // gives 2.
  EXPECT_EQ(slice.Current(), 0);
  ASSERT_TRUE(slice.MoveNext());
  EXPECT_EQ(slice.Current(), 2);

  std::vector<int> ranged;
  for (int v : SliceExtensions::SliceMax(list, 2)) ranged.push_back(v);
  EXPECT_EQ(ranged, (std::vector<int>{0, 1}));
  EXPECT_EQ(SliceExtensions::Slice(list).ToList(), list);
  EXPECT_EQ(SliceExtensions::Slice(list, 3, 3).ToList(), std::vector<int>{});
  // The count is read when the slice is made.
  std::vector<int> growing{1};
  auto early = SliceExtensions::Slice(growing);
  growing.push_back(2);
  EXPECT_EQ(early.ToList(), (std::vector<int>{1}));
}

TEST(EnumExtensions, ExactNamesNumbersAndFlags) {
  TestSupport::LogCapture log;
  EXPECT_EQ(EnumExtensions::Parse<Rarity>("Epic"), Rarity::Epic);
  EXPECT_EQ(EnumExtensions::Parse<Rarity>("2"), Rarity::Epic);
  // A is 1 and C is 4, giving 5, a combination that has no name of its own.
  EXPECT_EQ(EnumExtensions::Parse<Flags>("A, C"), static_cast<Flags>(5));
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_EQ(EnumExtensions::Parse<Rarity>("epic"), std::nullopt);
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{"Could not parse \"epic\" as a Rarity"}));
}

TEST(EnumValues, SortedAsUnsignedSoNegativesComeLast) {
  // Read as unsigned 32-bit, -1 is 4294967295, so Minus sorts after Two. The constexpr also
  // requires the table to be computable at compile time.
  constexpr auto values = Orr::EnumValues<Signed>();
  EXPECT_EQ(values.size(), 4u);
  EXPECT_EQ(values[0], Signed::Zero);
  EXPECT_EQ(values[1], Signed::One);
  EXPECT_EQ(values[2], Signed::Two);
  EXPECT_EQ(values[3], Signed::Minus);
  constexpr auto rarities = Orr::EnumValues<Rarity>();
  EXPECT_EQ(rarities.back(), Rarity::Legendary);
}

}  // namespace
}  // namespace SliceEnumTest
