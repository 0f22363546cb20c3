// A scripted session on the games screen against the real local backend on
// loopback: record, a paid cycle, levels to a milestone, a room unlock with
// its card and pop-up, an editor the server grants then hired, the pause
// reminder, and a restart that keeps everything. Screenshots of the moments
// go to <build>/games-shots.
#include <gtest/gtest.h>

#include <cstdlib>

#include "backend/backend_client.h"
#include "backend/save_game.h"
#include "core/economy.h"
#include "core/generators.h"
#include "core/inventory.h"
#include "core/managers.h"
#include "core/worlds.h"
#include "engine/core/application.h"
#include "engine/core/clock.h"
#include "screens/games/automate_window.h"
#include "screens/games/generators_panel.h"
#include "screens/games/new_room_pop_up.h"
#include "screens/games/room_builder.h"
#include "screens/overlays/alerts_canvas.h"
#include "screens/pages/panel.h"
#include "screens/window_manager.h"
#include "tests/e2e/game_harness.h"
#include "tests/e2e/picture_checks.h"
#include "tests/e2e/scripted_player.h"

namespace {

using E2E::ScriptedPlayer;
using Scripts::UI::GeneratorsPanel;

std::filesystem::path Shots() { return std::filesystem::path(std::getenv("VIDHOUSE_BUILD_DIR")) / "games-shots"; }

GeneratorsPanel* Games() { return Scripts::UI::Panel::FindPanel<GeneratorsPanel>(); }
Scripts::GeneratorSlot& Slot(size_t i) { return Scripts::Generators::Instance()->ActiveGenerators.at(i); }
std::string RoomPath(size_t i, const std::string& rest) {
  return "UI/Pages/GeneratorsPanel/ScrollView/Content/" + Slot(i).Id() + "/" + rest;
}
double Views() { return Scripts::Economy::Instance()->ActiveWorldSoftCurrency; }
void SetViews(double v) { Scripts::Economy::Instance()->SetBalance(Scripts::Economy::ActiveWorldCurrency(), v); }
bool ServerErrorShown() {
  auto* alerts = Scripts::UI::AlertsCanvas::Instance();
  return alerts && alerts->IsShowing();
}

class GamesSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(E2E::StartServerWithTestGrants(server, serverDir.Path()));
  }
  void TearDown() override { server.Stop(); }

  // Cards of `id` the server holds for the signed-in player.
  int64_t ServerCards(const std::string& id) {
    const auto cards = E2E::ServerCards(server.BaseUrl(), Backend::BackendClient::CurrentSession().SessionTicket);
    return cards.count(id) ? cards.at(id) : 0;
  }

  TestSupport::TempDir serverDir, data;
  Server::LocalServer server;
};

