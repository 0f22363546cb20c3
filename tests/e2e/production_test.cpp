// Production end to end: the game against a local backend whose clock the
// test moves, so "two hours later" is two hours of the server's time.
#include <atomic>
#include <chrono>
#include <cmath>

#include <gtest/gtest.h>

#include "backend/save_game.h"
#include "core/battery_system.h"
#include "core/economy.h"
#include "core/generators.h"
#include "core/inventory.h"
#include "core/managers.h"
#include "core/vip_state.h"
#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "screens/idle_earnings_window.h"
#include "screens/overlays/alerts_canvas.h"
#include "screens/overlays/loading_screen.h"
#include "backend/ads/orr_ads.h"
#include "backend/config/config.h"
#include "server/core/player_store.h"
#include "server/local_server.h"
#include "services/ads/ads_stand_in.h"
#include "tests/e2e/game_harness.h"
#include "toolkit/orr_time.h"

namespace {

using Scripts::Generators;
using Scripts::UI::IdleEarningsWindow;

// Gives each test its own server, config copy and temporary folders, so nothing is carried from
// one test to the next. The game sessions are made by the tests themselves; closing one and
// opening another on the same data folder is how a test leaves the game and comes back.
class ProductionE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    Server::ServerSettings settings;
    settings.DatabasePath = (serverDir.Path() / "backend.sqlite").string();
    settings.ContentFolder = E2E::ContentDir().string();
    settings.ConfigFolder = (config.Path() / "config").string();
    settings.WorkerThreads = 4;
    // The test moves the server's clock by hours; sign-in codes stay good for a day.
    settings.AuthCodeLifetimeSeconds = 86400;
    settings.SessionLifetimeSeconds = 7 * 86400;
    // The lambda holds its own reference to the offset, so the clock stays valid for as long as
    // the server keeps the function. The value is atomic because the test changes it while the
    // server may be reading the time.
    auto offset = offsetMs;
    settings.NowMs = [offset] { return E2E::SharedClockMs() + offset->load(); };
    ASSERT_TRUE(server.Start(settings));
    // Known only after the start, and needed before any session is made from these options.
    options.BackendUrl = server.BaseUrl();
  }
  void TearDown() override { server.Stop(); }

  // Moves the clock forward from where it stands, so calls add up: four calls with 7200 put the
  // server eight hours ahead.
  void AdvanceServerClock(double seconds) { *offsetMs += static_cast<int64_t>(seconds * 1000); }
  static Scripts::Economy& Ledger() { return *Scripts::Economy::Instance(); }
  static double Views() { return Ledger().Balance(Scripts::Economy::ActiveWorldCurrency()); }
  // Waits until the save has finished, so that a session closed right afterwards leaves its final
  // state behind for the next one.
  static void Save(E2E::GameSession& session) {
    Scripts::SaveGame::Instance()->SaveToTitleData(true);
    ASSERT_TRUE(session.StepUntil([] { return !Scripts::SaveGame::Instance()->IsSaving; }, 600));
  }
  std::string PlayerId() { return E2E::FirstPlayerId(server); }
  // A currency without a row reads as 0, the same as an empty balance.
  int64_t ServerBalance(const std::string& code) {
    int64_t amount = 0;
    const std::string player = PlayerId();
    server.RunInTransaction([&](Engine::Sql::Database& db) {
      auto q = db.Prepare("SELECT amount FROM inventory_currencies WHERE player_id = ?1 AND currency = ?2");
      q.Bind(1, player).Bind(2, code);
      if (q.Step()) amount = q.Int(0);
      return true;
    });
    return amount;
  }
  // Writes the server's side only; a running game keeps its old figure until it fetches again.
  void SetServerBalance(const std::string& code, int64_t amount) {
    const std::string player = PlayerId();
    ASSERT_TRUE(server.RunInTransaction([&](Engine::Sql::Database& db) {
      auto q = db.Prepare(
          "INSERT INTO inventory_currencies (player_id, currency, amount) VALUES (?1, ?2, ?3) "
          "ON CONFLICT (player_id, currency) DO UPDATE SET amount = excluded.amount");
      return q.Bind(1, player).Bind(2, code).Bind(3, amount).Run();
    }));
  }
  // Stops (or restarts) the first room, so only the choices move the views.
  static void Produce(bool on) { Generators::Instance()->ActiveGenerators.at(0).SaveData->Automated = on; }
  // Views the first room (automated, level 10) makes in `away` seconds, without bonuses.
  static double PlainSum(double away, double revenuePerCycle, double cycle) {
    // Only whole cycles pay. With 2 views per cycle of 7 seconds, 7200 seconds hold 1028 full
    // cycles and give 2056 views; the 4 seconds left over give nothing.
    return revenuePerCycle * std::floor(away / cycle);
  }

  // Declared before the server, like the folders, so they are all destroyed after it.
  std::shared_ptr<std::atomic<int64_t>> offsetMs = std::make_shared<std::atomic<int64_t>>(0);
  E2E::ConfigCopy config;
  TestSupport::TempDir serverDir;
  TestSupport::TempDir data;
  TestSupport::TempDir pictures;
  Server::LocalServer server;
  Vidhouse::GameOptions options;
};

