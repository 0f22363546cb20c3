// Time warps consumed through the call layer against the real local backend.
#include "core/timewarps.h"

#include <gtest/gtest.h>

#include "backend/backend_client.h"
#include "backend/call_layer/backend_wrappers.h"
#include "server/local_server.h"
#include "tests/core/production_fixture.h"
#include "toolkit/orr_time.h"

namespace {

using Scripts::Timewarps;

// Joins the production world to a running local server. A time warp is consumed on the server and
// paid out on the device, so the tests compare the server's rows with the device's inventory and
// views.
class TimewarpsTest : public ProductionTest::ProductionWorld {
 protected:
  void SetUp() override {
    ProductionWorld::SetUp();
    Server::ServerSettings settings;
    settings.DatabasePath = (dir.Path() / "backend.sqlite").string();
    settings.ConfigFolder = std::string(VIDHOUSE_TEST_SOURCE_DIR) + "/content/config";
    settings.WorkerThreads = 2;
    // The server has to be running before its base URL is handed to the client.
    ASSERT_TRUE(server.Start(settings));
    Backend::BackendClient::SetBaseUrl(server.BaseUrl());
    Backend::BackendClient::SetTitleId("VIDHOUSE");
    Backend::BackendClient::SetTimeoutSeconds(5);
    Backend::BackendClient::ClearSession();
    auto* services = Engine::SceneObject::Create("Backend");
    services->AddComponent<Backend::BackendWrappers>();
    timewarps = services->AddComponent<Timewarps>();
    // The answer arrives in a later frame and fills in player. There is no error callback, so a
    // failed login shows up as player still being empty when RunUntil gives up.
    Backend::BackendClient::LoginWithCustomID(
        "timewarp-player", true, {}, [&](const Backend::LoginResult& r) { player = r.PlayerId; }, nullptr);
    ASSERT_TRUE(RunUntil([&] { return !player.empty(); }));
    Timewarps::TimeWarp hour;
    hour.Item.ItemId = "Timewarp1h";
    hour.Item.ItemClass = "timewarp";
    hour.TimewarpTime = 3600;
    // The only warp the device knows, worth 3600 seconds. Any other item id counts as unknown.
    timewarps->TimewarpItems = {hour};
    // One automated generator: 10 views per 2 s cycle.
    Scripts::WorldData record;
    // Slot 0 is automated and slot 1 is not. If the manual room were paid too, its 1000 per second
    // would add 3600000 to each warp, far too much to miss.
    record.Generators = {{0, true, false, 1, 0}, {1, false, false, 1, 0}};
    Load({{"a", 2, 10}, {"manual", 1, 1000}}, record);
  }
  void TearDown() override {
    Backend::BackendClient::ClearSession();
    ProductionWorld::TearDown();
    // The server stops last, once the session is cleared and the world is torn down, so it
    // outlasts its client.
    server.Stop();
  }
  // The condition is checked before each frame, so one that already holds costs no frame, and once
  // more after the last, so a result from the final frame still counts.
  bool RunUntil(const std::function<bool()>& done, int frames = 200) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
  // A time warp instance owned on the server and listed in the device's raw inventory.
  void OwnTimewarp(const std::string& instanceId, const std::string& itemId = "Timewarp1h") {
    // A warp needs both halves under the same instance id: the server's row, so that the consume
    // can succeed, and the device's entry below, so that ProcessTimewarps finds it. The row
    // belongs to player, so the login must be done first.
    ASSERT_TRUE(server.RunInTransaction([&](Engine::Sql::Database& db) {
      auto q = db.Prepare(
          "INSERT INTO inventory_items (instance_id, player_id, item_id, item_class, remaining_uses) "
          "VALUES (?1, ?2, ?3, 'timewarp', 1)");
      return q.Bind(1, instanceId).Bind(2, player).Bind(3, itemId).Run();
    }));
    Backend::ItemInstance entry;
    entry.ItemInstanceId = instanceId;
    entry.ItemId = itemId;
    entry.ItemClass = "timewarp";
    entry.RemainingUses = 1;
    inventory->PlayerInventory.push_back(entry);
  }
  int ServerTimewarps() {
    int count = 0;
    server.RunInTransaction([&](Engine::Sql::Database& db) {
      auto q = db.Prepare("SELECT COUNT(*) FROM inventory_items WHERE player_id = ?1 AND item_class = 'timewarp'");
      q.Bind(1, player);
      if (q.Step()) count = static_cast<int>(q.Int(0));
      return true;
    });
    return count;
  }

  TestSupport::TempDir dir;
  Server::LocalServer server;
  Timewarps* timewarps = nullptr;
  std::string player;
};

TEST_F(TimewarpsTest, EachTimeWarpPaysOnceWhenItsConsumeIsConfirmed) {
  OwnTimewarp("tw-1");
  OwnTimewarp("tw-2");
  std::vector<double> paid;
  timewarps->ProcessTimewarps([&](double amount) { paid.push_back(amount); });
  timewarps->ProcessTimewarps([&](double amount) { paid.push_back(amount); });  // overlapping: sends nothing more
  EXPECT_EQ(Views(), 0) << "nothing before the backend confirms";
  ASSERT_TRUE(RunUntil([&] { return paid.size() == 2; }));
  // Extra frames after the second payment, so that a third one from the overlapping call would
  // have time to show.
  Frames(10);
  EXPECT_EQ(paid, (std::vector<double>{18000, 18000})) << "1800 cycles of 10; the idle manual room earns nothing";
  EXPECT_DOUBLE_EQ(Views(), 36000);
  EXPECT_EQ(ServerTimewarps(), 0);
  EXPECT_TRUE(inventory->PlayerInventory.empty());
  // The warp pays for the cycles without running them.
  EXPECT_EQ(generators->ActiveGenerators[0].SaveData->ProductionProgress, 0) << "the generators do not advance";

  timewarps->ProcessTimewarps([&](double amount) { paid.push_back(amount); });
  Frames(10);
  EXPECT_EQ(paid.size(), 2u) << "nothing left to consume";
}

TEST_F(TimewarpsTest, ABoosterDoublesTheWholeWarpAndUnknownWarpsStay) {
  TestSupport::LogCapture log;
  // The boost lasts only 10 of the 3600 seconds, yet the whole warp is doubled: 2 * 18000 = 36000.
  // Doubling just the boosted part would add 5 cycles of 10 and give 18050.
  Scripts::BatterySystem::SetBoostTime(Scripts::Orrindale::OrrTime::GetTime() + 10);
  OwnTimewarp("tw-boost");
  OwnTimewarp("tw-odd", "TimewarpForever");
  std::vector<double> paid;
  timewarps->ProcessTimewarps([&](double amount) { paid.push_back(amount); });
  ASSERT_TRUE(RunUntil([&] { return paid.size() == 1; }));
  EXPECT_EQ(paid[0], 36000);
  EXPECT_TRUE(log.Contains("Unknown time warp TimewarpForever; it is not consumed"));
  EXPECT_EQ(ServerTimewarps(), 1) << "the unknown one is still owned";
  // The known warp has left the device's inventory, and the unknown one stays there as it does on
  // the server.
  ASSERT_EQ(inventory->PlayerInventory.size(), 1u);
}

}  // namespace
