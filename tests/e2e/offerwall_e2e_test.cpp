// Offerwall credits in the booted game: the network credits the backend
// before the device hears, so the claim is granted once, with no pop-up.
#include <filesystem>

#include <gtest/gtest.h>

#include "backend/save_game.h"
#include "core/economy.h"
#include "engine/core/sqlite_db.h"
#include "game/game_app.h"
#include "services/ads/ads_stand_in.h"
#include "tests/e2e/game_harness.h"

namespace {

// Sums the HA rows in the backend's own database, found by walking the data folder, so the test
// compares what the server holds and not what the device displays. The test takes this sum before
// and after the network reports credits and compares the two. A missing or unopenable database
// gives -1, which the test refuses as a starting point.
int64_t ServerHard(const std::filesystem::path& data) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
    if (entry.path().filename() != "backend.sqlite") continue;
    Engine::Sql::Database db;
    if (!db.Open(entry.path().string())) return -1;
    // SUM over no rows is null; COALESCE turns it into 0, so an empty balance is not mistaken for
    // a failure.
    auto q = db.Prepare("SELECT COALESCE(SUM(amount), 0) FROM inventory_currencies WHERE currency = 'HA'");
    return q.Step() ? q.Int(0) : -1;
  }
  return -1;
}

TEST(OfferwallE2E, CreditsTheNetworkGivesAreClaimedOnceWithoutAPopUp) {
  TestSupport::TempDir data;
  E2E::GameSession session(data.Path());
  ASSERT_TRUE(session.ReachMainWorld());
  Orrindale::Ads::AdsStandIn* network = Orrindale::Ads::CurrentStandIn();
  ASSERT_NE(network, nullptr);
  const int64_t before = ServerHard(data.Path());
  ASSERT_GE(before, 0);

  network->SetTotalCredits(30);
  ASSERT_TRUE(session.StepUntil(
      [] { return Scripts::SaveGame::GlobalData && Scripts::SaveGame::GlobalData->TotalOfferwallCredits == 30; }, 3000))
      << "the claim was granted";
  // The extra frames give a second grant time to land: from 100 the sum must be 130, not 160.
  session.Frames(60);
  EXPECT_EQ(ServerHard(data.Path()), before + 30) << "the server granted the credits, once";
  EXPECT_TRUE(Vidhouse::GameApp::LastPopUpCause().empty()) << Vidhouse::GameApp::LastPopUpCause();
}

}  // namespace
