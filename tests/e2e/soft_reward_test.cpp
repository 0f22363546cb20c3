// A crate's "SOFT" reward is seconds of the rooms' production, without the
// booster and without taps, with the settings' floor beneath it.
#include <gtest/gtest.h>

#include <cmath>

#include "backend/game_settings.h"
#include "core/economy.h"
#include "core/gacha.h"
#include "core/generators.h"
#include "core/idle_earnings.h"
#include "tests/e2e/game_harness.h"

namespace {

// Compares the balance change from a granted "SOFT" reward with a simulated hour of production.
// The test fixes the first room's automation and level, simulates the hour, then grants rewards
// above and below the floor and measures each by the balance before and after.
double SoftBalance() { return Scripts::Economy::Instance()->Currencies[Scripts::Economy::ActiveWorldCurrency()]; }

TEST(SoftReward, SecondsOfProductionAreWhatTheRoomsWouldEarnAboveTheFloor) {
  TestSupport::TempDir data;
  E2E::GameSession session(data.Path());
  ASSERT_TRUE(session.ReachMainWorld());
  auto& slot = Scripts::Generators::Instance()->ActiveGenerators.at(0);
  slot.SaveData->Automated = true;
  slot.SaveData->Level = 40;
  const double floor = Scripts::GameSettings::SettingsOrDefaults().MinGachaSoftCurrency * 0.75;
  const double seconds = 3600;
  // Simulated after the room is set up and before any grant, so both figures rest on the same
  // level and automation.
  const double produced = Scripts::IdleEarnings::SimulateTimeAway(seconds, false, true, false);
  ASSERT_GT(produced, floor) << "the fixture must earn more than the floor in an hour";

  auto* gacha = Scripts::Gacha::Instance();
  ASSERT_NE(gacha, nullptr);
  auto grant = [&](double s) {
    const double before = SoftBalance();
    std::vector<Backend::ItemInstance> none;
    gacha->LocalGrantItemInstancesToPlayer(none, {{"SOFT", s}}, "test", Scripts::PurchaseDisplayFlags{true, false, true, false},
                                           false, {});
    // Must run before the balance is read, so that a reward still queued is counted.
    gacha->DepositQueuedSprays();
    return SoftBalance() - before;  // no frame ran: nothing else was produced
  };
  // The tolerance is relative: 1,000,000 produced may differ by 1.
  EXPECT_NEAR(grant(seconds), produced, 1e-6 * produced);
  EXPECT_NEAR(grant(1), floor, 1e-9) << "a second of production is below the floor";
}

}  // namespace
