// The whole session a new player makes, scripted against the real local
// backend: record a video, upgrade a room, unlock the next, hire an editor,
// open the vidlings list, rank a vidling up (buying the cards it misses, its
// cut-scene, the games page, the room's celebration), rank a game up from
// the library (its cut-scene), reach the prestige
// cost and prestige through the details window, the level-up screen, the
// subscriber counter and the crate, arriving in the next prestige's world
// with the right counters; a restart
// keeps everything, and a second prestige whose reply is lost replays once at
// the next start and shows what the server granted. Pictures of the moments
// go to <build>/session-shots.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "backend/rules/run_rules.h"
#include "backend/save_game.h"
#include "core/catalog.h"
#include "core/economy.h"
#include "core/generators.h"
#include "core/inventory.h"
#include "core/managers.h"
#include "core/prestige.h"
#include "core/worlds.h"
#include "engine/core/player_prefs.h"
#include "screens/games/automate_window.h"
#include "screens/games/generators_panel.h"
#include "screens/games/new_room_pop_up.h"
#include "screens/overlays/alerts_canvas.h"
#include "screens/pages/panel.h"
#include "screens/prestige/prestige_details_window.h"
#include "screens/cards/manager_card.h"
#include "screens/crate_reveal/crate_revealer.h"
#include "screens/crate_reveal/purchase_blocker.h"
#include "screens/cut_scenes/upgrade_game.h"
#include "screens/library/game_library_panel.h"
#include "screens/vidlings/manager_details_ui.h"
#include "screens/vidlings/manager_panel.h"
#include "screens/vidlings/not_enough_cards_window.h"
#include "screens/window_manager.h"
#include "tests/e2e/finger_test.h"
#include "tests/e2e/prestige_steps.h"
#include "tests/e2e/picture_checks.h"
#include "tests/e2e/scripted_player.h"

