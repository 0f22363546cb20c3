// Items end to end: the server holds two unopened bundles, a time warp and a
// card stack; a cold start opens the bundles one at a time after start-up,
// the server confirms each, and a refetch shows the same inventory on both sides.
#include <gtest/gtest.h>

#include "backend/call_layer/backend_wrappers.h"
#include "backend/items/purchase_date.h"
#include "backend/login/backend_login.h"
#include "core/game.h"
#include "core/inventory.h"
#include "engine/core/log.h"
#include "tests/e2e/game_harness.h"

namespace {

using Json = nlohmann::json;

// Each test gets its own local server and compares two views of one account: what the server
// holds, read by calling its functions directly, and what the running game holds. Those direct
// calls carry the ticket of a game login, so a test must reach the main world and copy the session
// ticket before it can grant or read anything. Log lines are counted to show how often the game
// opened and confirmed bundles, which equal card counts alone would not prove.
class ItemsEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(E2E::StartServerWithTestGrants(server, serverDir.Path()));
    options.BackendUrl = server.BaseUrl();
  }
  // Runs after the test body has returned, so the game sessions local to a test are destroyed
  // before their server stops.
  void TearDown() override { server.Stop(); }

  // Reads ticket at the moment of the call, so assigning a new one after another login moves later
  // calls to that session.
  Json Function(const std::string& name, Json args) { return E2E::CallFunction(server.BaseUrl(), ticket, name, std::move(args)); }
  // Card id -> count as the server holds them.
  std::map<std::string, int64_t> ServerCards() { return E2E::ServerCards(server.BaseUrl(), ticket); }
  static std::map<std::string, int64_t> DeviceCards() { return E2E::DeviceCards(); }

  // Declared before server and therefore destroyed after it, so the directories outlive the server
  // that was started on serverDir.
  TestSupport::TempDir serverDir, data;
  Server::LocalServer server;
  Vidhouse::GameOptions options;
  std::string player, ticket;
};

TEST_F(ItemsEndToEndTest, PendingBundlesAreOpenedOnceAndBothSidesAgree) {
  {
    // This session's scope ends before the grants, so they land while no game is running and the
    // second session, on the same data directory, meets them at start-up.
    E2E::GameSession session(data.Path(), options);
    ASSERT_TRUE(session.ReachMainWorld());
    player = Backend::BackendClient::CurrentSession().PlayerId;
    ticket = Backend::BackendClient::CurrentSession().SessionTicket;
  }
  ASSERT_FALSE(ticket.empty());
  std::vector<std::string> bundleIds;
  // Each reply carries the id of the new instance; the order is kept, so bundleIds[0] is the
  // RareCrate that is opened again at the end.
  for (const char* crate : {"RareCrate", "EpicCrate"})
    bundleIds.push_back(Function("TestGive", Json{{"ItemId", crate}})["Payload"]["ItemInstanceId"]);
  Function("TestGive", Json{{"ItemId", "Timewarp1h"}});
  Function("TestGive", Json{{"ItemId", "vid_ava"}, {"Count", 3}});

  // Capturing begins after the first session has ended, so the counts below cover the second start
  // alone.
  TestSupport::LogCapture log;
  E2E::GameSession session(data.Path(), options);
  ASSERT_TRUE(session.ReachMainWorld());
  ticket = Backend::BackendClient::CurrentSession().SessionTicket;  // this start's session
  ASSERT_TRUE(session.StepUntil([] { return Scripts::Game::Instance()->FinishedEverything; }));
  ASSERT_TRUE(session.StepUntil([&] { return log.Contains("Finished processing inventory items"); }, 3000));
  EXPECT_TRUE(log.Contains("Had unprocessed bundles, processing now"));
  EXPECT_EQ(log.Count("Finished validating items"), 2u) << "each bundle confirmed by the server";
  EXPECT_FALSE(log.Contains("Client Server mismatch"));
  EXPECT_EQ(log.Count("ProcessItems_Azure"), 2u) << "one call per bundle";

  // The device's local grant equals what the server now holds, before and after a refetch.
  const auto serverCards = ServerCards();
  EXPECT_EQ(DeviceCards(), serverCards);
  int64_t total = 0;
  for (const auto& [id, count] : serverCards) total += count;
  // The granted stack is 3 cards, so a total of exactly 3 fails: at least one more card has to
  // come from elsewhere.
  EXPECT_GT(total, 3) << "the stack and what the openings drew";
  auto* inventory = Scripts::Inventory::Instance();
  inventory->FetchInventory();
  ASSERT_TRUE(session.StepUntil([&] { return inventory->InventoryReady; }));
  EXPECT_EQ(DeviceCards(), serverCards);
  int warps = 0, bundles = 0;
  for (const auto& item : inventory->PlayerInventory) {
    warps += item.ItemClass == "timewarp";
    bundles += item.ItemClass == "Bundle";
  }
  EXPECT_EQ(warps, 0) << "an owned time warp is consumed once the game has loaded";
  EXPECT_EQ(bundles, 0) << "both bundles were opened on the server";

  // A repeated opening returns the stored grant and the counts rise once.
  Backend::ItemInstance first;
  first.ItemId = "RareCrate";
  first.ItemInstanceId = bundleIds[0];
  const Json repeat = Function("ProcessItems", Json{{"ItemInstanceIds", {bundleIds[0]}}, {"Seed", 0}});
  EXPECT_TRUE(repeat.value("Success", false)) << "the stored reply answers before any check of the instance";
  EXPECT_EQ(ServerCards(), serverCards);
}


