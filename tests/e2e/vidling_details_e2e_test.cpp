// The details window in the booted game against the local backend: the player
// opens an owned vidling, ranks it up, lands on the games page and watches its
// room celebrate, and the server holds the same rank; a rank-up the server
// refuses is undone by the reload.
#include <gtest/gtest.h>

#include <cstdlib>

#include "backend/config/config.h"
#include "backend/save_game.h"
#include "core/worlds.h"
#include "core/economy.h"
#include "core/generators.h"
#include "core/inventory.h"
#include "core/managers.h"
#include "screens/cut_scenes/upgrade_game.h"
#include "screens/cut_scenes/vidling_upgrade_window.h"
#include "screens/games/automate_window.h"
#include "screens/games/generators_panel.h"
#include "screens/library/game_library_panel.h"
#include "screens/overlays/alerts_canvas.h"
#include "screens/pages/panel.h"
#include "screens/vidlings/manager_details_ui.h"
#include "screens/vidlings/not_enough_cards_window.h"
#include "screens/window_manager.h"
#include "server/local_server.h"
#include "tests/e2e/game_harness.h"
#include "tests/e2e/scripted_player.h"

namespace {

using Scripts::UI::GeneratorsPanel;
using Scripts::UI::ManagerDetailsUI;

// Runs the booted game against a local server with its own database for each test. The usual path
// is to write cards and money straight into the server's tables, let the device fetch them, drive
// the windows by taps and frames, and compare the device's rank with the server's stack. SetUp has
// to start the server before a session is made, because the session takes its address from the
// shared options. The giving helpers need a session that has reached the main world, since they
// look up the signed-in player on the server.
class VidlingDetailsE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    Server::ServerSettings settings;
    settings.DatabasePath = (serverDir.Path() / "backend.sqlite").string();
    settings.ContentFolder = E2E::ContentDir().string();
    settings.NowMs = E2E::SharedClockMs;
    settings.ConfigFolder = (E2E::SourceDir() / "content" / "config").string();
    settings.WorkerThreads = 4;
    ASSERT_TRUE(server.Start(settings));
    // Read after the start succeeded; a failed assertion above leaves SetUp early and the test
    // body does not run.
    options.BackendUrl = server.BaseUrl();
  }
  // GoogleTest calls this even when SetUp failed an assertion. The sessions are locals of the test
  // bodies, so they are gone before the server stops.
  void TearDown() override { server.Stop(); }

  std::string PlayerId() { return E2E::FirstPlayerId(server); }
  // The server's stack of a card: (rank text, cards).
  std::pair<std::string, int64_t> ServerStack(const std::string& itemId) {
    // Stays ("", 0) when the player has no row for the item, so a missing stack differs from a
    // rank 0 stack, which gives "0".
    std::pair<std::string, int64_t> stack;
    const std::string player = PlayerId();
    server.RunInTransaction([&](Engine::Sql::Database& db) {
      auto q = db.Prepare("SELECT custom_data, remaining_uses FROM inventory_items WHERE player_id = ?1 AND item_id = ?2");
      q.Bind(1, player).Bind(2, itemId);
      if (q.Step()) {
        // With exceptions turned off, malformed JSON gives a discarded value that is not an
        // object, and the rank becomes an empty string instead of the parse throwing.
        auto custom = nlohmann::json::parse(q.Text(0), nullptr, false);
        stack.first = custom.is_object() && custom.contains("Rank") ? custom["Rank"].get<std::string>() : "";
        stack.second = q.Int(1);
      }
      return true;
    });
    return stack;
  }
  // Inserts a new stack at rank 0 and does not add to one already there. A failed assertion in
  // this helper returns from the helper alone: the balance is then left unset and the calling test
  // goes on.
  void GiveOnServer(const std::string& itemId, int cards, const std::string& currency, int64_t amount,
                    const std::string& itemClass = "Manager") {
    const std::string player = PlayerId();
    ASSERT_TRUE(server.RunInTransaction([&](Engine::Sql::Database& db) {
      // The placeholders are numbered, so ?5 (the class) may stand before ?4 (the cards); the
      // binds below follow the numbers, not the column order.
      auto item = db.Prepare(
          "INSERT INTO inventory_items (instance_id, player_id, item_id, item_class, remaining_uses, custom_data, "
          "catalog_version) VALUES (?1, ?2, ?3, ?5, ?4, '{\"Rank\":\"0\"}', 'main')");
      return item.Bind(1, itemId + "-stack").Bind(2, player).Bind(3, itemId).Bind(4, static_cast<int64_t>(cards))
          .Bind(5, itemClass)
          .Run();
    }));
    SetServerBalance(currency, amount);
  }
  // Replaces the balance instead of adding to it: setting 10 twice leaves 10. The insert covers a
  // currency the player has no row for, and the conflict clause overwrites an existing one.
  void SetServerBalance(const std::string& currency, int64_t amount) {
    const std::string player = PlayerId();
    ASSERT_TRUE(server.RunInTransaction([&](Engine::Sql::Database& db) {
      auto money = db.Prepare(
          "INSERT INTO inventory_currencies (player_id, currency, amount) VALUES (?1, ?2, ?3) "
          "ON CONFLICT (player_id, currency) DO UPDATE SET amount = excluded.amount");
      return money.Bind(1, player).Bind(2, currency).Bind(3, amount).Run();
    }));
  }
  // Gives the cards and currencies on the server, then lets the device fetch them.
  void GiveAndFetch(E2E::GameSession& session, const std::string& itemId, int cards,
                    const std::vector<std::pair<std::string, int64_t>>& currencies,
                    const std::string& itemClass = "Manager") {
    // The currency list must not be empty, because its first entry is read here. The loop below
    // writes that entry a second time with the same amount, which changes nothing.
    GiveOnServer(itemId, cards, currencies.front().first, currencies.front().second, itemClass);
    for (const auto& [code, amount] : currencies) SetServerBalance(code, amount);
    auto* inventory = Scripts::Inventory::Instance();
    inventory->FetchInventory();
    // The item's appearance is the sign that the fetch has arrived, so this works for an item the
    // device did not hold before.
    ASSERT_TRUE(session.StepUntil([&] { return inventory->GetItem(itemId) != nullptr; }, 600));
    Scripts::Managers::Instance()->Build(*Scripts::Configs::Config::Instance(), "main", "main");
    session.Frames(150);  // the loading cover goes
  }
  // The cut-scene on top freezes at its prompt; the player's tap on it lets it end.
  template <class CutScene>
  static bool TapThroughCutScene(E2E::GameSession& session) {
    auto* windows = Scripts::UI::WindowManager::Instance();
    auto* scene = windows ? windows->GetWindow<CutScene>() : nullptr;
    if (!scene) return false;
    // Waits for both flags before tapping, as an open cut-scene cannot be closed until it reaches
    // its prompt. A missing window, a prompt that never comes and a scene that stays open all
    // return false.
    if (!session.StepUntil([&] { return scene->IsOpen && scene->CanClose; }, 900)) return false;
    windows->BackgroundClicked();
    return session.StepUntil([&] { return !scene->IsOpen; }, 600);
  }
  static GeneratorsPanel* Games() { return Scripts::UI::Panel::FindPanel<GeneratorsPanel>(); }
  static ManagerDetailsUI* Details() {
    auto* windows = Scripts::UI::WindowManager::Instance();
    return windows ? windows->GetWindow<ManagerDetailsUI>() : nullptr;
  }

  // Members are destroyed in reverse order, so the server object goes before the folder that holds
  // its database.
  TestSupport::TempDir serverDir, data;
  Server::LocalServer server;
  Vidhouse::GameOptions options;
};