// Four absences of the same player follow one another, each two hours long and each ended by a
// different choice or by a plain save. Every block ends with a save, since the next absence is
// counted from there.
TEST_F(ProductionE2E, TimeAwayPaysOnceWithTheBoostersShareAndTheChoicesAddTheirBonus) {
  double revenue = 0, cycle = 0;
  {  // First visit: one automated room, a booster for an hour, then close the game.
    E2E::GameSession session(data.Path(), options);
    ASSERT_TRUE(session.ReachMainWorld());
    auto& slot = Generators::Instance()->ActiveGenerators.at(0);
    slot.SaveData->Automated = true;
    slot.SaveData->Level = 10;
    slot.SaveData->ProductionProgress = 0;
    Scripts::SaveGame::GlobalData->TutorialFinishedAllRequired = true;
    // Covers only the first of the two hours away, so the payout has a boosted and an unboosted
    // part.
    Scripts::BatterySystem::SetBoostTime(Scripts::Orrindale::OrrTime::GetTime() + 3600);
    Scripts::BatterySystem::Enabled = false;  // measure the plain figures
    // Read after level 10 is set and with the booster off, so both figures are the plain base that
    // PlainSum expects. The booster goes back on before the save.
    revenue = slot.GetSingleTickRevenue();
    cycle = slot.GetProductionTime();
    Scripts::BatterySystem::Enabled = true;
    Save(session);
  }
  // Set while no game is running, so the next session loads it. 100 tickets cover one price of 72
  // and not two.
  SetServerBalance("SC", 100);

  double paid = 0;
  AdvanceServerClock(7200);
  {  // Two hours later: paid at the load, the window offers more.
    auto withPicture = options;
    withPicture.ScreenshotPath = pictures.Path() / "welcome_back.png";
    E2E::GameSession session(data.Path(), withPicture);
    TestSupport::LogCapture log;
    ASSERT_TRUE(session.ReachMainWorld());
    const double last = Scripts::SaveGame::ActiveWorldData->LastTimePlayed;
    IdleEarningsWindow* window = IdleEarningsWindow::Instance.Get();
    ASSERT_TRUE(window && window->IsOpen) << "the welcome-back window is shown";
    const double away = window->TimeAway();
    EXPECT_NEAR(away, 7200, 30);
    const double boostEnd = Scripts::SaveGame::GlobalData->BoostEndTimeDict["main"];
    // The boosted part of the absence pays double, which adds its share once more: 3600 of 7200
    // seconds gives 1 + 0.5 = 1.5. The min keeps a booster that outlasts the absence from counting
    // beyond it.
    const double factor = 1 + std::min(away, boostEnd - last) / away;
    EXPECT_NEAR(factor, 1.5, 0.01) << "the booster ended an hour in";
    paid = window->Earned();
    EXPECT_NEAR(paid, factor * PlainSum(away, revenue, cycle), 1e-6 * paid);
    EXPECT_TRUE(log.Contains("While away you earned"));
    // 7200 seconds are 24 steps of 5 minutes, and 24 x 3 = 72.
    EXPECT_EQ(window->Price(), 72) << "3 tickets per 5 minutes away";
    // The loading screen fades and the window opens, for the picture.
    session.StepUntil([] {
      auto* loading = Scripts::UI::LoadingScreen::Instance();
      return !loading || !loading->IsShowing();
    }, 600);
    session.Frames(30);
    Save(session);
  }
  ASSERT_TRUE(std::filesystem::exists(pictures.Path() / "welcome_back.png"));
  // Kept in the build folder for a look.
  std::filesystem::copy_file(pictures.Path() / "welcome_back.png",
                             std::filesystem::path(VIDHOUSE_TEST_BUILD_DIR) / "welcome_back.png",
                             std::filesystem::copy_options::overwrite_existing);

  AdvanceServerClock(7200);
  {  // The ad choice doubles what was paid.
    E2E::GameSession session(data.Path(), options);
    ASSERT_TRUE(session.ReachMainWorld());
    IdleEarningsWindow* window = IdleEarningsWindow::Instance.Get();
    ASSERT_TRUE(window && window->IsOpen);
    // Must come before the balance is noted, or the room's own income would be mixed into the
    // bonus. It is switched on again before the save so the next absence earns something.
    Produce(false);
    const double before = Views();
    const double earned = window->Earned();
    ASSERT_TRUE(session.StepUntil([] { return Orrindale::OrrAds::Instance()->IsReady(); }, 60));
    window->AdChoice();
    window->SpendChoice();  // a second tap on another button changes nothing
    EXPECT_TRUE(Orrindale::Ads::CurrentStandIn()->Showing()) << "the countdown window plays";
    // The window closes only after the ad has run its course, so the balance is compared after
    // that.
    ASSERT_TRUE(session.StepUntil([&] { return !window->IsOpen; }, 600));
    EXPECT_NEAR(Views() - before, earned, 1e-9 * earned) << "x2 in all: the bonus is the amount again";
    EXPECT_EQ(ServerBalance("SC"), 100) << "the ad choice spends nothing";
    Produce(true);
    Save(session);
  }

  AdvanceServerClock(7200);
  {  // The spend choice: the server takes the price, then the bonus is paid.
    E2E::GameSession session(data.Path(), options);
    ASSERT_TRUE(session.ReachMainWorld());
    IdleEarningsWindow* window = IdleEarningsWindow::Instance.Get();
    ASSERT_TRUE(window && window->IsOpen);
    Produce(false);
    const double before = Views();
    const double earned = window->Earned();
    const double price = window->Price();
    EXPECT_NEAR(price, 72, 1);
    window->SpendChoice();
    window->SpendChoice();
    // The views do not rise until the server has answered, so this waits for the payment itself
    // and not for the window.
    ASSERT_TRUE(session.StepUntil([&] { return Views() > before; }, 600));
    // Leaves time for a second payment to show up, should the repeated tap have caused one.
    session.Frames(10);
    EXPECT_NEAR(Views() - before, earned, 1e-9 * earned);
    // The server prices the absence it saw (from the last save to this
    // login), which can end a moment after the device's: a step more at most.
    const int64_t taken = 100 - ServerBalance("SC");
    EXPECT_GE(taken, price) << "debited once by the server";
    EXPECT_LE(taken, price + 1);
    EXPECT_EQ(Ledger().Balance("SC"), ServerBalance("SC")) << "the device follows what the server took";
    Produce(true);
    Save(session);
  }

  AdvanceServerClock(7200);
  {  // Continue adds nothing, however often it is tapped.
    E2E::GameSession session(data.Path(), options);
    ASSERT_TRUE(session.ReachMainWorld());
    IdleEarningsWindow* window = IdleEarningsWindow::Instance.Get();
    ASSERT_TRUE(window && window->IsOpen);
    Produce(false);
    const double before = Views();
    window->ContinueChoice();
    // The choice is already made, so the ad button must neither start an ad nor pay.
    window->AdChoice();
    window->ContinueChoice();
    ASSERT_TRUE(session.StepUntil([&] { return !window->IsOpen; }, 300));
    // Compared without a tolerance of its own, since the room is stopped and nothing else may move
    // the views.
    EXPECT_DOUBLE_EQ(Views(), before);
    EXPECT_FALSE(Orrindale::Ads::CurrentStandIn()->Showing());
  }
}

