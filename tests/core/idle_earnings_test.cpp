/*
 * Checks what a world earns while the player is away: completed production cycles between two
 * times, doubled for the share of that time the booster covers. The fixture loads generators, sets
 * the server time by hand and puts a recording view in the window's place. The tests enter at
 * different depths: RunForTime for the amount alone, Process for payment plus the window, and
 * CheckTimeAway for the whole path, which starts from LastTimePlayed and ends at the server time.
 * CheckTimeAway pays only once the server time is marked ready.
 */
#include "core/idle_earnings.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "backend/game_settings.h"
#include "backend/server_time/server_time.h"
#include "tests/core/production_fixture.h"

namespace {

using ProductionTest::GeneratorSpec;
using Scripts::BatterySystem;
using Scripts::IdleEarnings;

// Counts the calls and keeps the first two arguments of the latest one, so a test can tell a
// window that was not offered from one offered with wrong numbers.
struct RecordingView final : Scripts::IdleEarningsView {
  int Shown = 0;
  double Earned = 0;
  double Away = 0;
  void ShowUI(double earned, double away, double) override {
    ++Shown;
    Earned = earned;
    Away = away;
  }
};

class IdleEarningsTest : public ProductionTest::ProductionWorld {
 protected:
  void SetUp() override {
    ProductionWorld::SetUp();
    auto* services = Engine::SceneObject::Create("Clock");
    serverTime = services->AddComponent<Backend::ServerTime>();
    settings = services->AddComponent<Scripts::GameSettings>();
    IdleEarnings::Window = &view;
  }
  void TearDown() override {
    // Window is static and points into the fixture, which gtest destroys after each test, so it
    // has to be cleared before the view goes away.
    IdleEarnings::Window = nullptr;
    ProductionWorld::TearDown();
  }
  // Two automated generators: 10 views per 1 s and 4 views per 3 s; a manual one idle.
  Scripts::Generators& LoadAutomated() {
    Scripts::WorldData record;
    record.Generators = {{0, true, false, 1, 0}, {1, true, false, 1, 0}, {2, false, false, 1, 0}};
    return Load({{"a", 1, 10}, {"b", 3, 4}, {"c", 1, 100}}, record);
  }
  // Sets the flag together with the value, because CheckTimeAway holds the payment back while the
  // server time is not ready.
  void ServerNow(double t) {
    serverTime->EstimatedServerSeconds = t;
    serverTime->ServerSecondsReady = true;
  }

  Backend::ServerTime* serverTime = nullptr;
  Scripts::GameSettings* settings = nullptr;
  RecordingView view;
};

TEST_F(IdleEarningsTest, BoosterShareOfTheTimeAwayTable) {
  struct Case {
    const char* Name;
    double BoostEnd;  // seconds after the start
    double Factor;
  };
  // The factor is 1 plus the covered share of the 7200 s. An end 3600 s in gives 1 + 3600/7200 =
  // 1.5, an end at 10000 s is cut to the whole stay and gives 2, and an end at or before the start
  // gives 1.
  const Case cases[] = {{"covers all", 10000, 2}, {"covers half", 3600, 1.5}, {"ended before", -5, 1}, {"none", 0, 1}};
  const double start = 1000000;
  // 7200 cycles of 10 plus 2400 cycles of 4 make 81600; the idle manual generator adds nothing.
  const double plain = 7200 * 10 + 2400 * 4;  // 2 h away
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    LoadAutomated();
    Scripts::SaveGame::GlobalData->BoostEndTimeDict["main"] = start + c.BoostEnd;
    EXPECT_DOUBLE_EQ(IdleEarnings::RunForTime(start, start + 7200), c.Factor * plain);
    EXPECT_TRUE(BatterySystem::Enabled) << "the switch is back on";
  }
}

TEST_F(IdleEarningsTest, TwoHoursAwayWithABoosterThatEndedAnHourInPaysOneAndAHalfTimes) {
  LoadAutomated();
  const double saved = Now();
  Scripts::SaveGame::ActiveWorldData->LastTimePlayed = saved;
  Scripts::SaveGame::GlobalData->BoostEndTimeDict["main"] = saved + 3600;
  ServerNow(saved + 7200);
  IdleEarnings::CheckTimeAway(nullptr);
  EXPECT_DOUBLE_EQ(Views(), 1.5 * (7200 * 10 + 2400 * 4));
  EXPECT_EQ(view.Shown, 1);
  EXPECT_DOUBLE_EQ(view.Away, 7200);
}

TEST_F(IdleEarningsTest, NothingIsPaidBeforeTheServerTimeArrives) {
  LoadAutomated();
  Scripts::SaveGame::ActiveWorldData->LastTimePlayed = Now() - 3600;
  clock->Advance(100000);  // the device clock says much later
  // The test calls this once, while no server time is known, so the payment asserted at the end
  // has to come out of the later frames.
  IdleEarnings::CheckTimeAway(worlds->ActiveWorld.Get());
  Frames(3);
  EXPECT_EQ(Views(), 0) << "the device clock never pays";
  ServerNow(Scripts::SaveGame::ActiveWorldData->LastTimePlayed + 10);
  Frames(2);
  // Ten seconds hold ten cycles of 1 s but only three full cycles of 3 s: 100 + 12 = 112.
  EXPECT_DOUBLE_EQ(Views(), 10 * 10 + 3 * 4);
}

