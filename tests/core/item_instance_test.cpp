// Item instances: rank costs, progress, affordability and multipliers.
#include "tests/core/items_fixture.h"

namespace {

using Scripts::ItemInstance;

class ItemInstanceTest : public CoreTests::ItemsFixture {
 protected:
  // Builds the instance directly, without the inventory, so a test can choose rank and count
  // combinations freely, including ones outside the valid range.
  ItemInstance Vidling(int rank, int count) {
    ItemInstance i;
    i.Definition = config->Managers["vid_a"];
    i.ItemId = "vid_a";
    i.Rank = rank;
    i.ItemCount = count;
    return i;
  }
};

TEST_F(ItemInstanceTest, RankCostsProgressAndPurchasable) {
  // The cost list is indexed by the current rank. Rank 0 needs 0 cards and 10 SC, and a single
  // held card leaves 0 spare.
  ItemInstance fresh = Vidling(0, 1);
  EXPECT_EQ(fresh.Count(), 0);
  ASSERT_TRUE(fresh.GetRankCosts());
  EXPECT_EQ(*fresh.GetRankCosts(), (Scripts::Configs::RankCost{0, 10}));
  EXPECT_EQ(fresh.GetRankProgress(), (std::pair<int32_t, std::optional<int32_t>>{0, std::nullopt}))
      << "a cost of 0 cards gives no needed count";
  // Has to be checked before the first Purchasable call, since that call creates the entry.
  EXPECT_FALSE(economy->Currencies.count("SC"));
  EXPECT_FALSE(fresh.Purchasable()) << "price 10 against no balance";
  EXPECT_EQ(economy->Currencies.count("SC"), 1u) << "reading the balance leaves an entry of 0";
  economy->SetBalance("SC", 10);
  EXPECT_TRUE(fresh.Purchasable()) << "0 cards needed and the price within the balance";

  // Rank 1 needs 2 spare cards and 50 SC. Holding 2 leaves 1 spare, so it fails despite the
  // balance of 1000; holding 3 leaves exactly 2 and passes.
  ItemInstance second = Vidling(1, 2);
  EXPECT_EQ(second.GetRankProgress(), (std::pair<int32_t, std::optional<int32_t>>{1, 2}));
  economy->SetBalance("SC", 1000);
  EXPECT_FALSE(second.Purchasable()) << "one spare card of two";
  second.ItemCount = 3;
  EXPECT_TRUE(second.Purchasable());

  // Rank 3 indexes past the three entries, so neither 99 cards nor the balance can buy another
  // rank.
  ItemInstance top = Vidling(3, 99);
  EXPECT_FALSE(top.GetRankCosts()) << "past the cost list: highest rank";
  EXPECT_FALSE(top.Purchasable());
  EXPECT_EQ(top.GetRankProgress().second, std::nullopt);
  EXPECT_FALSE(Vidling(-1, 1).GetRankCosts()) << "a negative rank is never an index";
}

TEST_F(ItemInstanceTest, MultipliersWalkTheStepsInOrder) {
  ItemInstance i = Vidling(0, 1);
  struct Case {
    int rank;
    double soft, time;
  };
  // The last step at or below the rank applies, and its growth counts from that step's own rank.
  // Rank 3 gives 2 * 1.5^3 = 6.75; rank 14 uses the step at 10 and gives 100 * 2^4 = 1600 for
  // revenue and 0.9^4 for time. Nothing of the first step carries over at rank 10.
  for (const Case& c : {Case{0, 2.0, 1.0}, Case{3, 2.0 * 1.5 * 1.5 * 1.5, 1.0}, Case{10, 100.0, 1.0},
                        Case{14, 100.0 * 16, 0.9 * 0.9 * 0.9 * 0.9}}) {
    EXPECT_DOUBLE_EQ(i.GetSoftMultiplier(c.rank), c.soft) << c.rank;
    EXPECT_DOUBLE_EQ(i.GetTimeMultiplier(c.rank), c.time) << c.rank;
  }
  TestSupport::LogCapture log;
  // The only step starts at rank 1, so rank 0 has none to use and falls back to the neutral 1,
  // with a log line.
  i.Definition.Multipliers = {{1, {5.0, 1.0, 1.0, 1.0}}};
  EXPECT_EQ(i.GetSoftMultiplier(0), 1.0);
  EXPECT_TRUE(log.Contains("Could not find multiplier for manager: vid_a"));
}

TEST_F(ItemInstanceTest, AffectChangeReportsTheMultiplierThatMoved) {
  ItemInstance i = Vidling(0, 1);
  auto atZero = i.GetDefinitionAffectChange();
  EXPECT_EQ(atZero.Before, 1.0);
  EXPECT_EQ(atZero.After, 2.0) << "rank 0 compares 1 with the rank-0 multiplier";
  // Revenue stays at 1 for every rank here, so only time can move. Rank 2 is compared with rank 1:
  // 0.5^1 = 0.5 before and 0.5^2 = 0.25 after.
  i.Definition.Multipliers = {{0, {1.0, 1.0, 1.0, 0.5}}};
  i.Rank = 2;
  auto timeOnly = i.GetDefinitionAffectChange();
  EXPECT_EQ(timeOnly.IconTag, "<sprite name=Hourglass>");
  EXPECT_DOUBLE_EQ(timeOnly.Before, 0.5);
  EXPECT_DOUBLE_EQ(timeOnly.After, 0.25);
}

TEST_F(ItemInstanceTest, CustomDataMaySetOnlyARankInRange) {
  TestSupport::LogCapture log;
  struct Case {
    std::map<std::string, std::string> data;
    int rank;
    const char* logged;
  };
  // Rank is the one field these cases let through. Definition and ItemCount are reported as if
  // they did not exist, so stored data cannot replace the definition or raise the count.
  const Case cases[] = {
      {{{"Rank", "3"}}, 3, nullptr},             // the cost list holds 3 entries: rank 3 is the top
      {{{"Rank", "-1"}}, 0, "Refused custom data Rank -1"},
      {{{"Rank", "4"}}, 0, "Refused custom data Rank 4"},
      {{{"Rank", "x"}}, 0, "Refused custom data Rank \"x\""},
      {{{"Definition", "{}"}}, 0, "Failed to find field Definition in type Scripts.ItemInstance"},
      {{{"ItemCount", "9"}}, 0, "Failed to find field ItemCount"},
  };
  for (const Case& c : cases) {
    ItemInstance i = Vidling(0, 1);
    i.OverrideWithCustomData(c.data);
    EXPECT_EQ(i.Rank, c.rank) << c.data.begin()->first << "=" << c.data.begin()->second;
    EXPECT_EQ(i.ItemCount, 1);
    if (c.logged) {
      EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
    }
  }
}

}  // namespace