TEST_F(ProductionE2E, TenAutomatedRoomsProduceTheClosedFormVipOffAndOn) {
  for (bool vip : {false, true}) {
    SCOPED_TRACE(vip ? "vip" : "no vip");
    // A new data folder for each pass, so the second does not load the rooms and views saved by
    // the first.
    TestSupport::TempDir folder;
    E2E::GameSession session(folder.Path(), options);
    ASSERT_TRUE(session.ReachMainWorld());
    if (vip) {
      const std::string player = PlayerId();
      // VIP is granted in the server's read-only player data and then fetched by the refresh, so
      // the game learns of it the way it would from a real subscription record.
      ASSERT_TRUE(server.RunInTransaction([&](Engine::Sql::Database& db) {
        return Server::PlayerStore::Update(db, player, Server::PlayerStore::DataKind::ReadOnly,
                                           {{Scripts::VipState::ReadOnlyDataKey, std::string("true")}}, 0);
      }));
      Scripts::VipState::Refresh();
      ASSERT_TRUE(session.StepUntil([] { return Scripts::VipState::HasVIPSubscription(); }, 300));
    }
    auto& generators = Generators::Instance()->ActiveGenerators;
    ASSERT_EQ(generators.size(), 10u);
    std::vector<double> revenue, cycle;
    for (auto& slot : generators) {
      // Raises rooms at level 0 to 1 so that all ten produce; rooms already higher keep their
      // level.
      slot.SaveData->Level = std::max(slot.SaveData->Level, 1u);
      slot.SaveData->Automated = true;
      slot.SaveData->ProductionProgress = 0;
      // Measured after the level and the VIP state are in place, because the expected sum is built
      // from these figures.
      revenue.push_back(slot.GetSingleTickRevenue());
      cycle.push_back(slot.GetProductionTime());
    }
    const double start = Views();
    const int frames = 3000;  // 50 s of 1/60 s: no room is near a whole cycle count
    session.Frames(frames);
    double expected = 0;
    // Each room pays for its finished cycles only: in 50 seconds a cycle of 4 seconds ends 12
    // times, and the half cycle left over is not counted.
    for (size_t i = 0; i < revenue.size(); ++i) expected += std::floor(frames / 60.0 / cycle[i]) * revenue[i];
    EXPECT_NEAR(Views() - start, expected, 1e-9 * expected);
    // Without this, an expected sum of zero would let the comparison above pass with no production
    // at all.
    EXPECT_GT(expected, 0);
    // The VIP state is static and would otherwise carry over into later tests.
    Scripts::VipState::SetForTests(false);
  }
}

