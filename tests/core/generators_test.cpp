/*
 * Pins down the arithmetic of idle production: how frame time turns into whole paid cycles, how
 * boosters, VIP and milestones scale the pay, and what buying levels costs. The fixture tests
 * build slots from short specs through Load, then often edit the save records directly, so the
 * code under test has to read those records live. Pay and prices meet in one balance, which Views
 * reads and SetViews overwrites. The buy amount, booster end and VIP flag are global state outside
 * the slots, so tests that vary them set them before asking. The last test needs no world and
 * checks configuration rows alone.
 */
#include <cmath>
#include <iomanip>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "backend/config/production_config_checks.h"
#include "toolkit/orr_time.h"
#include "tests/core/production_fixture.h"

namespace {

using ProductionTest::GeneratorSpec;
using Scripts::BatterySystem;
using Scripts::Generators;
using Scripts::GeneratorSlot;
using Scripts::Stat;
using Scripts::VipState;

class GeneratorsTest : public ProductionTest::ProductionWorld {};

TEST_F(GeneratorsTest, NewRecordStartsSlotZeroAtLevelOneAndTheRestLocked) {
  auto& g = Load({{"a"}, {"b"}, {"c"}});
  ASSERT_EQ(g.ActiveGenerators.size(), 3u);
  EXPECT_EQ(g.ActiveGenerators[0].SaveData->Level, 1u);
  EXPECT_EQ(g.ActiveGenerators[1].SaveData->Level, 0u);
  EXPECT_EQ(g.ActiveGenerators[2].SaveData->Level, 0u);
  EXPECT_EQ(Scripts::SaveGame::ActiveWorldData->Generators.size(), 3u);
}

// Rooms open one after the other; an open room is never "unlockable" again.
TEST_F(GeneratorsTest, ARoomUnlocksOnlyOnceEveryRoomBeforeItIsOpen) {
  auto& g = Load({{"a"}, {"b"}, {"c"}});
  EXPECT_FALSE(g.CanUnlockInOrder(g.ActiveGenerators[0])) << "open";
  EXPECT_TRUE(g.CanUnlockInOrder(g.ActiveGenerators[1]));
  EXPECT_FALSE(g.CanUnlockInOrder(g.ActiveGenerators[2])) << "b is still locked";
  g.ActiveGenerators[1].SaveData->Level = 1;
  EXPECT_FALSE(g.CanUnlockInOrder(g.ActiveGenerators[1]));
  EXPECT_TRUE(g.CanUnlockInOrder(g.ActiveGenerators[2]));
}

TEST_F(GeneratorsTest, SlotWithoutDefinitionIsLoggedAndLeftOut) {
  TestSupport::LogCapture log;
  auto& g = Load({{"a"}, {"b"}});
  g.Definitions.erase("b");
  // Build runs again with b's definition gone; the count of 1 shows that it replaces the earlier
  // list instead of adding to it.
  g.Build(rows, config->GeneratorSlots, "main", *Scripts::SaveGame::ActiveWorldData);
  EXPECT_EQ(g.ActiveGenerators.size(), 1u);
  EXPECT_TRUE(log.Contains("Generator definition for b could not be found."));
}

TEST_F(GeneratorsTest, ManualPaysOneCyclePerClickAutomatedPaysWholeCyclesAndKeepsTheRest) {
  auto& g = Load({{"a", 2.0f, 10}});
  GeneratorSlot& slot = g.ActiveGenerators[0];
  g.UpdateGenerators(100);
  EXPECT_EQ(Views(), 0) << "an idle manual generator earns nothing";
  slot.Click();
  g.UpdateGenerators(100);
  EXPECT_DOUBLE_EQ(Views(), 10) << "one click, one cycle, however long the frame";
  g.UpdateGenerators(100);
  EXPECT_DOUBLE_EQ(Views(), 10);

  slot.SaveData->Automated = true;
  slot.SaveData->ProductionProgress = 0;
  // 5 s over a 2 s cycle pays 2 cycles, 10 + 20 = 30, and keeps 1 s. The remainder is stored in
  // seconds, not as a fraction of a cycle, so 1 s more completes the third cycle.
  g.UpdateGenerators(5.0f);  // 2.5 cycles
  EXPECT_DOUBLE_EQ(Views(), 30);
  EXPECT_FLOAT_EQ(slot.SaveData->ProductionProgress, 1.0f);
  g.UpdateGenerators(1.0f);
  EXPECT_DOUBLE_EQ(Views(), 40);
}

TEST_F(GeneratorsTest, EarningsBelowAThousandthAreNotDepositedAndFireNothing) {
  auto& g = Load({{"a", 1.0f, 0.0005}});
  g.ActiveGenerators[0].SaveData->Automated = true;
  int fired = 0;
  g.GeneratorEarnedMoney += [&](std::pair<GeneratorSlot*, double>) { ++fired; };
  g.UpdateGenerators(1.0f);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(Views(), 0);
}

// The whole chain over one automated generator: revenue 10 per 1 s cycle.
TEST_F(GeneratorsTest, ModifierChainTable) {
  struct Case {
    const char* Name;
    double BoostEnd;  // relative to now; NaN stored as is
    bool Enabled;
    bool Vip;
    double Money, Time, Cost;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"plain", -1, true, false, 10, 1, 7},
      {"booster on", 60, true, false, 20, 1, 7},
      {"booster ended", -60, true, false, 10, 1, 7},
      {"booster switched off", 60, false, false, 10, 1, 7},
      {"vip", -1, true, true, 20, 1, 7},
      {"booster and vip", 60, true, true, 40, 1, 7},
      {"nan booster end never doubles", nan, true, false, 10, 1, 7},
  };
  auto& g = Load({{"a"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Booster and VIP state are global, so every row sets all three again; otherwise one row's
    // bonus would leak into the next.
    Scripts::SaveGame::GlobalData->BoostEndTimeDict["main"] = std::isnan(c.BoostEnd) ? nan : Now() + c.BoostEnd;
    BatterySystem::Enabled = c.Enabled;
    VipState::SetForTests(c.Vip);
    // Only Money takes the bonuses, each a factor of 2, so both together give 10 x 2 x 2 = 40.
    // Time and cost go through the same call unchanged.
    EXPECT_DOUBLE_EQ(g.ProcessGenerator(Stat::Money, "a", 10), c.Money);
    EXPECT_DOUBLE_EQ(g.ProcessGenerator(Stat::Time, "a", 1), c.Time);
    EXPECT_DOUBLE_EQ(g.ProcessGenerator(Stat::UpgradeCost, "a", 7), c.Cost);
  }
}

TEST_F(GeneratorsTest, BoosterStillDoublesAtTheExactEndTime) {
  Load({{"a"}});
  const double now = Scripts::Orrindale::OrrTime::GetTime();
  // The end time equals the clock reading, the one instant where the two checks disagree: IsAlive
  // excludes it, ModifyGenerators still includes it. The clock must stand still between these
  // calls.
  BatterySystem::SetBoostTime(now);
  EXPECT_FALSE(BatterySystem::IsAlive());
  EXPECT_DOUBLE_EQ(BatterySystem::ModifyGenerators(Stat::Money, "a", 3), 6);
  BatterySystem::SetBoostTime(now - 1);
  // Adding to the stored end instead would give a result 1 s short.
  BatterySystem::ExtendBoost();
  EXPECT_DOUBLE_EQ(BatterySystem::BoostEndTime(), now + BatterySystem::AdBoostSeconds)
      << "an ended booster is extended from now";
}

TEST_F(GeneratorsTest, MilestoneLookups) {
  // The two entries at 25 test duplicates, and the count takes in both, hence 3. From level 25 up
  // no next milestone is reported although 2000000 is in the list, yet that one applies and counts
  // once it is reached.
  auto& g = Load({{"a", 1, 1, 1.1, 10, 0, {{10, 2}, {25, 4}, {25, 9}, {2000000, 100}}}});
  GeneratorSlot& s = g.ActiveGenerators[0];
  struct Case {
    uint32_t Level;
    uint32_t Current;
    double Mult;
    std::optional<uint32_t> Next;
    int Count;
  };
  const Case cases[] = {
      {1, 0, 1, 10, 0}, {9, 0, 1, 10, 0}, {10, 10, 2, 25, 1}, {24, 10, 2, 25, 1},
      {25, 25, 4, std::nullopt, 3}, {1999999, 25, 4, std::nullopt, 3}, {2000000, 2000000, 100, std::nullopt, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Level);
    s.SaveData->Level = c.Level;
    EXPECT_EQ(s.GetMilestone().first, c.Current);
    EXPECT_DOUBLE_EQ(s.GetMilestone().second, c.Mult) << "among equal levels the first counts";
    auto next = s.GetNextMilestone();
    EXPECT_EQ(next ? std::optional<uint32_t>(next->first) : std::nullopt, c.Next);
    EXPECT_EQ(s.GetMilestoneCount(), c.Count);
  }
  s.SaveData->Level = 10;
  EXPECT_EQ(s.GetPreviousMilestone(), (Scripts::Milestone{0, 1.0}));
  s.SaveData->Level = 3;
  EXPECT_EQ(s.GetPreviousMilestone(), (Scripts::Milestone{0, 1.0})) << "below the first milestone";
}

TEST_F(GeneratorsTest, LockedSlotPricesItsUnlockAndOneLevelIsTheCeilingOfTheRawPrice) {
  // After time and revenue, a spec gives coefficient, multiplier and addend. The level bought at
  // level L costs multiplier x coefficient^L + addend, here 3.3 x 1.15^L + 0.25.
  auto& g = Load({{"a", 1, 1, 1.15, 3.3, 0.25}, {"b"}});
  EXPECT_DOUBLE_EQ(g.ActiveGenerators[1].GetLevelPurchaseData().Price, 5);
  EXPECT_EQ(g.ActiveGenerators[1].GetLevelPurchaseData().Levels, 1u);
  GeneratorSlot& s = g.ActiveGenerators[0];
  s.SaveData->Level = 7;
  const auto one = s.GetLevelPurchaseData(1);
  EXPECT_EQ(one.Levels, 1u);
  EXPECT_DOUBLE_EQ(one.Price, std::ceil(3.3 * std::pow(1.15, 7) + 0.25));
  // Rounding comes once, after the raw prices are added: about 9.03 + 10.34 + 11.86 = 31.23 gives
  // 32, while rounding each level first would give 10 + 11 + 12 = 33.
  const auto three = s.GetLevelPurchaseData(3);
  EXPECT_DOUBLE_EQ(three.Price, std::ceil((3.3 * std::pow(1.15, 7) + 0.25) + (3.3 * std::pow(1.15, 8) + 0.25) +
                                          (3.3 * std::pow(1.15, 9) + 0.25)));
}

// Buying to the next milestone, against a level-by-level count.
TEST_F(GeneratorsTest, BuyToMilestoneNeverExceedsTheBalanceAndStopsAtTheMilestone) {
  auto& g = Load({{"a", 1, 1, 1.07, 4, 1, {{25, 2}, {50, 3}}}});
  GeneratorSlot& s = g.ActiveGenerators[0];
  // -1 stands for buying up to the next milestone, as far as the balance reaches.
  Generators::SetLevelPurchaseAmount(-1);
  // Counts levels the slow way. The k > 0 test lets the first level in at any balance, since it is
  // offered even when it cannot be paid; after that, a total that reaches the balance is refused.
  auto bruteForce = [&](double balance) {
    double total = 0;
    uint32_t levels = 0;
    for (uint32_t k = 0; s.SaveData->Level + levels < 25; ++k) {
      const double cost = 4 * std::pow(1.07, s.SaveData->Level + k) + 1;
      if (k > 0 && std::ceil(total + cost) >= balance) break;
      total += cost;
      ++levels;
    }
    return Scripts::LevelPurchaseData{std::ceil(total), levels};
  };
  for (uint32_t level : {1u, 10u, 24u}) {
    s.SaveData->Level = level;
    for (double balance : {0.0, 3.0, 10.0, 50.0, 123.0, 400.0, 1e6}) {
      SCOPED_TRACE(testing::Message() << "level " << level << " balance " << balance);
      SetViews(balance);
      const auto got = s.GetLevelPurchaseData();
      const auto want = bruteForce(balance);
      EXPECT_EQ(got.Levels, want.Levels);
      // A tolerance of 1 covers a total that lies close to a whole number, where a tiny rounding
      // difference moves the ceiling by one.
      EXPECT_NEAR(got.Price, want.Price, 1.0);
      if (got.Levels > 1) {
        EXPECT_LT(got.Price, balance) << "a total never reaches the balance";
      }
      EXPECT_LE(level + got.Levels, 25u) << "never past the next milestone";
    }
  }
  s.SaveData->Level = 1;
  SetViews(1e12);
  EXPECT_EQ(s.GetLevelPurchaseData().Levels, 24u) << "exactly at the next milestone";
}

// Buying to the next milestone adds the levels one at a time, each at its own
// price, exactly as a player adding them up would; the price and the count
// must be the same to the last view, at every balance boundary, for any
// Coefficient (1 included) and while the cache follows balance and level.
TEST_F(GeneratorsTest, BuyToMilestoneMatchesTheLevelByLevelSumAtEveryBoundary) {
  struct Rule {
    double Coefficient, Mult, Add;
  };
  // A coefficient of 1.0 makes every level cost the same; the geometric sum formula would divide
  // by Coefficient - 1 = 0, so these rows need another way to the total.
  const Rule rules[] = {{1.07, 4, 1}, {1.15, 3.3, 0.25}, {2, 1, 0}, {1.13, 1.6e9, 7}, {1.0, 5, 0}, {1.0, 0.7, 0.3}};
  for (const Rule& rule : rules) {
    auto& g = Load({{"a", 1, 1, rule.Coefficient, rule.Mult, rule.Add, {{200, 2}}}});
    GeneratorSlot& s = g.ActiveGenerators[0];
    Generators::SetLevelPurchaseAmount(-1);
    for (uint32_t level : {1u, 37u, 150u, 199u}) {
      s.SaveData->Level = level;
      // The Part's count, level by level: totals[k] is the price of levels
      // level .. level + k.
      std::vector<double> totals;
      double total = 0;
      for (uint32_t k = 0; level + k < 200; ++k) {
        total += rule.Mult * std::pow(rule.Coefficient, level + k) + rule.Add;
        totals.push_back(total);
      }
      // Starts at 1 level and adds another while the rounded total stays strictly below the
      // balance. totals[levels] is the price of levels + 1 levels, hence the index one lower in
      // the result.
      auto reference = [&](double balance) {
        uint32_t levels = 1;
        while (levels < totals.size() && std::ceil(totals[levels]) < balance) ++levels;
        return Scripts::LevelPurchaseData{std::ceil(totals[levels - 1]), levels};
      };
      std::vector<double> balances = {0, 1, 1e300};
      for (double t : totals) {
        const double edge = std::ceil(t);
        // The step happens exactly at the rounded total: at edge the extra level is refused, at
        // the next double above it is allowed. Testing both neighbours catches a comparison that
        // is off by the smallest possible amount.
        balances.insert(balances.end(), {edge, std::nextafter(edge, 0.0), std::nextafter(edge, 1e308), edge + 1});
      }
      for (double balance : balances) {
        SetViews(balance);
        const auto want = reference(balance);
        const auto got = s.GetLevelPurchaseData();
        ASSERT_EQ(got.Levels, want.Levels) << "coefficient " << rule.Coefficient << " level " << level
                                           << " balance " << std::setprecision(17) << balance;
        ASSERT_EQ(got.Price, want.Price) << "coefficient " << rule.Coefficient << " level " << level
                                         << " balance " << std::setprecision(17) << balance;
      }
    }
  }
}

TEST_F(GeneratorsTest, BuyToMilestoneWithACoefficientOfOneCanBuy) {
  auto& g = Load({{"a", 1, 1, 1.0, 10, 0, {{25, 2}}}});
  GeneratorSlot& s = g.ActiveGenerators[0];
  Generators::SetLevelPurchaseAmount(-1);
  SetViews(55);
  const auto data = s.GetLevelPurchaseData();
  EXPECT_EQ(data.Levels, 5u) << "10 a level; 60 would reach the balance";
  EXPECT_EQ(data.Price, 50);
  // PurchaseLevels without an argument uses the stored amount, here -1, so it buys the same 5
  // levels: 55 - 50 leaves 5, and level 1 becomes 6.
  s.PurchaseLevels();
  EXPECT_EQ(s.SaveData->Level, 6u);
  EXPECT_EQ(Views(), 5);
}

TEST_F(GeneratorsTest, ATotalEqualToTheBalanceStopsBeforeThatLevel) {
  auto& g = Load({{"a", 1, 1, 2, 1, 0, {{10, 2}}}});
  GeneratorSlot& s = g.ActiveGenerators[0];
  s.SaveData->Level = 1;  // levels cost 2, 4, 8, ...
  Generators::SetLevelPurchaseAmount(-1);
  SetViews(6);
  EXPECT_EQ(s.GetLevelPurchaseData().Levels, 1u) << "2 + 4 = 6 equals the balance";
  SetViews(6.5);
  EXPECT_EQ(s.GetLevelPurchaseData().Levels, 2u);
  EXPECT_DOUBLE_EQ(s.GetLevelPurchaseData().Price, 6);
  SetViews(0);
  EXPECT_EQ(s.GetLevelPurchaseData().Levels, 1u) << "the first level is always offered";
  s.PurchaseLevels();
  EXPECT_EQ(s.SaveData->Level, 1u) << "and its purchase then fails";
}

TEST_F(GeneratorsTest, PastTheLastMilestoneAHugeBalanceIsStillBounded) {
  auto& g = Load({{"a", 1, 1, 1.07, 4, 1, {{25, 2}}}});
  GeneratorSlot& s = g.ActiveGenerators[0];
  // 30 lies past the only milestone, so nothing but the balance limits the purchase. At 7 percent
  // growth, 1e300 is reached after roughly ten thousand levels, and the search has to stop there
  // with a finite price.
  s.SaveData->Level = 30;
  Generators::SetLevelPurchaseAmount(-1);
  SetViews(1e300);
  const auto data = s.GetLevelPurchaseData();
  EXPECT_GT(data.Levels, 1000u);
  EXPECT_TRUE(std::isfinite(data.Price));
  EXPECT_LT(data.Price, 1e300);
  s.PurchaseLevels();
  EXPECT_EQ(s.SaveData->Level, 30 + data.Levels);
  EXPECT_GE(Views(), 0);
}

TEST_F(GeneratorsTest, PurchaseWithdrawsAndFiresOrChangesNothing) {
  auto& g = Load({{"a", 1, 1, 1.5, 10, 0}});
  GeneratorSlot& s = g.ActiveGenerators[0];
  uint32_t fired = 0;
  g.PurchasedGenerator += [&](GeneratorSlot&, uint32_t levels) { fired += levels; };
  SetViews(14);
  s.PurchaseLevels(1);  // costs 15
  EXPECT_EQ(s.SaveData->Level, 1u);
  EXPECT_EQ(Views(), 14);
  EXPECT_EQ(fired, 0u);
  SetViews(20);
  s.PurchaseLevels(1);
  EXPECT_EQ(s.SaveData->Level, 2u);
  EXPECT_EQ(Views(), 5);
  EXPECT_EQ(fired, 1u);
}

TEST_F(GeneratorsTest, SavedBuyAmountOtherThanOneOrMinusOneReadsAsOne) {
  Load({{"a"}});
  for (int saved : {std::numeric_limits<int>::max(), 0, -5, 2, 1}) {
    Scripts::SaveGame::GlobalData->BuyAmountPreference = saved;
    EXPECT_EQ(Generators::LevelPurchaseAmount(), 1) << saved;
    // The toggle works from the cleaned reading, not the saved number: a saved 0 reads as 1 and so
    // turns into -1.
    Generators::TogglePurchaseAmount();
    EXPECT_EQ(Scripts::SaveGame::GlobalData->BuyAmountPreference, -1) << "what the player saw as x1 becomes max";
  }
  Scripts::SaveGame::GlobalData->BuyAmountPreference = -1;
  EXPECT_EQ(Generators::LevelPurchaseAmount(), -1);
  Generators::TogglePurchaseAmount();
  EXPECT_EQ(Scripts::SaveGame::GlobalData->BuyAmountPreference, 1);
}

TEST_F(GeneratorsTest, CorruptSavedStateIsMendedAndNeverReachesTheLedger) {
  Scripts::WorldData record;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  record.Generators = {{0, true, false, 1, nan}, {1, true, false, 4000000000u, -3}, {2, true, false, 1, 0}};
  auto& g = Load({{"a"}, {"b"}, {"c", 1, 1, 1.5}}, record);
  EXPECT_EQ(g.ActiveGenerators[0].SaveData->ProductionProgress, 0) << "NaN progress is reset at load";
  EXPECT_EQ(g.ActiveGenerators[1].SaveData->ProductionProgress, 0) << "negative progress too";
  // Set after loading, so the mending at load cannot help here and the check inside the update has
  // to.
  g.ActiveGenerators[2].SaveData->ProductionProgress = std::numeric_limits<float>::infinity();
  g.UpdateGenerators(0.5f);
  EXPECT_EQ(g.ActiveGenerators[2].SaveData->ProductionProgress, 0.5f) << "reset every frame before the frame's time";
  // The frame time itself can be bad as well; the check is that no NaN reaches the balance, where
  // it would stay for good.
  g.UpdateGenerators(std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(std::isfinite(Views()));

  // A level of 4e9 prices at infinity: the purchase is refused and nothing moves.
  SetViews(1e308);
  GeneratorSlot& huge = g.ActiveGenerators[1];
  const auto data = huge.GetLevelPurchaseData(1);
  EXPECT_FALSE(std::isfinite(data.Price));
  huge.PurchaseLevels(1);
  EXPECT_EQ(huge.SaveData->Level, 4000000000u);
  EXPECT_EQ(Views(), 1e308);
}

TEST_F(GeneratorsTest, SimulationChangesNothingAndCountsRunningManualCyclesOnce) {
  auto& g = Load({{"a", 2, 10}, {"b", 1, 3}});
  GeneratorSlot& manual = g.ActiveGenerators[0];
  GeneratorSlot& locked = g.ActiveGenerators[1];
  // The third argument counts the slot as automated: 100 s over a 2 s cycle is 50 cycles of 10, or
  // 500. The fourth drops the single running cycle of a clicked manual slot, so the result falls
  // from 10 to 0.
  EXPECT_EQ(g.SimulateMoneyEarned(100, manual, false, false), 0) << "idle manual";
  manual.Click();
  EXPECT_DOUBLE_EQ(g.SimulateMoneyEarned(100, manual, false, false), 10);
  EXPECT_EQ(g.SimulateMoneyEarned(100, manual, false, true), 0);
  EXPECT_DOUBLE_EQ(g.SimulateMoneyEarned(100, manual, true, false), 500);
  // The running click survives the simulations, so a preview does not use up the player's cycle.
  EXPECT_TRUE(manual.SaveData->Clicked);
  EXPECT_EQ(locked.SaveData->Level, 0u);
  EXPECT_EQ(g.SimulateMoneyEarned(10, locked, true, false), 0) << "a locked slot earns RevenueBase * 0";
}

// Ten automated generators over N fixed frames equal the closed form
// sum floor(N dt / t) * rev, without and with the VIP bonus.
TEST_F(GeneratorsTest, HeadlessProductionMatchesTheClosedForm) {
  std::vector<GeneratorSpec> specs;
  const float times[] = {0.5f, 1, 1.5f, 2, 3, 4.25f, 6, 8, 12.5f, 30};
  for (int i = 0; i < 10; ++i) specs.push_back({"g" + std::to_string(i), times[i], 1.25 * (i + 1)});
  const float dt = 1.0f / 64;  // binary-exact, so the float progress adds without rounding
  const int frames = 64 * 90;
  for (bool vip : {false, true}) {
    SCOPED_TRACE(vip ? "vip" : "no vip");
    Scripts::WorldData record;
    for (int i = 0; i < 10; ++i) record.Generators.push_back({i, true, false, static_cast<unsigned>(i + 2), 0});
    auto& g = Load(specs, record);
    VipState::SetForTests(vip);
    for (int f = 0; f < frames; ++f) g.UpdateGenerators(dt);
    // For example slot 5: a 4.25 s cycle fits 21 times into 90 s, pays 1.25 x 6 = 7.5 a level and
    // stands at level 7, so it adds 21 x 7.5 x 7 = 1102.5.
    double expected = 0;
    for (int i = 0; i < 10; ++i)
      expected += std::floor(frames * static_cast<double>(dt) / times[i]) * specs[i].RevenueBase * (i + 2);
    if (vip) expected *= 2;
    EXPECT_NEAR(Views(), expected, 1e-9 * expected);
    // The first world must go before the second pass loads its own, or both would exist at once.
    Engine::Scene::DestroyImmediate(root);
  }
}

TEST(ProductionConfigChecks, BadGeneratorRowsAreLeftOutAndBadTimeMultipliersReset) {
  TestSupport::LogCapture log;
  Scripts::Configs::ConfigTables t;
  const float nanf = std::numeric_limits<float>::quiet_NaN();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto row = [](const char* id, float time, double coefficient) {
    Scripts::Configs::GeneratorStatConfig r;
    r.World = "main";
    r.Id = id;
    r.ProductionTime = time;
    r.Coefficient = coefficient;
    return r;
  };
  // One good row and six bad ones. NaN is false in every ordered comparison, so a test written as
  // time <= 0 would let it through; the rule must be phrased as not above 0.
  t.GeneratorSlots = {row("ok", 1, 1.07),   row("zero", 0, 1.07),  row("negative", -1, 1.07), row("nan", nanf, 1.07),
                      row("flat", 1, 1.0),  row("shrinking", 1, 0.9), row("nancoef", 1, nan)};
  Scripts::Configs::ItemDefinition vidling;
  vidling.Id = "v";
  vidling.Multipliers = {{0, {1.1, 1.01, 0, 1}}, {10, {2, 1, 1.2, 1}}};
  t.Managers["v"] = vidling;
  Scripts::Configs::ItemDefinition gear;
  gear.Id = "hat";
  // 0.5 is above 0 and still reset, because gear may not carry a time multiplier other than 1.
  gear.Multipliers = {{0, {1.5, 1, 0.5, 1}}};
  t.Gear["hat"] = gear;

  // Six rows are dropped and two time multipliers reset, the 0 in v and the 0.5 in hat, which
  // makes 8.
  EXPECT_EQ(Scripts::Configs::CheckProductionTables(t), 8);
  ASSERT_EQ(t.GeneratorSlots.size(), 1u);
  EXPECT_EQ(t.GeneratorSlots[0].Id, "ok");
  EXPECT_EQ(std::get<2>(t.Managers["v"].Multipliers[0].second), 1) << "a time multiplier of 0 is refused";
  EXPECT_EQ(std::get<2>(t.Managers["v"].Multipliers[1].second), 1.2) << "good tiers stay";
  EXPECT_EQ(std::get<2>(t.Gear["hat"].Multipliers[0].second), 1);
  EXPECT_TRUE(log.Contains("NO TIME MULTS IN GEAR PLZ"));
  EXPECT_TRUE(log.Contains("GeneratorSlots row main/zero: ProductionTime must be a number above 0"));
  EXPECT_TRUE(log.Contains("GeneratorSlots row main/flat: Coefficient must be a number above 1"));
}

}  // namespace