TEST_F(ItemsEndToEndTest, ABoughtCrateIsDebitedOpenedOnceAndConfirmed) {
  TestSupport::LogCapture log;
  E2E::GameSession session(data.Path(), options);
  ASSERT_TRUE(session.ReachMainWorld());
  ticket = Backend::BackendClient::CurrentSession().SessionTicket;
  Function("TestGive", Json{{"Currency", "HA"}, {"Amount", 100}});
  // A missing HA entry reads as 0, which ends the test at the next check, since the crate costs
  // 60.
  const int64_t before = Function("FetchInventory", Json::object())["Payload"]["Currencies"].value("HA", int64_t{0});
  ASSERT_GE(before, 60);

  bool bought = false;
  auto* layer = Backend::BackendWrappers::Instance();
  ASSERT_NE(layer, nullptr);
  layer->PurchaseItem({"RareCrate", "HA", 60, "MainStore", "main"}, [&] { bought = true; }, "buy-crate");
  ASSERT_TRUE(session.StepUntil([&] { return bought; }, 3000)) << "the purchase ends once the server confirmed the opening";
  // The capture began before start-up, so a count of 1 also means that no other bundle was
  // confirmed while the game loaded.
  EXPECT_EQ(log.Count("Finished validating items"), 1u);
  EXPECT_FALSE(log.Contains("Client Server mismatch"));
  const Json after = Function("FetchInventory", Json::object())["Payload"];
  // From a balance of 100, for example, exactly 40 must remain.
  EXPECT_EQ(after["Currencies"].value("HA", int64_t{0}), before - 60) << "the store's price, once";
  for (const auto& item : after["Inventory"]) EXPECT_NE(item["ItemClass"], "Bundle") << "opened on the server";
  EXPECT_EQ(DeviceCards(), ServerCards());

  // A price the store does not ask is refused and nothing is debited.
  layer->PurchaseItem({"RareCrate", "HA", 1, "MainStore", "main"}, [&] { bought = false; }, "buy-cheap");
  // There is no event to wait for when a callback must stay away, so a fixed 60 frames gives it
  // the time to arrive.
  session.Frames(60);
  EXPECT_TRUE(bought) << "no success for a refused purchase";
  EXPECT_EQ(Function("FetchInventory", Json::object())["Payload"]["Currencies"].value("HA", int64_t{0}), before - 60);
}

}  // namespace