// Covers both outcomes of a rank-up that the device applies first and the server judges
// afterwards: accepted, the refetch shows the same rank; refused, the reload brings back what the
// server holds.
TEST_F(ProductionE2E, RankUpReachesTheServerAndARefusalRestoresTheServersState) {
  E2E::GameSession session(data.Path(), options);
  ASSERT_TRUE(session.ReachMainWorld());
  const std::string player = PlayerId();
  // Four cards of Ava and 10 tickets on the server, then a fresh fetch.
  ASSERT_TRUE(server.RunInTransaction([&](Engine::Sql::Database& db) {
    auto q = db.Prepare(
        "INSERT INTO inventory_items (instance_id, player_id, item_id, item_class, remaining_uses, custom_data, "
        "catalog_version) VALUES ('ava-stack', ?1, 'vid_ava', 'Manager', 4, '{\"Rank\":\"0\"}', 'main')");
    return q.Bind(1, player).Run();
  }));
  SetServerBalance("SC", 10);
  auto* inventory = Scripts::Inventory::Instance();
  inventory->FetchInventory();
  ASSERT_TRUE(session.StepUntil([&] { return inventory->GetItem("vid_ava") != nullptr; }, 600));
  // Built after the cards have arrived, so the managers are set up with the new item in the
  // inventory.
  Scripts::Managers::Instance()->Build(*Scripts::Configs::Config::Instance(), "main", "main");

  Scripts::ItemInstance* ava = inventory->GetItem("vid_ava");
  ASSERT_TRUE(Scripts::Managers::Instance()->RankUpItem(*ava));
  // No frame has run since the call, so this is the device's own change, made before any reply.
  EXPECT_EQ(ava->Rank, 1);
  session.Frames(60);
  inventory->FetchInventory();
  session.Frames(60);
  // Looked up again and not reused, since the refetch may have replaced the item.
  ava = inventory->GetItem("vid_ava");
  ASSERT_NE(ava, nullptr);
  EXPECT_EQ(ava->Rank, 1) << "the refetch shows the server's rank";
  EXPECT_EQ(ava->ItemCount, 2) << "two cards taken";
  EXPECT_EQ(ServerBalance("SC"), 5) << "and the price";

  // The server takes its tickets back behind the device's back: the device's
  // next rank-up goes ahead locally, the server refuses, the game reloads.
  ASSERT_TRUE(server.RunInTransaction([&](Engine::Sql::Database& db) {
    auto q = db.Prepare("UPDATE inventory_items SET remaining_uses = 10 WHERE instance_id = 'ava-stack'");
    return q.Run();
  }));
  SetServerBalance("SC", 0);
  // The device gets the same 10 cards as the server but 50 tickets against the server's 0, so its
  // own check passes and only the tickets give the server a reason to refuse.
  ava->ItemCount = 10;
  Ledger().SetBalance("SC", 50);
  ASSERT_TRUE(Scripts::Managers::Instance()->RankUpItem(*ava));
  EXPECT_EQ(ava->Rank, 2);
  ASSERT_TRUE(session.RestartFromServerIssuePopUp()) << "the refusal shows the server-issue pop-up; Restart reloads";
  ava = Scripts::Inventory::Instance()->GetItem("vid_ava");
  ASSERT_NE(ava, nullptr);
  EXPECT_EQ(ava->Rank, 1) << "the reload brought back the server's rank";
  // All 10 cards are still there: the refused rank-up took none on the server.
  EXPECT_EQ(ava->ItemCount, 10);
  EXPECT_EQ(Ledger().Balance("SC"), 0) << "and its balance";
}

}  // namespace