TEST_F(IdleEarningsTest, StampsThatAreNoTimeAwayPayAndAdvanceNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The first three are unusable as stamps, and 1e300 lies far ahead of the server time. Taken
  // literally, 0.5 would pay for about 2e9 seconds.
  for (double last : {0.0, 0.5, nan, 1e300}) {
    SCOPED_TRACE(last);
    auto& g = LoadAutomated();
    g.ActiveGenerators[0].SaveData->ProductionProgress = 0.25f;
    Scripts::SaveGame::ActiveWorldData->LastTimePlayed = last;
    ServerNow(2e9);
    IdleEarnings::CheckTimeAway(nullptr);
    EXPECT_EQ(Views(), 0);
    EXPECT_FLOAT_EQ(g.ActiveGenerators[0].SaveData->ProductionProgress, 0.25f) << "nothing advanced";
    if (last != 1e300) {
      EXPECT_EQ(Scripts::SaveGame::ActiveWorldData->LastTimePlayed, 2e9) << "counting starts now";
    }
  }
  LoadAutomated();
  EXPECT_EQ(IdleEarnings::RunForTime(500, 400), 0);
  EXPECT_EQ(IdleEarnings::RunForTime(500, 500), 0);
  EXPECT_EQ(IdleEarnings::RunForTime(-1), 0);
}

TEST_F(IdleEarningsTest, ManualGeneratorsEarnOnlyTheRunningCycle) {
  Scripts::WorldData record;
  // The first flag marks automation, the second a cycle under way. The running generator finishes
  // its half-done cycle and pays 7 once; nothing restarts it, so the rest of the day adds nothing.
  record.Generators = {{0, false, false, 1, 0}, {1, false, true, 1, 0.5f}};
  Load({{"idle", 1, 10}, {"running", 2, 7}}, record);
  EXPECT_DOUBLE_EQ(IdleEarnings::RunForTime(0, 86400), 7);
}

TEST_F(IdleEarningsTest, WindowIsOfferedOnlyForLongAndLargeEnoughEarnings) {
  struct Case {
    double Away;
    double RevenuePerSecond;
    bool Shown;
  };
  // Both limits must be passed: 301 s with about 2 earned is shown, 300 s fails on time despite
  // 300 earned, and 3600 s fails on the amount with about 1 earned.
  const Case cases[] = {{301, 2.0 / 301, true}, {300, 1, false}, {3600, 1.0 / 3600, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Away);
    Scripts::WorldData record;
    record.Generators = {{0, true, false, 1, 0}};
    Load({{"a", 1, c.RevenuePerSecond * 1}}, record);
    SetViews(0);
    view.Shown = 0;
    IdleEarnings::Process(1000, 1000 + c.Away);
    EXPECT_EQ(view.Shown > 0, c.Shown);
    EXPECT_GT(Views(), 0) << "paid either way";
  }
}

TEST_F(IdleEarningsTest, PriceAndMultipliers) {
  // The expected prices fit one unit per 100 s, held between 3 and 600: 3600 s gives 36, two days
  // would give 1728 but stop at 600, and 10 s is raised to 3. NaN also lands on the lower bound.
  EXPECT_EQ(IdleEarnings::Price(3600), 36);
  EXPECT_EQ(IdleEarnings::Price(600), 6);
  EXPECT_EQ(IdleEarnings::Price(2 * 86400), 600);
  EXPECT_EQ(IdleEarnings::Price(10), 3);
  EXPECT_EQ(IdleEarnings::Price(std::numeric_limits<double>::quiet_NaN()), 3);
  auto& s = const_cast<Scripts::GameSettingsObject&>(*Scripts::GameSettings::Settings());
  // A multiplier below 1 or NaN reads as 1, so a bad setting cannot shrink or negate the earnings.
  for (float m : {0.5f, 0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()}) {
    s.IdleEarningsCurrencyMultiplier = m;
    s.IdleEarningsAdMultiplier = m;
    EXPECT_EQ(IdleEarnings::CurrencyMultiplier(), 1) << m;
    EXPECT_EQ(IdleEarnings::AdMultiplier(), 1) << m;
  }
  s.IdleEarningsAdMultiplier = 2;
  EXPECT_EQ(IdleEarnings::AdMultiplier(), 2);
}

TEST_F(IdleEarningsTest, SimulationWithoutTheBoosterLeavesTheSwitchAlone) {
  LoadAutomated();
  BatterySystem::SetBoostTime(Now() + 60);
  EXPECT_DOUBLE_EQ(IdleEarnings::SimulateTimeAway(30, false, false, false), 300 + 40);
  EXPECT_TRUE(BatterySystem::Enabled);
  // Unlike RunForTime, the simulation does not split the time: the booster has 60 s left, yet all
  // 3600 s count double, 2 * 40800 = 81600.
  EXPECT_DOUBLE_EQ(IdleEarnings::SimulateTimeAway(3600, true, false, false), 2 * (36000 + 4800))
      << "a booster ending within the time still doubles all of it";
  // Starting from false shows that the simulation puts back the earlier value and does not simply
  // switch the booster on.
  BatterySystem::Enabled = false;
  IdleEarnings::SimulateTimeAway(30, false, false, false);
  EXPECT_FALSE(BatterySystem::Enabled);
  // Forcing automation brings in the manual generator, whose 30 cycles of 100 add 3000.
  EXPECT_DOUBLE_EQ(IdleEarnings::SimulateTimeAway(30, false, false, true), 300 + 40 + 3000) << "forced automation";
}

}  // namespace