TEST_F(VidlingDetailsE2E, RankingAVidlingUpShowsTheGamesPageAnimatesItsRoomAndReachesTheServer) {
  E2E::GameSession session(data.Path(), options);
  ASSERT_TRUE(session.ReachMainWorld());
  // Ava (a Common vidling of the first room): 4 cards and 10 tickets on the server.
  GiveAndFetch(session, "vid_ava", 4, {{"SC", 10}});
  auto* inventory = Scripts::Inventory::Instance();

  ASSERT_NE(Details(), nullptr) << "the details window lies in the world's window layer";
  Scripts::Generators::Instance()->ActiveGenerators.at(0).SaveData->Level = 3;
  // A tap on Ava's figure in her room opens her details.
  Scripts::UI::ManagerDisplay* figure = nullptr;
  for (const auto& shown : Games()->ManagerUis)
    if (shown->ManagerId == "vid_ava") figure = shown.get();
  ASSERT_NE(figure, nullptr);
  figure->Button->OnClick.Invoke();
  session.Frames(30);
  ManagerDetailsUI* details = Details();
  ASSERT_TRUE(details->IsOpen);
  // One card of the stack is not spendable: 4 owned leave 3 spare, against the 2 this rank costs.
  EXPECT_EQ(details->ProgressBarText->GetText(), "3 / 2");
  EXPECT_TRUE(details->RankUpButton->IsInteractable());
  E2E::ScriptedPlayer::Tap(details->RankUpButton->GetSceneObject());
  // No frame runs between the two taps, so the button has to be switched off within the first one;
  // otherwise a quick double tap could rank up twice.
  EXPECT_FALSE(E2E::ScriptedPlayer::Tap(details->RankUpButton->GetSceneObject())) << "off from the first tap";
  // The device raises the rank at once, without waiting for the server's answer.
  EXPECT_EQ(inventory->GetItem("vid_ava")->Rank, 1);

  // The counter runs on, so the test compares against its value from before the celebration.
  const int before = Games()->StatUpsFinished;
  ASSERT_TRUE(session.StepUntil([&] { return Games()->IsOpen && !details->IsOpen; }, 600));
  ASSERT_TRUE(TapThroughCutScene<Scripts::UI::VidlingUpgradeWindow>(session)) << "the vidling's cut-scene plays";
  EXPECT_EQ(Games()->StatUpsFinished, before) << "the rooms wait for the cut-scene";
  ASSERT_TRUE(session.StepUntil([&] { return Games()->StatUpsFinished >= before + 2; }, 900))
      << "the vidling's room celebrates its new speed and views";
  session.Frames(120);
  // The rank-up used 2 of the 4 cards, which leaves 2.
  EXPECT_EQ(ServerStack("vid_ava"), (std::pair<std::string, int64_t>{"1", 2})) << "the server ranked it up too";
  auto* alerts = Scripts::UI::AlertsCanvas::Instance();
  EXPECT_FALSE(alerts && alerts->IsShowing());
}