TEST_F(GamesSessionTest, ThePlayerRecordsBuysUnlocksHiresAndEverythingSurvivesARestart) {
  ScriptedPlayer player(data.Path(), Shots(), server.BaseUrl());
  ASSERT_TRUE(player.Start());
  player.Seconds(2.5);  // the loading cover goes
  ASSERT_NE(Games(), nullptr);
  ASSERT_GE(Games()->Displays.size(), 3u);
  EXPECT_EQ(Slot(0).SaveData->Level, 1u);
  EXPECT_EQ(Slot(1).SaveData->Level, 0u);
  EXPECT_TRUE(E2E::Shown(Games()->Displays[0]->CurrentComputer.RecordText->GetSceneObject()));
  EXPECT_TRUE(E2E::Shown(ScriptedPlayer::Find(RoomPath(1, "LockedGroup/UnlockButton"))));
  DocShot(player, "games-fresh-world");

  // Record: a cycle pays and its icons fly to the display.
  const double before = Views();
  ASSERT_TRUE(ScriptedPlayer::Tap(RoomPath(0, "UnlockedContent/ComputerParent/TapToRecordButton")));
  EXPECT_TRUE(Slot(0).SaveData->Clicked);
  player.Seconds(Slot(0).GetProductionTime() + 0.1);
  EXPECT_GT(Views(), before);
  EXPECT_GE(Games()->Sprays, 1);
  player.Shot("cycle-paid");

  // The milestone's crate brings vidling cards; a new vidling's unlock scene
  // would cover the stat-up, so the player already has every one of this
  // world's vidlings (granted by the server, learnt through the inventory fetch).
  {
    const std::string ticket = Backend::BackendClient::CurrentSession().SessionTicket;
    for (const auto& vidling : Scripts::Managers::Instance()->MainManagers)
      if (vidling.Type == Scripts::ItemType::Manager && !Scripts::Inventory::Instance()->IsOwned(vidling.Id))
        E2E::CallFunction(server.BaseUrl(), ticket, "TestGive", {{"ItemId", vidling.Id}, {"Count", 1}});
    Scripts::Inventory::Instance()->FetchInventory();
    ASSERT_TRUE(player.SecondsUntil([] {
      for (const auto& vidling : Scripts::Managers::Instance()->MainManagers)
        if (vidling.Type == Scripts::ItemType::Manager && !Scripts::Inventory::Instance()->IsOwned(vidling.Id)) return false;
      return true;
    }, 5));
    ASSERT_TRUE(player.FinishCutScenes());
  }

  // Levels up to the first milestone: the stat-up plays and the server confirms.
  // The crate opens on a seed from the clock: the milestone comes at a set
  // instant, so the picture shows the same cards on every run.
  ASSERT_LT(E2E::SharedClock()->UtcNowSeconds(), E2E::ClockStart + 600);
  E2E::SharedClock()->Set(E2E::ClockStart + 600);
  SetViews(1e7);
  const uint32_t firstMilestone = Slot(0).GetNextMilestone()->first;
  for (int taps = 0; taps < 200 && Slot(0).SaveData->Level < firstMilestone; ++taps) {
    player.Frames(1);
    ScriptedPlayer::Tap(RoomPath(0, "UnlockedContent/UpgradeButton"));
  }
  EXPECT_EQ(Slot(0).SaveData->Level, firstMilestone);
  EXPECT_EQ(Games()->MilestoneGrants, 1);
  player.Seconds(0.6);
  EXPECT_TRUE(E2E::Shown(Games()->Displays[0]->StatText->GetSceneObject()));
  DocShot(player, "games-stat-up");
  ASSERT_TRUE(player.SecondsUntil([] { return Games()->StatUpsFinished == 1; }, 5));
  // The reward's cards come out of the room one by one and fly to their tab.
  player.Seconds(0.9);
  EXPECT_GE(Games()->CardsFlown, 1);
  EXPECT_TRUE(E2E::Shown(ScriptedPlayer::Find(RoomPath(0, "UnlockedContent/UpgradeButton"))));
  DocShot(player, "games-milestone-card");
  player.Seconds(4);
  EXPECT_FALSE(ServerErrorShown());
  EXPECT_TRUE(player.SecondsUntil([] { return Games()->MilestonesConfirmed == 1; }, 10)) << "the server confirms";

  // Unlock the second room: one card, the pop-up, the seen list.
  const std::string worldId = Scripts::Worlds::Instance()->ActiveWorldConfig->Id;
  ASSERT_TRUE(ScriptedPlayer::Tap(RoomPath(1, "LockedGroup/UnlockButton")));
  EXPECT_FALSE(ScriptedPlayer::Tap(RoomPath(1, "LockedGroup/UnlockButton")));  // off from the first tap
  player.Seconds(0.5);
  EXPECT_EQ(Slot(1).SaveData->Level, 1u);
  auto* popUp = Scripts::UI::WindowManager::Instance()->GetWindow<Scripts::UI::NewRoomPopUp>();
  ASSERT_NE(popUp, nullptr);
  EXPECT_TRUE(popUp->IsOpen);
  const auto& seen = Scripts::SaveGame::GlobalData->SeenGenerators[worldId];
  EXPECT_NE(std::find(seen.begin(), seen.end(), Slot(1).Slot()), seen.end());
  player.Seconds(1.6);
  EXPECT_TRUE(E2E::Shown(popUp->Name->GetSceneObject()));
  DocShot(player, "games-new-room");
  popUp->BackgroundClicked();
  player.Seconds(1);
  EXPECT_FALSE(ServerErrorShown());

  // The server grants the first room's editor at the rank the room asks (the
  // milestone's crate may have brought it already); the game learns of it
  // through its own inventory fetch.
  const std::string editorId = Slot(0).AutomationManagerId();
  ASSERT_LE(Slot(0).AutomationManagerLevel(), 1) << "a first card is rank 0";
  if (!Scripts::Inventory::Instance()->IsOwned(editorId)) {
    const std::string ticket = Backend::BackendClient::CurrentSession().SessionTicket;
    E2E::CallFunction(server.BaseUrl(), ticket, "TestGive", {{"ItemId", editorId}, {"Count", 1}});
    Scripts::Inventory::Instance()->FetchInventory();
  }
  ASSERT_TRUE(player.SecondsUntil([&] { return Scripts::Inventory::Instance()->IsOwned(editorId); }, 5));
  EXPECT_GE(ServerCards(editorId), 1) << "the server holds the editor";
  SetViews(std::max(Views(), Slot(0).AutomationCost() * 2));
  player.Seconds(0.5);
  EXPECT_TRUE(Games()->Displays[0]->CanAutomate);
  // Pausing while a room can be automated schedules the reminder; resuming cancels it.
  Engine::Application::Pause(true);
  EXPECT_TRUE(Games()->ReminderPending());
  Engine::Application::Pause(false);
  EXPECT_FALSE(Games()->ReminderPending());
  player.Shot("automate-offer");

  ASSERT_TRUE(ScriptedPlayer::Tap(RoomPath(0, "UnlockedContent/AutomateButton")));
  player.Seconds(0.5);
  auto* hire = Scripts::UI::WindowManager::Instance()->GetWindow<Scripts::UI::AutomateWindow>();
  ASSERT_TRUE(hire && hire->IsOpen);
  EXPECT_TRUE(E2E::Shown(hire->ButtonText->GetSceneObject()));
  DocShot(player, "games-automation-window");
  const double beforeHire = Views();
  hire->HireTapped();
  hire->HireTapped();  // during the close effect: nothing more
  EXPECT_TRUE(Slot(0).SaveData->Automated);
  EXPECT_NEAR(beforeHire - Views(), Slot(0).AutomationCost(), 1e-6 * beforeHire);
  const double automatedFrom = Views();
  // The new player's first vidling plays its unlock scene once no window is
  // open, and figures hold still while it shows.
  ASSERT_TRUE(player.FinishCutScenes());
  // The editor walks in from the door once the windows have closed, then keeps to the desk.
  Engine::SceneObject* editorFeet = Games()->Displays[0]->AutoManager->ManagerFeet.Get();
  ASSERT_TRUE(player.SecondsUntil([] { return Games()->WalkIns == 1; }, 3));
  player.Frames(20);
  EXPECT_LT(editorFeet->Rect.AnchoredPosition.x, Scripts::UI::RoomBuilder::EditorPlace.x);
  EXPECT_TRUE(E2E::Shown(editorFeet));
  DocShot(player, "games-editor-walks-in");
  player.Seconds(Slot(0).GetProductionTime() * 3 + 0.5);
  EXPECT_GT(Views(), automatedFrom);
  EXPECT_EQ(Games()->WalkIns, 1);
  EXPECT_TRUE(editorFeet->ActiveInHierarchy());
  EXPECT_NEAR(editorFeet->Rect.AnchoredPosition.x, Scripts::UI::RoomBuilder::EditorPlace.x, 60);
  EXPECT_TRUE(E2E::Shown(ScriptedPlayer::Find(RoomPath(0, "UnlockedContent/UpgradeButton"))));
  DocShot(player, "games-automated-room");

  // Restart: the levels, the automation and the card are kept.
  const uint32_t level0 = Slot(0).SaveData->Level;
  ASSERT_TRUE(player.Restart());
  player.Seconds(2.5);
  EXPECT_EQ(Slot(0).SaveData->Level, level0);
  EXPECT_EQ(Slot(1).SaveData->Level, 1u);
  EXPECT_TRUE(Slot(0).SaveData->Automated);
  EXPECT_TRUE(Scripts::Inventory::Instance()->IsOwned(editorId)) << "the server's grant is kept";
  // The new room stays seen.
  const auto& seenAfter = Scripts::SaveGame::GlobalData->SeenGenerators[worldId];
  EXPECT_NE(std::find(seenAfter.begin(), seenAfter.end(), Slot(1).Slot()), seenAfter.end());
  player.Shot("after-restart");
}

}  // namespace