namespace {

TEST_F(ProductionE2E, APauseStampPaysOnceHoweverManyResumesFollow) {
  E2E::GameSession session(data.Path(), options);
  ASSERT_TRUE(session.ReachMainWorld());
  auto& slot = Generators::Instance()->ActiveGenerators.at(0);
  slot.SaveData->Automated = true;
  session.Frames(5);
  // Started after the load, so only earnings paid on a resume are counted.
  TestSupport::LogCapture log;
  Engine::Application::Pause(true);
  AdvanceServerClock(3600);
  // Noted while the game is paused, so the difference after the resume is the payment plus the few
  // frames spent waiting for it.
  const double before = Views();
  Engine::Application::Pause(false);
  ASSERT_TRUE(session.StepUntil([&] { return log.Contains("While away you earned"); }, 600));
  const double paid = Views() - before;
  EXPECT_GT(paid, 1000) << "an hour of the first room";
  Engine::Application::Pause(false);  // a second resume signal with no pause before it
  session.Frames(120);
  EXPECT_EQ(log.Count("While away you earned"), 1u);
  // The 120 frames are about 2 seconds against a paid hour, far below the 1% allowed, whereas a
  // second payment would double the amount.
  EXPECT_LT(Views() - before, paid + 0.01 * paid) << "only the frames' own production since";
}

}  // namespace