TEST_F(VidlingDetailsE2E, MissingCardsBoughtFromTheDetailsMakeTheRankUpPossible) {
  E2E::GameSession session(data.Path(), options);
  ASSERT_TRUE(session.ReachMainWorld());
  // Ava has no spare card; the player has gems for cards and tickets for the rank.
  GiveAndFetch(session, "vid_ava", 1, {{"HA", 1000}, {"SC", 10}});
  auto* inventory = Scripts::Inventory::Instance();
  ASSERT_TRUE(ManagerDetailsUI::Open(*inventory->GetItem("vid_ava")));
  session.Frames(30);
  ManagerDetailsUI* details = Details();
  // The single owned card is not spendable, so 1 - 1 = 0 are spare.
  EXPECT_EQ(details->ProgressBarText->GetText(), "0 / 2");
  // The button still takes a tap without enough cards, but opens the purchase window instead of
  // ranking up.
  ASSERT_TRUE(E2E::ScriptedPlayer::Tap(details->RankUpButton->GetSceneObject()));
  session.Frames(30);
  auto* missing = Scripts::UI::WindowManager::Instance()->GetWindow<Scripts::UI::NotEnoughCardsWindow>();
  ASSERT_TRUE(missing && missing->IsOpen) << "the shop offers the two missing cards";
  ASSERT_TRUE(E2E::ScriptedPlayer::Tap(missing->YesButton->GetSceneObject()));
  // Two bought cards make 3 owned, of which 2 are spare.
  ASSERT_TRUE(session.StepUntil([&] { return details->ProgressBarText->GetText() == "2 / 2"; }, 600))
      << "the details refill from the owned card once the server granted the cards";
  // The tap below would fail while the button is off, so the test waits for it as well as for the
  // purchase window to close.
  ASSERT_TRUE(session.StepUntil([&] { return !missing->IsOpen && details->RankUpButton->IsInteractable(); }, 300));
  ASSERT_TRUE(E2E::ScriptedPlayer::Tap(details->RankUpButton->GetSceneObject()));
  EXPECT_EQ(inventory->GetItem("vid_ava")->Rank, 1);
  ASSERT_TRUE(session.StepUntil([&] { return Games()->IsOpen && !details->IsOpen; }, 900));
  ASSERT_TRUE(TapThroughCutScene<Scripts::UI::VidlingUpgradeWindow>(session));
  session.Frames(240);  // the room's celebration
  // Of 3 cards, 2 were spent on the rank.
  EXPECT_EQ(ServerStack("vid_ava"), (std::pair<std::string, int64_t>{"1", 1}));
  auto* alerts = Scripts::UI::AlertsCanvas::Instance();
  EXPECT_FALSE(alerts && alerts->IsShowing());
}

