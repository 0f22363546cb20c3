/*
 * Checks how owned items change production, how an item gains a rank, which items fit the active
 * world and how gear is described. Each test loads a world, gives the player items through Own and
 * then reads the effect from a generator or from the managers component. Vidlings and businesses
 * multiply revenue and divide time, gear adds up among itself, and the booster and VIP come on
 * top. Ranking up spends cards and secondary currency, so those tests compare the item and the
 * balance before and after.
 */
#include "core/managers.h"

#include <gtest/gtest.h>

#include "tests/core/production_fixture.h"

namespace {

using Scripts::ItemType;
using Scripts::Stat;

// Replaces the costs for common vidlings, so the rank tests here count on two paid ranks with rank
// 2 as the highest.
class ManagersTest : public ProductionTest::ProductionWorld {
 protected:
  void SetUp() override {
    ProductionWorld::SetUp();
    // Common vidlings: rank 0 -> 1 costs 2 cards and 50, rank 1 -> 2 costs 5 cards and 200.
    config->Costs[{"main", ItemType::Manager, Scripts::Rarity::Common}] = {{2, 50}, {5, 200}};
  }
};

// The whole chain for one generator "a" (revenue 10, cycle 4 s): items, booster, VIP.
TEST_F(ManagersTest, ModifierChainWithItemsTable) {
  // Setup receives the fixture, so each row can add its items after the shared state has been
  // cleared and before the generator is read.
  struct Case {
    const char* Name;
    std::function<void(ManagersTest&)> Setup;
    double Money, Time;
  };
  const Case cases[] = {
      {"nothing owned", [](ManagersTest&) {}, 10, 4},
      {"vidling multiplies revenue and divides time",
       [](ManagersTest& t) { t.Own(ItemType::Manager, "v", "a", 3, 2); }, 30, 2},
      {"vidling of another room", [](ManagersTest& t) { t.Own(ItemType::Manager, "v", "b", 3, 2); }, 10, 4},
      {"vidling and business multiply",
       [](ManagersTest& t) {
         // Both kinds multiply: revenue is 10 * 3 * 2 = 60, and time is 4 / (2 * 4) = 0.5.
         t.Own(ItemType::Manager, "v", "a", 3, 2);
         t.Own(ItemType::Business, "b", "global", 2, 4);
       },
       60, 0.5},
      {"two gear of 1.5 give 3, not 2.25",
       [](ManagersTest& t) {
         // Gear for the room and gear for "global" go into one sum, 1.5 + 1.5 = 3, which then
         // multiplies the revenue of 10. A sum below 1 counts as 1, so gear cannot lower revenue.
         t.Own(ItemType::Gear, "hat", "a", 1.5);
         t.Own(ItemType::Gear, "shoes", "global", 1.5);
       },
       30, 4},
      {"gear below 1 in sum is 1", [](ManagersTest& t) { t.Own(ItemType::Gear, "hat", "a", 0.5); }, 10, 4},
      {"gear never changes time", [](ManagersTest& t) { t.Own(ItemType::Gear, "hat", "a", 2, 0.25); }, 20, 4},
      {"\"Global\" is not global in production",
       [](ManagersTest& t) { t.Own(ItemType::Business, "b", "Global", 5, 5); }, 10, 4},
      {"rank grows the multiplier",
       [](ManagersTest& t) { t.Own(ItemType::Manager, "v", "a", 3, 1, 2).Definition.Multipliers = {{0, {2.0, 2.0, 1.0, 1.0}}}; },
       80, 4},
      {"with the booster and VIP",
       [](ManagersTest& t) {
         // The vidling gives 30, then the booster and VIP double it in turn to 120. Time stays at
         // 4 / 2 = 2, since neither of the two touches it.
         t.Own(ItemType::Manager, "v", "a", 3, 2);
         Scripts::BatterySystem::SetBoostTime(ManagersTest::Now() + 100);
         Scripts::VipState::SetForTests(true);
       },
       120, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto& g = Load({{"a", 4, 10}, {"b"}});
    // Items, booster and VIP state would otherwise carry over from the previous row and multiply
    // into this one.
    inventory->PlayerManagerInventory.clear();
    inventory->PlayerBusinessInventory.clear();
    inventory->PlayerGearInventory.clear();
    Scripts::SaveGame::GlobalData->BoostEndTimeDict.clear();
    Scripts::VipState::SetForTests(false);
    c.Setup(*this);
    EXPECT_DOUBLE_EQ(g.ActiveGenerators[0].GetSingleTickRevenue(), c.Money);
    EXPECT_FLOAT_EQ(g.ActiveGenerators[0].GetProductionTime(), static_cast<float>(c.Time));
    // The chain is keyed by the stat, so a price goes through it unaltered even in the rows that
    // raise revenue.
    EXPECT_DOUBLE_EQ(g.ProcessGenerator(Stat::UpgradeCost, "a", 7), 7) << "prices pass unchanged";
    Engine::Scene::DestroyImmediate(root);
  }
}

TEST_F(ManagersTest, LocalRankUpNeedsSpareCardsAndTheSecondaryPrice) {
  Load({{"a"}});
  struct Case {
    const char* Name;
    int Rank, Count;
    double Balance;
    bool Ok;
    const char* Error;
  };
  // One card is the item itself and cannot be spent. Holding 2 leaves 1 spare against a need of 2,
  // while holding 3 is just enough. The last row has plenty of cards and money, so only the end of
  // the cost list can refuse it.
  const Case cases[] = {
      {"cards equal to the need are one short", 0, 2, 100, false, "Too few items. Has 1, Needs 2"},
      {"a balance equal to the price is enough", 0, 3, 50, true, nullptr},
      {"too little secondary currency", 0, 3, 49, false, "Too little SC"},
      {"the last rank of the list", 2, 50, 1e6, false, "Cannot rank up again"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TestSupport::LogCapture log;
    inventory->PlayerManagerInventory.clear();
    // Own returns a reference to the item in the inventory, and RankUpItem changes that item in
    // place, so the checks below read the result through it.
    auto& item = Own(ItemType::Manager, "v", "a", 2, 1, c.Rank, c.Count);
    economy->SetBalance("main_Secondary", c.Balance);
    int fired = 0;
    auto token = managers->ManagerRankedUp += [&](Scripts::ItemInstance&) { ++fired; };
    EXPECT_EQ(managers->RankUpItem(item), c.Ok);
    // The handler refers to the local counter, so it must be removed before the counter goes out
    // of scope at the end of the iteration.
    managers->ManagerRankedUp -= token;
    if (c.Ok) {
      EXPECT_EQ(item.Rank, c.Rank + 1);
      // The amounts 2 and 50 are the cost at rank 0, the rank of the only row that succeeds. The
      // item ends with 3 - 2 = 1 card and a balance of 50 - 50 = 0.
      EXPECT_EQ(item.ItemCount, c.Count - 2);
      EXPECT_EQ(economy->Balance("main_Secondary"), c.Balance - 50);
      EXPECT_EQ(fired, 1);
    } else {
      // A refusal must leave cards, rank and balance as they were, so nothing may be spent before
      // all the conditions hold.
      EXPECT_EQ(item.Rank, c.Rank);
      EXPECT_EQ(item.ItemCount, c.Count);
      EXPECT_EQ(economy->Balance("main_Secondary"), c.Balance);
      EXPECT_EQ(fired, 0);
      EXPECT_TRUE(log.Contains(c.Error));
      EXPECT_TRUE(log.Contains("Could not level up locally!!!!!!!!"));
    }
  }
}

TEST_F(ManagersTest, DefinitionsOfTheWorldAreSortedStablyAndForeignItemsDropped) {
  auto add = [&](const char* id, const char* world, int unlock) {
    Scripts::Configs::ItemDefinition d;
    d.Id = id;
    d.World = world;
    d.UnlockPrestige = unlock;
    d.Multipliers = {{0, {1.0, 1.0, 1.0, 1.0}}};
    config->Managers[id] = d;
  };
  // The ids run alphabetically against the unlock order: a_late comes first by id but last by
  // prestige. b_first and c_first share prestige 0, so their order shows whether the sort is
  // stable.
  add("a_late", "main", 2);
  add("b_first", "main", 0);
  add("c_first", "main", 0);
  add("d_mid", "main", 1);
  add("fest", "festival", 0);
  Load({{"a"}});
  // Items are added before Build because Build is what drops them: fest is defined for another
  // world and unknown has no definition, while d_mid fits and stays.
  Own(ItemType::Manager, "fest", "a", 2);
  Own(ItemType::Manager, "unknown", "a", 2);
  Own(ItemType::Manager, "d_mid", "a", 2);
  Own(ItemType::Gear, "foreign_gear", "a", 2);
  // Capturing starts here so that the expected messages can only come from Build.
  TestSupport::LogCapture log;
  managers->Build(*config, "main", "main");
  std::vector<std::string> order;
  for (const auto& d : managers->AllManagers) order.push_back(d.Id);
  EXPECT_EQ(order, (std::vector<std::string>{"b_first", "c_first", "d_mid", "a_late"}))
      << "equal unlock prestiges keep their order";
  ASSERT_EQ(inventory->PlayerManagerInventory.size(), 1u);
  EXPECT_EQ(inventory->PlayerManagerInventory[0].ItemId, "d_mid");
  EXPECT_EQ(inventory->PlayerGearInventory.size(), 1u) << "gear is only logged";
  EXPECT_TRUE(log.Contains("User has an item that shouldn't be in their inventory: fest"));
  EXPECT_TRUE(log.Contains("Could not find definition for item unknown"));
}

TEST_F(ManagersTest, GearDescriptionUsesItsOwnLinearFormula) {
  Load({{"a"}});
  Scripts::Configs::ItemDefinition hat;
  hat.Id = "hat";
  hat.DisplayName = "Top Hat";
  hat.AffectId = "global";
  // The value is base + growth * rank, with the full rank even in a later step. Without a rank it
  // is taken as 1: 1.5 + 0.25 = 1.75. Rank 6 uses the step at 5: 3 + 0.5 * 6 = 6, not 3 + 0.5 * 1.
  hat.Multipliers = {{0, {1.5, 0.25, 1.0, 1.0}}, {5, {3.0, 0.5, 1.0, 1.0}}};
  EXPECT_EQ(managers->GetGearDescription(hat, std::nullopt), "Top Hat boosts All Games by 1.75");
  EXPECT_EQ(managers->GetGearDescription(hat, 6), "Top Hat boosts All Games by 6");
  // Rank 3 is still in the first step: 1.5 + 0.25 * 3 = 2.25. The power formula of the item
  // instances would give a far smaller number.
  EXPECT_DOUBLE_EQ(Scripts::Managers::GetSoftMultiplier(hat, 3), 2.25);
}

}  // namespace
