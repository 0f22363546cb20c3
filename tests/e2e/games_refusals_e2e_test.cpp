// The games screen's grants when the server says no: a milestone reward or a
// room card the server refuses shows the server-issue pop-up, and its
// restart brings back what the server holds, so the local grant is gone.
#include <gtest/gtest.h>

#include <map>

#include "core/economy.h"
#include "core/generators.h"
#include "core/inventory.h"
#include "core/managers.h"
#include "core/worlds.h"
#include "screens/games/generators_panel.h"
#include "screens/overlays/alerts_canvas.h"
#include "screens/pages/panel.h"
#include "server/local_server.h"
#include "tests/e2e/game_harness.h"

namespace {

using Scripts::UI::GeneratorsPanel;

GeneratorsPanel* Games() { return Scripts::UI::Panel::FindPanel<GeneratorsPanel>(); }
Scripts::GeneratorSlot& Slot(size_t i) { return Scripts::Generators::Instance()->ActiveGenerators.at(i); }
void SetViews(double v) { Scripts::Economy::Instance()->SetBalance(Scripts::Economy::ActiveWorldCurrency(), v); }

// The first locked room with a game card the player has not got yet, and that card.
std::pair<size_t, std::string> LockedRoomWithACard() {
  const auto& slots = Scripts::Generators::Instance()->ActiveGenerators;
  for (size_t i = 1; i < slots.size(); ++i) {
    if (slots[i].SaveData->Level > 0) continue;
    for (const auto& business : Scripts::Managers::Instance()->AllBusinesses)
      if (business.AffectId == slots[i].Id() && !Scripts::Inventory::Instance()->IsOwned(business.Id))
        return {i, business.Id};
  }
  return {0, std::string()};
}

// Rooms open in slot order: opens every locked room before `room`.
void OpenRoomsBefore(size_t room) {
  SetViews(1e15);
  for (size_t i = 0; i < room; ++i)
    if (Slot(i).SaveData->Level == 0) Slot(i).PurchaseLevels(1);
}

// Buys the first room's levels up to its next milestone; false when it has none.
bool BuyFirstRoomToItsNextMilestone() {
  Scripts::GeneratorSlot& slot = Slot(0);
  const auto next = slot.GetNextMilestone();
  if (!next) return false;
  SetViews(1e15);
  slot.PurchaseLevels(static_cast<int32_t>(next->first - slot.SaveData->Level));
  return true;
}

std::map<std::string, int> Cards() {
  std::map<std::string, int> cards;
  auto* inventory = Scripts::Inventory::Instance();
  for (const auto* list :
       {&inventory->PlayerManagerInventory, &inventory->PlayerBusinessInventory, &inventory->PlayerGearInventory})
    for (const Scripts::ItemInstance& item : *list) cards[item.ItemId] += item.ItemCount;
  return cards;
}

class GamesRefusalsE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    settings = E2E::SampleServerSettings(serverDir.Path());
    ASSERT_TRUE(server.Start(settings));
    settings.Port = server.Port();
    options.BackendUrl = server.BaseUrl();
  }
  void TearDown() override { server.Stop(); }

  bool Boot(E2E::GameSession& session) {
    if (!session.ReachMainWorld()) return false;
    session.Frames(150);  // the loading cover goes
    return Games() != nullptr && Scripts::Inventory::Instance()->InventoryReady;
  }
  bool Run(const std::string& sql, const std::function<void(Engine::Sql::Statement&)>& bind) {
    return server.RunInTransaction([&](Engine::Sql::Database& db) {
      auto q = db.Prepare(sql);
      bind(q);
      return q.Run();
    });
  }

  TestSupport::TempDir serverDir;
  TestSupport::TempDir data;
  Server::ServerSettings settings;
  Server::LocalServer server;
  Vidhouse::GameOptions options;
};

TEST_F(GamesRefusalsE2E, AMilestoneRewardTheServerRefusesIsGoneAfterTheRestart) {
  E2E::GameSession session(data.Path(), options);
  ASSERT_TRUE(Boot(session));
  const std::map<std::string, int> before = Cards();
  const std::string player = E2E::FirstPlayerId(server);
  const std::string world = Scripts::Worlds::Instance()->ActiveWorldConfig->Id;
  // Behind the device's back the room's last milestone was claimed already,
  // so the server refuses the next one (a room's milestones come in order).
  const int32_t slot = Slot(0).Slot();
  const int64_t lastLevel = Slot(0).PrestigeSlotDefinition.Milestone.back().first;
  ASSERT_TRUE(server.RunInTransaction([&](Engine::Sql::Database& db) {
    auto q = db.Prepare(
        "INSERT INTO milestone_claims (player_id, world_id, prestige, slot, level) VALUES (?1, ?2, 0, ?3, ?4)");
    return q.Bind(1, player).Bind(2, world).Bind(3, static_cast<int64_t>(slot)).Bind(4, lastLevel).Run();
  }));

  ASSERT_TRUE(BuyFirstRoomToItsNextMilestone());
  ASSERT_EQ(Games()->MilestoneGrants, 1);
  ASSERT_NE(Cards(), before) << "the reward is granted on the device at once";

  ASSERT_TRUE(session.RestartFromServerIssuePopUp()) << "the refusal shows the pop-up; Restart reloads";
  EXPECT_EQ(Cards(), before) << "the reload holds only what the server granted";
  ASSERT_NE(Games(), nullptr);
  EXPECT_EQ(Games()->MilestonesConfirmed, 0);
}