namespace {

using E2E::ScriptedPlayer;
using Scripts::Economy;
using Scripts::Prestige;
using Scripts::SaveGame;

std::filesystem::path Shots() { return std::filesystem::path(std::getenv("VIDHOUSE_BUILD_DIR")) / "session-shots"; }

Scripts::UI::GeneratorsPanel* Games() { return Scripts::UI::Panel::FindPanel<Scripts::UI::GeneratorsPanel>(); }
Scripts::GeneratorSlot& Slot(size_t i) { return Scripts::Generators::Instance()->ActiveGenerators.at(i); }
std::string RoomPath(size_t i, const std::string& rest) {
  return "UI/Pages/GeneratorsPanel/ScrollView/Content/" + Slot(i).Id() + "/" + rest;
}
double Views() { return Economy::Instance()->ActiveWorldSoftCurrency; }
void SetViews(double v) { Economy::Instance()->SetBalance(Economy::ActiveWorldCurrency(), v); }
bool ServerErrorShown() {
  auto* alerts = Scripts::UI::AlertsCanvas::Instance();
  return alerts && alerts->IsShowing();
}
double Subscribers() { return Economy::Instance()->Balance(Prestige::SubscriberCurrency); }

// What a prestige should leave: the subscribers it adds to those before.
struct PrestigeExpectation {
  double SubsBefore = 0;
  int Added = 0;
  int CountBefore = 0;
};
PrestigeExpectation Expect() {
  PrestigeExpectation e;
  e.SubsBefore = Subscribers();
  e.CountBefore = Prestige::Instance()->CurrentPrestige;
  const double views = Economy::Instance()->Balance(Economy::ActiveTotalWorldCurrency());
  const auto row = Scripts::Worlds::Instance()->GetWorldPrestigeConfig(e.CountBefore);
  if (row) e.Added = Scripts::RunRules::SubscribersForViews(views, row->SubModifier, row->MinSubs).value_or(0);
  return e;
}

bool BlockerHeld() {
  auto* blocker = E2E::WindowOf<Scripts::UI::PurchaseBlocker>();
  return blocker && blocker->Holds() > 0;
}

// The details window's rank-up of a card the player owns, opened by
// `openDetails`: short of cards, the missing ones are bought first (once for
// two taps on Yes) and the details opened again.
void RankUpThroughTheDetails(ScriptedPlayer& player, const std::string& id, const std::function<bool()>& openDetails,
                             const std::string& moment) {
  const int rank = Scripts::Inventory::Instance()->GetItem(id)->Rank;
  ASSERT_TRUE(openDetails());
  player.Seconds(0.6);
  auto* details = E2E::WindowOf<Scripts::UI::ManagerDetailsUI>();
  ASSERT_TRUE(details && details->IsOpen);
  player.Shot(moment + "-details");
  ASSERT_TRUE(ScriptedPlayer::Tap(details->RankUpButton->GetSceneObject()));
  player.Seconds(0.6);
  if (auto* missing = E2E::WindowOf<Scripts::UI::NotEnoughCardsWindow>(); missing && missing->IsOpen) {
    const double hard = Economy::Instance()->Balance("HA");
    player.Shot(moment + "-missing-cards");
    ASSERT_TRUE(ScriptedPlayer::Tap(missing->YesButton->GetSceneObject()));
    EXPECT_FALSE(ScriptedPlayer::Tap(missing->YesButton->GetSceneObject())) << "one purchase for two taps";
    ASSERT_TRUE(E2E::Until(player, [missing] { return !missing->IsOpen && !BlockerHeld(); }, 900));
    EXPECT_LT(Economy::Instance()->Balance("HA"), hard) << "paid for";
    EXPECT_FALSE(ServerErrorShown());
    player.Seconds(0.6);
    if (!details->IsOpen) {
      ASSERT_TRUE(openDetails());
      player.Seconds(0.6);
    }
    ASSERT_TRUE(ScriptedPlayer::Tap(details->RankUpButton->GetSceneObject()));
  }
  EXPECT_EQ(Scripts::Inventory::Instance()->GetItem(id)->Rank, rank + 1) << id;
}

// The player has bought gems and tickets in the shop: the server holds them,
// the game fetches them.
void BuyCurrencyInTheShop(ScriptedPlayer& player, const std::filesystem::path& data) {
  ASSERT_TRUE(E2E::SetServerCurrency(data, "HA", 500));
  ASSERT_TRUE(E2E::SetServerCurrency(data, "SC", 100));
  Scripts::Inventory::Instance()->FetchInventory();
  ASSERT_TRUE(E2E::Until(player, [] {
    return Economy::Instance()->Balance("HA") == 500 && Economy::Instance()->Balance("SC") == 100;
  }, 600));
}

// From the vidlings list: the vidling's card opens its details; the rank-up
// plays its cut-scene, leads to the games page and the room celebrates.
void RankUpAVidling(ScriptedPlayer& player) {
  auto* panel = Scripts::UI::Panel::FindPanel<Scripts::UI::ManagerPanel>();
  ASSERT_NE(panel, nullptr);
  auto cardOf = [panel]() -> Scripts::UI::ManagerCard* {
    for (const auto& c : panel->ManagerUIs)
      if (c && c->Manager && c->Manager->ItemId == "vid_ava") return c.Get();
    return nullptr;
  };
  ASSERT_NE(cardOf(), nullptr) << "the vidling the first goal brought is listed";
  const int statUps = Games()->StatUpsFinished;
  RankUpThroughTheDetails(
      player, "vid_ava",
      [&cardOf] {
        Scripts::UI::ManagerCard* card = cardOf();
        return card && ScriptedPlayer::Tap(card->BackgroundButton->GetSceneObject());
      },
      "vidling");
  if (::testing::Test::HasFatalFailure()) return;
  // The cut-scene is tapped through; the games page shows the room celebrate.
  ASSERT_TRUE(E2E::Until(player, [] { return Scripts::UI::Panel::IsActive<Scripts::UI::GeneratorsPanel>(); }, 1500))
      << "the rank-up leads to the games page";
  EXPECT_TRUE(E2E::Until(player, [statUps] { return Games()->StatUpsFinished > statUps; }, 1500))
      << "the vidling's room celebrates";
  player.Shot("vidling-ranked-up");
}

// From the game library: the card the second room's unlock brought is ranked
// up through its details, with the game's cut-scene.
void RankUpAGameFromTheLibrary(ScriptedPlayer& player, const std::filesystem::path& data) {
  // A game card from the shop (the sample's first rooms bring none on
  // unlock): one of a room this world shows, whose missing cards are for sale.
  std::string gameId;
  for (const auto& business : Scripts::Managers::Instance()->AllBusinesses)
    if (gameId.empty() && Games()->FindDisplay(business.AffectId) &&
        (business.Rarity == Scripts::Rarity::Common || business.Rarity == Scripts::Rarity::Rare))
      gameId = business.Id;
  ASSERT_FALSE(gameId.empty()) << "a game card of a room of this world";
  // Its room is unlocked first: the library upgrades the games of open rooms.
  // Rooms open in slot order, so every room up to it is unlocked.
  const std::string room = Scripts::Managers::Instance()->GetItemDefinition(gameId)->AffectId;
  auto& slots = Scripts::Generators::Instance()->ActiveGenerators;
  const auto last = std::find_if(slots.begin(), slots.end(), [&](const auto& s) { return s.Id() == room; });
  ASSERT_NE(last, slots.end()) << room;
  for (size_t i = 0; i <= static_cast<size_t>(last - slots.begin()); ++i) {
    if (slots[i].SaveData->Level > 0) continue;
    SetViews(1e15);
    player.Frames(2);
    ASSERT_TRUE(ScriptedPlayer::Tap(RoomPath(i, "LockedGroup/UnlockButton"))) << room;
    player.Seconds(0.5);
    if (auto* popUp = E2E::WindowOf<Scripts::UI::NewRoomPopUp>(); popUp && popUp->IsOpen) {
      player.Seconds(1.6);
      popUp->BackgroundClicked();
    }
    player.Seconds(1);
  }
  if (!Scripts::Inventory::Instance()->IsOwned(gameId)) {
    ASSERT_TRUE(E2E::GiveServerCards(data, gameId, "Business", 1));
    Scripts::Inventory::Instance()->FetchInventory();
    ASSERT_TRUE(E2E::Until(player, [&gameId] { return Scripts::Inventory::Instance()->IsOwned(gameId); }, 600));
  }
  ASSERT_TRUE(ScriptedPlayer::Tap("GameLibraryButton"));
  ASSERT_TRUE(E2E::Until(player, [] { return Scripts::UI::Panel::IsActive<Scripts::UI::GameLibraryPanel>(); }, 120));
  player.Seconds(0.6);
  auto* library = Scripts::UI::Panel::FindPanel<Scripts::UI::GameLibraryPanel>();
  ASSERT_NE(library, nullptr);
  const std::string id = gameId;
  Scripts::UI::GameLibraryEntry* entry = library->FindEntry(id);
  ASSERT_TRUE(entry && entry->Instance && entry->UpgradeButton->Interactable) << "the owned game card can be upgraded";
  player.Shot("game-library");
  bool cutScene = false;
  RankUpThroughTheDetails(
      player, id,
      [library, id] {
        Scripts::UI::GameLibraryEntry* entry = library->FindEntry(id);
        return entry && ScriptedPlayer::Tap(entry->UpgradeButton->GetSceneObject());
      },
      "game");
  if (::testing::Test::HasFatalFailure()) return;
  EXPECT_TRUE(E2E::Until(player, [&cutScene] {
    auto* window = E2E::WindowOf<Scripts::UI::UpgradeGame>();
    cutScene = cutScene || (window && window->IsOpen);
    return cutScene && (!window || !window->IsOpen);
  }, 1500)) << "the game's cut-scene plays and closes at a tap";
  EXPECT_FALSE(ServerErrorShown());
}

// The first run of the world, the player's way.
void PlayTheFirstRun(ScriptedPlayer& player, const std::filesystem::path& data) {
  player.Seconds(2.5);  // the loading cover goes
  ASSERT_NE(Games(), nullptr);
  ASSERT_GE(Games()->Displays.size(), 3u);

  // Record a video: a cycle pays.
  const double before = Views();
  ASSERT_TRUE(ScriptedPlayer::Tap(RoomPath(0, "UnlockedContent/ComputerParent/TapToRecordButton")));
  player.Seconds(Slot(0).GetProductionTime() + 0.1);
  EXPECT_GT(Views(), before);
  player.Shot("recorded");

  // Upgrade the room a few levels.
  SetViews(1e7);
  const uint32_t level = Slot(0).SaveData->Level;
  for (int taps = 0; taps < 5; ++taps) {
    player.Frames(1);
    ScriptedPlayer::Tap(RoomPath(0, "UnlockedContent/UpgradeButton"));
  }
  EXPECT_GT(Slot(0).SaveData->Level, level);

  // Unlock the second room.
  ASSERT_TRUE(ScriptedPlayer::Tap(RoomPath(1, "LockedGroup/UnlockButton")));
  player.Seconds(0.5);
  EXPECT_EQ(Slot(1).SaveData->Level, 1u);
  if (auto* popUp = E2E::WindowOf<Scripts::UI::NewRoomPopUp>(); popUp && popUp->IsOpen) {
    player.Seconds(1.6);
    popUp->BackgroundClicked();
  }
  player.Seconds(1);

  // The first goal's crate brings the first room's vidling.
  ASSERT_TRUE(E2E::CollectOneGoal(player));
  ASSERT_TRUE(E2E::Until(player, [] {
    auto* revealer = E2E::WindowOf<Scripts::CrateReveal::CrateRevealer>();
    return !revealer || !revealer->IsOpen;
  }, 1200));

  // Hire the first room's editor (a card a grant brought, or added as one would).
  const Scripts::Configs::ItemDefinition* editor = ScriptedPlayer::OwnRoomEditor(0);
  ASSERT_NE(editor, nullptr);
  SetViews(std::max(Views(), Slot(0).AutomationCost() * 2));
  player.Seconds(0.5);
  ASSERT_TRUE(ScriptedPlayer::Tap(RoomPath(0, "UnlockedContent/AutomateButton")));
  player.Seconds(0.5);
  auto* hire = E2E::WindowOf<Scripts::UI::AutomateWindow>();
  ASSERT_TRUE(hire && hire->IsOpen);
  hire->HireTapped();
  EXPECT_TRUE(Slot(0).SaveData->Automated);
  player.Seconds(1);
  player.Shot("editor-hired");

  // The goal's vidling plays its unlock scene once the hire window has
  // closed; the player taps through it, then opens the vidlings list.
  ASSERT_TRUE(player.FinishCutScenes());
  ASSERT_TRUE(ScriptedPlayer::Tap("ManagersButton"));
  ASSERT_TRUE(E2E::Until(player, [] { return Scripts::UI::Panel::IsActive<Scripts::UI::ManagerPanel>(); }, 120));
  player.Seconds(1);
  if (auto* list = Scripts::UI::Panel::FindPanel<Scripts::UI::ManagerPanel>()) {
    EXPECT_TRUE(E2E::Shown(list->TitleText->GetSceneObject())) << "nothing over the list";
  }
  player.Shot("vidlings-list");

  BuyCurrencyInTheShop(player, data);
  if (::testing::Test::HasFatalFailure()) return;
  RankUpAVidling(player);
  if (::testing::Test::HasFatalFailure()) return;
  RankUpAGameFromTheLibrary(player, data);
  if (::testing::Test::HasFatalFailure()) return;

  ASSERT_TRUE(ScriptedPlayer::Tap("GameButton"));
  ASSERT_TRUE(E2E::Until(player, [] { return Scripts::UI::Panel::IsActive<Scripts::UI::GeneratorsPanel>(); }, 120));
  EXPECT_FALSE(ServerErrorShown());
}

// Reach the prestige cost and prestige through the details window; the
// presentation and the crate are tapped through.
void ReachThePrestigeCost(ScriptedPlayer& player) {
  ASSERT_TRUE(E2E::CollectUntilCanPrestige(player));
  ASSERT_TRUE(E2E::Until(player, E2E::PrestigeButtonShown, 1200));
}

void PrestigeThroughTheScreens(ScriptedPlayer& player, const char* moment, E2E::PrestigeWatch& watch) {
  ASSERT_TRUE(ScriptedPlayer::Tap("PrestigeButton"));
  player.Seconds(0.6);
  auto* details = E2E::WindowOf<Scripts::UI::PrestigeDetailsWindow>();
  ASSERT_TRUE(details && details->IsOpen);
  player.Shot(std::string(moment) + "-details");
  ASSERT_TRUE(ScriptedPlayer::Tap(details->ContinueButton->GetSceneObject()));
  EXPECT_FALSE(ScriptedPlayer::Tap(details->ContinueButton->GetSceneObject())) << "one prestige for two taps";
  ASSERT_TRUE(E2E::TapThroughToTheNextWorld(player, watch));
  EXPECT_TRUE(watch.SawLevelUp && watch.SawCounter);
}

void ExpectTheNextWorld(const PrestigeExpectation& e, const char* when) {
  SCOPED_TRACE(when);
  EXPECT_EQ(Prestige::Instance()->CurrentPrestige, e.CountBefore + 1);
  EXPECT_EQ(SaveGame::GlobalData->WorldIdToPrestigeCount["main"], e.CountBefore + 1);
  EXPECT_DOUBLE_EQ(Subscribers(), e.SubsBefore + e.Added) << "the subscribers once";
  ASSERT_NE(SaveGame::ActiveWorldData, nullptr);
  EXPECT_TRUE(SaveGame::ActiveWorldData->CompletedMissions.empty()) << "a new run";
  ASSERT_FALSE(Scripts::Generators::Instance()->ActiveGenerators.empty());
  EXPECT_EQ(Slot(0).SaveData->Level, 1u) << "the first room starts again";
  EXPECT_FALSE(Slot(0).SaveData->Automated);
  EXPECT_EQ(Slot(1).SaveData->Level, 0u);
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("PRESTIGE_STATUS", -1), 0);
}