TEST_F(VidlingDetailsE2E, AGameRankedUpFromTheLibraryPlaysTheGameCutSceneAndItsRoomCelebrates) {
  E2E::GameSession session(data.Path(), options);
  ASSERT_TRUE(session.ReachMainWorld());
  // The sound studio (a Rare game card of the music room): 3 cards and 20 tickets.
  GiveAndFetch(session, "biz_studio", 3, {{"SC", 20}}, "Business");
  // The music room is bought, so the library shows its game as seen.
  const std::string worldId = Scripts::Worlds::Instance()->ActiveWorldConfig->Id;
  // Points into the active generators themselves, so the level set below changes the real slot and
  // not a copy.
  Scripts::GeneratorSlot* music = nullptr;
  for (auto& slot : Scripts::Generators::Instance()->ActiveGenerators)
    if (slot.Id() == "gen_music") music = &slot;
  ASSERT_NE(music, nullptr);
  music->SaveData->Level = 1;
  Scripts::SaveGame::GlobalData->SeenGenerators[worldId].push_back(music->Slot());
  auto* library = Scripts::UI::Panel::FindPanel<Scripts::UI::GameLibraryPanel>();
  ASSERT_NE(library, nullptr);
  Scripts::UI::Panel::ShowPanel(library);
  session.Frames(60);
  Scripts::UI::GameLibraryEntry* entry = library->FindEntry("biz_studio");
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(E2E::ScriptedPlayer::Tap(entry->UpgradeButton->GetSceneObject()));
  session.Frames(30);
  ManagerDetailsUI* details = Details();
  ASSERT_TRUE(details->IsOpen);
  EXPECT_EQ(details->VidlingName->GetText(), "Sound Studio");
  EXPECT_FALSE(details->Rarity->GetSceneObject()->ActiveSelf()) << "games show no rarity";
  // Taken before the tap, so a celebration started by it cannot be missed.
  const int before = Games()->StatUpsFinished;
  ASSERT_TRUE(E2E::ScriptedPlayer::Tap(details->RankUpButton->GetSceneObject()));
  EXPECT_EQ(Scripts::Inventory::Instance()->GetItem("biz_studio")->Rank, 1);
  // Checked without a frame in between: the tap itself opens this cut-scene, before the games page
  // is shown.
  auto* cutScene = Scripts::UI::WindowManager::Instance()->GetWindow<Scripts::UI::UpgradeGame>();
  ASSERT_TRUE(cutScene && cutScene->IsOpen) << "the game's cut-scene plays";
  ASSERT_TRUE(TapThroughCutScene<Scripts::UI::UpgradeGame>(session));
  ASSERT_TRUE(session.StepUntil([&] { return Games()->IsOpen && !details->IsOpen; }, 300));
  ASSERT_TRUE(session.StepUntil([&] { return Games()->StatUpsFinished > before; }, 900))
      << "the music room celebrates, bought or not";
  session.Frames(120);
  EXPECT_EQ(ServerStack("biz_studio"), (std::pair<std::string, int64_t>{"1", 1}));
  // Looked up afresh, since a refresh may have replaced the entry found earlier.
  EXPECT_EQ(library->FindEntry("biz_studio")->Instance->Rank, 1) << "the library was refreshed";
  auto* alerts = Scripts::UI::AlertsCanvas::Instance();
  EXPECT_FALSE(alerts && alerts->IsShowing());
}