TEST_F(GamesRefusalsE2E, ARoomCardTheServerRefusesGivesWayToTheServersCountAfterTheRestart) {
  E2E::GameSession session(data.Path(), options);
  ASSERT_TRUE(Boot(session));
  const auto [room, card] = LockedRoomWithACard();
  ASSERT_FALSE(card.empty());
  // The server holds three of the card the device does not know of: the claim is refused.
  const std::string player = E2E::FirstPlayerId(server);
  ASSERT_TRUE(Run(
      "INSERT INTO inventory_items (instance_id, player_id, item_id, item_class, remaining_uses, custom_data, "
      "catalog_version) VALUES (?1, ?2, ?3, 'Business', 3, '{\"Rank\":\"0\"}', 'main')",
      [&](Engine::Sql::Statement& q) { q.Bind(1, card + "-stack").Bind(2, player).Bind(3, card); }));

  OpenRoomsBefore(room);
  session.Frames(2);
  GeneratorsPanel* games = Games();
  games->UnlockTapped(*games->Displays.at(room));
  games->UnlockTapped(*games->Displays.at(room));
  ASSERT_TRUE(session.StepUntil([room = room] { return Slot(room).SaveData->Level == 1; }, 60));
  EXPECT_EQ(games->CardGrants, 1) << "one card for a double tap";
  ASSERT_EQ(Cards()[card], 1) << "granted on the device at once";

  ASSERT_TRUE(session.RestartFromServerIssuePopUp());
  EXPECT_EQ(Cards()[card], 3) << "the reload holds the server's cards, not the refused grant";
}

TEST_F(GamesRefusalsE2E, AMilestoneClaimLostOnTheWayIsNeitherLostNorDoubled) {
  E2E::GameSession session(data.Path(), options);
  ASSERT_TRUE(Boot(session));
  const std::map<std::string, int> before = Cards();
  const std::string player = E2E::FirstPlayerId(server);
  server.Stop();  // the claim finds nobody

  ASSERT_TRUE(BuyFirstRoomToItsNextMilestone());
  ASSERT_EQ(Games()->MilestoneGrants, 1);
  const auto popUp = [] {
    auto* alerts = Scripts::UI::AlertsCanvas::Instance();
    return alerts && alerts->IsShowing();
  };
  ASSERT_TRUE(session.StepUntil(popUp, 3000)) << "a lost claim is not silent";
  EXPECT_EQ(Games()->MilestonesConfirmed, 0);

  ASSERT_TRUE(server.Start(settings));
  ASSERT_TRUE(session.RestartFromServerIssuePopUp());
  int64_t claims = -1;
  server.RunInTransaction([&](Engine::Sql::Database& db) {
    auto q = db.Prepare("SELECT COUNT(*) FROM milestone_claims WHERE player_id = ?1");
    q.Bind(1, player);
    if (q.Step()) claims = q.Int(0);
    return true;
  });
  // Either the claim never reached the server and the device holds what it
  // held, or it arrived once and the device holds its reward.
  ASSERT_GE(claims, 0);
  EXPECT_LE(claims, 1);
  if (claims == 0) EXPECT_EQ(Cards(), before);
  else EXPECT_NE(Cards(), before);
}

TEST_F(GamesRefusalsE2E, ARoomCardIsGrantedOnceAndTheServerConfirmsAndHoldsOne) {
  E2E::GameSession session(data.Path(), options);
  ASSERT_TRUE(Boot(session));
  const auto [room, card] = LockedRoomWithACard();
  ASSERT_FALSE(card.empty());
  OpenRoomsBefore(room);
  session.Frames(2);
  GeneratorsPanel* games = Games();
  games->UnlockTapped(*games->Displays.at(room));
  games->UnlockTapped(*games->Displays.at(room));
  ASSERT_TRUE(session.StepUntil([games] { return games->CardsConfirmed == 1; }, 600)) << "the server confirms";
  EXPECT_EQ(games->CardGrants, 1);
  EXPECT_EQ(Cards()[card], 1);
  auto* alerts = Scripts::UI::AlertsCanvas::Instance();
  EXPECT_FALSE(alerts && alerts->IsShowing());
  Scripts::Inventory::Instance()->FetchInventory();
  session.Frames(120);
  EXPECT_EQ(Cards()[card], 1) << "the server holds exactly the one card";
}

// Rooms open one after the other: a locked room past another locked one
// cannot be unlocked, so the device never claims a room card out of the
// order the server grants them in.
TEST_F(GamesRefusalsE2E, ARoomOpensOnlyAfterTheRoomsBeforeIt) {
  E2E::GameSession session(data.Path(), options);
  ASSERT_TRUE(Boot(session));
  const auto [room, card] = LockedRoomWithACard();
  ASSERT_GT(room, 1u) << "a card room with a locked room before it";
  SetViews(1e15);
  session.Frames(2);
  GeneratorsPanel* games = Games();
  games->UnlockTapped(*games->Displays.at(room));
  session.Frames(60);
  EXPECT_EQ(Slot(room).SaveData->Level, 0u);
  EXPECT_EQ(games->CardGrants, 0);
  OpenRoomsBefore(room);
  session.Frames(2);
  games->UnlockTapped(*games->Displays.at(room));
  ASSERT_TRUE(session.StepUntil([games] { return games->CardsConfirmed == 1; }, 600)) << "the server confirms";
  EXPECT_EQ(Cards()[card], 1);
}

}  // namespace