// The session up to the moment the second prestige has reached the server.
// The caller ends the process there, so that prestige's reply is never handled.
void PlayUntilTheSecondPrestigeIsSent(ScriptedPlayer& player, const std::filesystem::path& data) {
  PlayTheFirstRun(player, data);
  if (::testing::Test::HasFatalFailure()) return;

  ReachThePrestigeCost(player);
  if (::testing::Test::HasFatalFailure()) return;
  const PrestigeExpectation first = Expect();
  const auto cardsBefore = E2E::OwnedCards();
  E2E::PrestigeWatch watch;
  PrestigeThroughTheScreens(player, "first-prestige", watch);
  if (::testing::Test::HasFatalFailure()) return;
  player.Shot("next-world");
  ExpectTheNextWorld(first, "after the first prestige");
  const auto replies = E2E::ServerPrestigeReplies(data);
  EXPECT_EQ(replies.size(), 1u);
  const auto granted = replies.empty() ? std::map<std::string, int>{} : E2E::GrantedCards(replies[0]);
  EXPECT_FALSE(granted.empty());
  const auto owned = E2E::OwnedCards();
  for (const auto& [id, count] : granted) {
    EXPECT_EQ(owned.count(id) ? owned.at(id) : 0, (cardsBefore.count(id) ? cardsBefore.at(id) : 0) + count) << id;
    const auto* item = Scripts::Catalog::Instance()->Find(id);
    if (item) {
      EXPECT_TRUE(watch.CardTexts.count(item->DisplayName)) << item->DisplayName << " shown in the crate";
    }
  }

  // A restart keeps everything.
  const double subs = Subscribers();
  ASSERT_TRUE(player.Restart());
  player.Seconds(2.5);
  ExpectTheNextWorld(first, "after a restart");
  EXPECT_DOUBLE_EQ(Subscribers(), subs);
  for (const auto& [id, count] : granted) EXPECT_EQ(E2E::OwnedCards()[id], owned.at(id)) << id;

  // The second prestige: sent, then the game is killed before its reply.
  ReachThePrestigeCost(player);
  if (::testing::Test::HasFatalFailure()) return;
  const PrestigeExpectation second = Expect();
  std::ofstream(data / "second.txt") << second.SubsBefore << " " << second.Added << " " << second.CountBefore;
  ASSERT_TRUE(ScriptedPlayer::Tap("PrestigeButton"));
  player.Seconds(0.6);
  auto* details = E2E::WindowOf<Scripts::UI::PrestigeDetailsWindow>();
  ASSERT_TRUE(details && ScriptedPlayer::Tap(details->ContinueButton->GetSceneObject()));
  player.Frames(1);
  for (int i = 0; i < 500 && E2E::ServerPrestigeReplies(data).size() < 2; ++i) usleep(10000);
  EXPECT_EQ(E2E::ServerPrestigeReplies(data).size(), 2u) << "the server took the second prestige";
}