TEST_F(VidlingDetailsE2E, TheAutomationWindowComesBackOnceWhenTheDetailsItOpenedClose) {
  E2E::GameSession session(data.Path(), options);
  ASSERT_TRUE(session.ReachMainWorld());
  session.Frames(150);
  const auto* definition = Scripts::Managers::Instance()->GetItemDefinition("vid_ava");
  ASSERT_NE(definition, nullptr);
  // Built by hand from the definition and never put in the inventory: the details can show a
  // vidling the player does not own.
  Scripts::ItemInstance ava;
  ava.ItemId = "vid_ava";
  ava.Definition = *definition;
  ava.ItemCount = 1;
  ASSERT_TRUE(Scripts::UI::AutomateWindow::Calls().ShowDetails) << "the vidling screens open the details for it";
  int reopened = 0;
  Scripts::UI::AutomateWindow::Calls().ShowDetails(ava, [&] { ++reopened; });
  session.Frames(30);
  ASSERT_TRUE(Details()->IsOpen);
  EXPECT_EQ(Details()->VidlingName->GetText(), definition->DisplayName);
  Details()->BackgroundClicked();
  session.Frames(30);
  // Closing the details ran the callback once.
  EXPECT_EQ(reopened, 1);
  // A later opening that did not come from the automation window calls nothing.
  ManagerDetailsUI::Open(ava);
  session.Frames(30);
  Details()->BackgroundClicked();
  session.Frames(30);
  // The callback is dropped after its first use; one left behind would make this 2.
  EXPECT_EQ(reopened, 1);
}

TEST_F(VidlingDetailsE2E, ARankUpTheServerRefusesIsUndoneByTheReload) {
  E2E::GameSession session(data.Path(), options);
  ASSERT_TRUE(session.ReachMainWorld());
  GiveAndFetch(session, "vid_ava", 1, {{"SC", 0}});
  auto* inventory = Scripts::Inventory::Instance();

  // The device believes in cards and tickets the server never gave.
  Scripts::ItemInstance* ava = inventory->GetItem("vid_ava");
  // Changed on the device alone: 9 cards and 50 tickets pass its own check, while the server still
  // holds 1 card and no tickets.
  ava->ItemCount = 9;
  Scripts::Economy::Instance()->SetBalance("SC", 50);
  ASSERT_TRUE(ManagerDetailsUI::Open(*ava));
  session.Frames(30);
  Details()->RankUpButton->Press();
  EXPECT_EQ(inventory->GetItem("vid_ava")->Rank, 1) << "the device goes ahead";
  ASSERT_TRUE(session.RestartFromServerIssuePopUp()) << "the refusal shows the server-issue pop-up; Restart reloads";
  // Fetched again because the reload may have replaced the item the old pointer referred to.
  ava = Scripts::Inventory::Instance()->GetItem("vid_ava");
  ASSERT_NE(ava, nullptr);
  EXPECT_EQ(ava->Rank, 0) << "the server's rank is back";
  EXPECT_EQ(ava->ItemCount, 1);
  EXPECT_EQ(Scripts::Economy::Instance()->Balance("SC"), 0);
  // The server's stack was never touched by the refused request: still rank 0 with its 1 card.
  EXPECT_EQ(ServerStack("vid_ava"), (std::pair<std::string, int64_t>{"0", 1}));
}

}  // namespace
