// The purchase date of an item instance, read to the tick: it seeds the
// server-owned bundle, so the game and the server must read it identically.
#include <gtest/gtest.h>

#include "backend/items/purchase_date.h"
#include "toolkit/backend_extensions.h"
#include "toolkit/string_extensions.h"

namespace {

namespace BE = Scripts::Orrindale::BackendExtensions;

// Checks that a purchase date converts to ticks of 100 ns and back without loss, and that it
// shifts an item's seed by a fixed amount. Parsing gives the ticks, their two 32-bit halves are
// XORed, and the result is added to the seed made from player and item. The tests go from known
// values through other spellings and refused texts to a whole item record. A change in any
// expected number would change the seeds of items already bought.
TEST(PurchaseDate, GoldenTicksAndDateHashes) {
  // Worked out independently: ticks from 0001-01-01 UTC, and low ^ high halves.
  struct Case {
    const char* text;
    int64_t ticks;
    uint32_t dateHash;
  };
  const Case cases[] = {
      {"0001-01-01T00:00:00Z", 0, 0},
      {"1969-07-20T20:17:40Z", 621214138600000000, 3022714103u},  // before 1970
      {"1970-01-01T00:00:00Z", 621355968000000000, 4281008117u},
      {"2026-12-26T11:28:54.1234567Z", 639338813341234567, 1687000772u},
      {"2040-02-29T23:59:59.9999999Z", 643497695999999999, 3073545793u},  // after 2038, a leap day
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto ticks = BE::ParsePurchaseDateTicks(c.text);
    ASSERT_TRUE(ticks);
    EXPECT_EQ(*ticks, c.ticks);
    // The same item and player without a date, so the difference between the two seeds is the
    // date's share alone. The sum is unsigned and wraps at 32 bits.
    const uint32_t base = BE::GetStableHashcode(BE::ItemInstanceSeedParts{std::nullopt, "crate"}, "P1");
    EXPECT_EQ(BE::GetStableHashcode(BE::ItemInstanceSeedParts{*ticks, "crate"}, "P1"), base + c.dateHash);
    // What the server stores reads back to the same tick.
    EXPECT_EQ(BE::ParsePurchaseDateTicks(BE::FormatPurchaseDate(c.ticks)), c.ticks);
  }
  EXPECT_EQ(BE::FormatPurchaseDate(639338813341234567), "2026-12-26T11:28:54.1234567Z");
}

TEST(PurchaseDate, OtherSpellingsOfOneMoment) {
  // An offset is taken off to reach UTC: 12:28 at +01:00 and 09:58 at -01:30 are both 11:28. A
  // text without a zone is read as UTC. Digits after the seventh are cut, so .12300009 stays at
  // 1230000 ticks instead of rounding up.
  const int64_t expected = *BE::ParsePurchaseDateTicks("2026-12-26T11:28:54.1230000Z");
  for (const char* text : {"2026-12-26T11:28:54.123Z", "2026-12-26 11:28:54.123Z", "2026-12-26T11:28:54.123",
                           "2026-12-26T12:28:54.123+01:00", "2026-12-26T09:58:54.123-01:30",
                           "2026-12-26T11:28:54.12300009Z"}) {
    EXPECT_EQ(BE::ParsePurchaseDateTicks(text), expected) << text;
  }
}

TEST(PurchaseDate, UnreadableTextsAreRefused) {
  // Among these are a 29 February in a common year, hour 24, a point with no digits after it and a
  // missing seconds part. The offset +00:01 on the first moment of year 1 would land a minute
  // before tick zero.
  for (const char* text : {"", "yesterday", "2026-13-01T00:00:00Z", "2026-02-29T00:00:00Z", "2026-12-26T24:00:00Z",
                           "2026-12-26T11:28:54.Z", "2026-12-26T11:28:54ZZ", "0000-12-31T23:59:59Z",
                           "0001-01-01T00:00:00+00:01", "2026-12-26T11:28"}) {
    EXPECT_FALSE(BE::ParsePurchaseDateTicks(text)) << text;
  }
}

TEST(PurchaseDate, InstanceSeedFromTheRecord) {
  Backend::ItemInstance instance;
  instance.ItemId = "RareCrate";
  instance.ItemInstanceId = "i1";
  const uint32_t noDate = BE::GetStableHashcode(instance, "PLAYER");
  // Without a date the seed is the player's hash plus the item's. Both are cast to unsigned so
  // that the sum wraps instead of overflowing a signed int.
  EXPECT_EQ(noDate, static_cast<uint32_t>(Scripts::Orrindale::StringExtensions::GetStableHashCode("PLAYER")) +
                        static_cast<uint32_t>(Scripts::Orrindale::StringExtensions::GetStableHashCode("RareCrate")));
  instance.PurchaseDate = "1969-07-20T20:17:40Z";
  // The same share as this date has in the table above, so the record and the separate parts give
  // one seed.
  EXPECT_EQ(BE::GetStableHashcode(instance, "PLAYER"), noDate + 3022714103u);
  instance.PurchaseDate = "not a date";
  EXPECT_EQ(BE::GetStableHashcode(instance, "PLAYER"), noDate) << "an unreadable date seeds as none (logged)";
}

}  // namespace