class ScriptedSessionTest : public E2E::FingerTest {};

TEST_F(ScriptedSessionTest, ANewPlayersWholeSessionThroughTwoPrestigesTheSecondReplayed) {
  // The session runs in a child that is killed once the second prestige has
  // reached the server and before its reply is handled; the test then starts
  // the game again, as the player would.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    {
      // Never destroyed: the process ends with the game mid-flight, as a kill would.
      auto* player = new ScriptedPlayer(data.Path(), Shots());
      if (!player->Start()) ::_exit(90);
      PlayUntilTheSecondPrestigeIsSent(*player, data.Path());
    }
    ::_exit(::testing::Test::HasFailure() ? 4 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the session failed (its output says where); exit " << WEXITSTATUS(status);

  PrestigeExpectation second;
  std::ifstream(data.Path() / "second.txt") >> second.SubsBefore >> second.Added >> second.CountBefore;
  ASSERT_EQ(second.CountBefore, 1);
  const auto replies = E2E::ServerPrestigeReplies(data.Path());
  ASSERT_EQ(replies.size(), 2u);

  // The next start replays the prestige once and shows what the server granted.
  ScriptedPlayer player(data.Path(), Shots());
  ASSERT_TRUE(player.Start());
  E2E::PrestigeWatch watch;
  ASSERT_TRUE(E2E::TapThroughToTheNextWorld(player, watch));
  EXPECT_TRUE(watch.SawLevelUp && watch.SawCounter) << "the replay shows the screens again";
  player.Seconds(1);
  player.Shot("after-the-replay");
  ExpectTheNextWorld(second, "after the replay");
  EXPECT_EQ(E2E::ServerPrestigeReplies(data.Path()).size(), 2u) << "no third prestige on the server";
  const auto onServer = E2E::ServerCards(data.Path());
  const auto owned = E2E::OwnedCards();
  std::map<std::string, int> granted;
  for (const auto& reply : replies)
    if (reply.value("PrestigeCount", 0) == 2) granted = E2E::GrantedCards(reply);
  EXPECT_FALSE(granted.empty()) << "the second prestige's reply";
  for (const auto& [id, count] : granted) {
    EXPECT_EQ(owned.count(id) ? owned.at(id) : 0, onServer.count(id) ? onServer.at(id) : 0) << id << " as the server holds it";
    const auto* item = Scripts::Catalog::Instance()->Find(id);
    if (item) {
      EXPECT_TRUE(watch.CardTexts.count(item->DisplayName)) << item->DisplayName << " shown in the crate";
    }
  }
}

}  // namespace
