// The milestone seed is a contract with the server: one draw per player,
// world, run, room and milestone, whatever the clock says.
#include <gtest/gtest.h>

#include "core/items/milestone_seed.h"
#include "toolkit/string_extensions.h"

namespace {

using Scripts::MilestoneSeed;

TEST(MilestoneSeed, IsTheStableHashOfItsFiveParts) {
  // Pinned: a change on either side breaks the agreement with the other.
  EXPECT_EQ(MilestoneSeed("5F3A9C2B1D0E4F67", "main", 3, 1, 25), 250987774u);
  EXPECT_EQ(MilestoneSeed("5F3A9C2B1D0E4F67", "main", 3, 1, 25),
            static_cast<uint32_t>(
                Scripts::Orrindale::StringExtensions::GetStableHashCode("5F3A9C2B1D0E4F67|main|3|1|25")));
}

TEST(MilestoneSeed, EveryPartMovesTheSeed) {
  const uint32_t base = MilestoneSeed("p", "main", 0, 1, 25);
  EXPECT_EQ(MilestoneSeed("p", "main", 0, 1, 25), base) << "no clock in it";
  EXPECT_NE(MilestoneSeed("q", "main", 0, 1, 25), base) << "player";
  EXPECT_NE(MilestoneSeed("p", "winter_warmup", 0, 1, 25), base) << "world";
  EXPECT_NE(MilestoneSeed("p", "main", 1, 1, 25), base) << "run";
  EXPECT_NE(MilestoneSeed("p", "main", 0, 2, 25), base) << "room";
  EXPECT_NE(MilestoneSeed("p", "main", 0, 1, 50), base) << "two milestones of one purchase";
  EXPECT_NE(MilestoneSeed("p", "main", 0, 12, 5), MilestoneSeed("p", "main", 0, 1, 25)) << "parts are separated";
}

}  // namespace
