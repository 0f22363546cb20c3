// A prestige the way the player makes it, against the real local backend:
// the details window (Continue inert until the goals allow it, one prestige
// for two taps), the level-up screen, the subscriber counter, the crate, and
// the next prestige's world with the right counters and the server's cards;
// a restart keeps it all. A prestige whose reply was lost replays once at the
// next start and shows what the server granted. Pictures of the screens go
// to <build>/prestige-shots.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "backend/rules/run_rules.h"
#include "backend/save_game.h"
#include "backend/config/config.h"
#include "core/catalog.h"
#include "core/economy.h"
#include "core/generators.h"
#include "core/inventory.h"
#include "core/prestige.h"
#include "core/worlds.h"
#include "engine/core/player_prefs.h"
#include "engine/core/sqlite_db.h"
#include "engine/ui/input.h"
#include "game/game_app.h"
#include "meta/missions.h"
#include "screens/crate_reveal/crate_revealer.h"
#include "screens/hud/main_ui.h"
#include "screens/overlays/loading_screen.h"
#include "screens/prestige/level_up_screen.h"
#include "screens/prestige/prestige_details_window.h"
#include "screens/prestige/prestige_screens.h"
#include "screens/prestige/sub_counter_screen.h"
#include "screens/window_manager.h"
#include "server/local_backend.h"
#include "toolkit/orr_format.h"
#include "tests/e2e/prestige_steps.h"
#include "tests/e2e/finger_test.h"
#include "tests/e2e/picture_checks.h"
#include "tests/e2e/scripted_player.h"

namespace {

using E2E::ScriptedPlayer;
using namespace E2E;
using Scripts::Economy;
using Scripts::Prestige;
using Scripts::SaveGame;
using Scripts::UI::LevelUpScreen;
using Scripts::UI::PrestigeDetailsWindow;
using Scripts::UI::SubCounterScreen;
using Scripts::UI::WindowManager;
using Json = nlohmann::json;

// Plays a prestige through scripted taps and checks it from three sides: the widgets on screen,
// the game's own state and the replies stored by the server. Subscribers, views and cards are read
// before the prestige, and the later expectations are worked out from them. One test goes through
// the screens in a single process and then restarts. The other lets a child process send the
// prestige and exit, then starts the game again in the same data folder, so the folder is all that
// passes between the two.
std::filesystem::path Shots() { return std::filesystem::path(std::getenv("VIDHOUSE_BUILD_DIR")) / "prestige-shots"; }

// Comes to 33.75, the TotalCurrency the new world must start with; a total carried over from the
// old run would not match.
constexpr double NewWorldViews = 45 * 0.75;

class PrestigeScreensE2ETest : public FingerTest {};

TEST_F(PrestigeScreensE2ETest, APrestigeThroughTheScreensArrivesInTheNextWorldWithTheServersCards) {
  ScriptedPlayer player(data.Path(), Shots());
  ASSERT_TRUE(player.Start());
  player.Seconds(2.5);
  ASSERT_TRUE(WindowOf<PrestigeDetailsWindow>()) << "built in the world's window layer";

  // Before the goals allow it the display hides its prestige button, and
  // the window opened another way takes no tap on Continue.
  EXPECT_FALSE(ScriptedPlayer::Tap("PrestigeButton"));
  auto* details = WindowOf<PrestigeDetailsWindow>();
  // Opening the window through the manager goes round the hidden button, so that Continue's own
  // check is what gets tested.
  WindowManager::Instance()->ShowWindow(details, true);
  player.Seconds(0.6);
  ASSERT_TRUE(details->IsOpen);
  EXPECT_FALSE(ScriptedPlayer::Tap(details->ContinueButton->GetSceneObject()));
  Prestige::Instance()->PrestigeMethod({}, false);  // nor does the prestige itself start
  EXPECT_FALSE(Prestige::Instance()->PrestigeInProgress);
  EXPECT_EQ(SaveGame::GlobalData->WorldIdToPrestigeCount["main"], 0);
  // A missing key reads as 0 here and passes; the value 1 is what must not have been stored.
  EXPECT_NE(Engine::PlayerPrefs::GetInt("PRESTIGE_STATUS", 0), 1);
  ASSERT_TRUE(ScriptedPlayer::Tap(details->CloseButton->GetSceneObject()));
  player.Seconds(0.6);
  EXPECT_FALSE(details->IsOpen);

  // The run: the first room well upgraded, the goals collected.
  auto& slots = Scripts::Generators::Instance()->ActiveGenerators;
  ASSERT_FALSE(slots.empty());
  // Raised well above the starting level, so that the return to level 1 in the next world is a
  // visible change.
  slots[0].SaveData->Level = 25;
  ASSERT_TRUE(CollectUntilCanPrestige(player));
  // Subscribers and views have to be read before the prestige, because it adds to the first and
  // starts the second afresh. With 100 subscribers and views worth 40 more, the counter and the
  // balance must both reach 140.
  const double subsBefore = Economy::Instance()->Balance("SU");
  const double views = Economy::Instance()->Balance(Economy::ActiveTotalWorldCurrency());
  const auto row = Scripts::Worlds::Instance()->GetWorldPrestigeConfig(0);
  ASSERT_TRUE(row);
  const int added = *Scripts::RunRules::SubscribersForViews(views, row->SubModifier, row->MinSubs);
  // Taken before the crate is granted, as the base for the card counts compared at the end.
  const auto cardsBefore = OwnedCards();

  // The display shows its prestige button once its bar has filled.
  ASSERT_TRUE(Until(player, [] {
    Engine::SceneObject* button = ScriptedPlayer::Find("PrestigeButton");
    return button && button->ActiveInHierarchy();
  }, 1200));
  ASSERT_TRUE(ScriptedPlayer::Tap("PrestigeButton"));
  player.Seconds(0.6);
  details = WindowOf<PrestigeDetailsWindow>();
  // The screens show one more than the stored count: the count goes from 0 to 1 in this prestige,
  // and the text reads 2.
  EXPECT_EQ(details->LevelText->GetText(), "Level 2");
  EXPECT_EQ(details->NewRank->GetText(), "2");
  EXPECT_FALSE(details->PackText->GetText().empty()) << "the reward pack is named";
  EXPECT_TRUE(E2E::Shown(details->ContinueButton->GetSceneObject()));
  DocShot(player, "prestige-details");

  // Two quick taps on Continue: one prestige.
  Engine::SceneObject* go = details->ContinueButton->GetSceneObject();
  ASSERT_TRUE(ScriptedPlayer::Tap(go));
  EXPECT_TRUE(Prestige::Instance()->PrestigeInProgress);
  EXPECT_FALSE(ScriptedPlayer::Tap(go)) << "Continue went inert on the first tap";

  // The level-up screen, after its white flash.
  ASSERT_TRUE(Until(player, [] {
    // An open window is not enough: the screen must also be waiting for a tap, or the taps that
    // follow could come too early.
    auto* s = WindowOf<LevelUpScreen>();
    return s && s->IsOpen && s->WaitingForTap();
  }, 2000));
  auto* levelUp = WindowOf<LevelUpScreen>();
  EXPECT_EQ(levelUp->Level->GetText(), "2");
  auto* cover = Scripts::UI::LoadingScreen::Instance();
  EXPECT_FALSE(cover && cover->IsShowing()) << "the prestige's loading cover has gone";
  // Shown rejects a widget below half opacity, so these frames let the level text settle before it
  // is checked and pictured.
  player.Frames(20);
  EXPECT_TRUE(E2E::Shown(levelUp->Level->GetSceneObject()));
  DocShot(player, "prestige-level-up");

  // A new vidling arriving mid-prestige is kept and does not stall it.
  std::string newVidling;
  // Picks the first manager of the main world that is not yet owned, so its arrival is new to the
  // inventory and can be told apart from the cards owned before.
  for (const auto& [id, def] : Scripts::Configs::Config::Instance()->Managers)
    if (def.World == "main" && !Scripts::Inventory::Instance()->IsOwned(id)) {
      newVidling = id;
      break;
    }
  ASSERT_FALSE(newVidling.empty());
  // This adds one card outside the server's grant, so the comparisons below have to allow for it.
  Scripts::Inventory::Instance()->AddLocalItems(std::vector<std::pair<std::string, int32_t>>{{newVidling, 1}}, true);

  ASSERT_TRUE(E2E::TapPrestigeScreens());
  ASSERT_TRUE(Until(player, [] {
    auto* s = WindowOf<SubCounterScreen>();
    return s && s->IsOpen && s->WaitingForTap();
  }, 2000));
  auto* counter = WindowOf<SubCounterScreen>();
  EXPECT_EQ(counter->SubsAwarded->GetText(), "Total Subs");
  // The counter shows the whole new total and not just the gain, formatted by the same function as
  // the expected text.
  EXPECT_EQ(counter->SubText->GetText(), Scripts::Orrindale::Orr::FormatAmount(subsBefore + added));
  EXPECT_EQ(counter->ViewText->GetText(), Scripts::Orrindale::Orr::FormatAmount(0));
  player.Frames(15);
  EXPECT_TRUE(E2E::Shown(counter->SubText->GetSceneObject()));
  DocShot(player, "prestige-sub-counter");

  // Passed in before the taps start, because the crate's cards have left the screen by the time
  // the next world is reached.
  PrestigeWatch watch;
  ASSERT_TRUE(TapThroughToTheNextWorld(player, watch));

  // The next prestige's world.
  Prestige* prestige = Prestige::Instance();
  EXPECT_EQ(prestige->CurrentPrestige, 1);
  EXPECT_EQ(SaveGame::GlobalData->WorldIdToPrestigeCount["main"], 1);
  EXPECT_DOUBLE_EQ(Economy::Instance()->Balance("SU"), subsBefore + added) << "the subscribers once";
  EXPECT_DOUBLE_EQ(SaveGame::ActiveWorldData->TotalCurrency, NewWorldViews) << "a new run";
  EXPECT_TRUE(SaveGame::ActiveWorldData->CompletedMissions.empty());
  ASSERT_FALSE(Scripts::Generators::Instance()->ActiveGenerators.empty());
  EXPECT_EQ(Scripts::Generators::Instance()->ActiveGenerators[0].SaveData->Level, 1u) << "the first room starts again";
  // The default of -1 tells a stored 0 from a missing key, so this passes if the status was really
  // written back.
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("PRESTIGE_STATUS", -1), 0);

  // The crate's cards are the server's.
  const auto replies = ServerPrestigeReplies(data.Path());
  // The two taps on Continue must have left a single reply; a second one would mean the server had
  // granted the pack twice.
  ASSERT_EQ(replies.size(), 1u) << "one prestige on the server";
  const auto granted = GrantedCards(replies[0]);
  ASSERT_FALSE(granted.empty()) << "the prestige pack grants cards";
  auto cardsAfter = OwnedCards();
  for (const auto& [id, count] : granted) {
    const int before = cardsBefore.count(id) ? cardsBefore.at(id) : 0;
    // The granted pack may happen to hold the vidling added above. Then both sources count: none
    // owned before, 2 granted and 1 added must give 3.
    const int extra = id == newVidling ? 1 : 0;
    EXPECT_EQ(cardsAfter[id], before + count + extra) << id;
    const auto* item = Scripts::Catalog::Instance()->Find(id);
    ASSERT_TRUE(item && !item->DisplayName.empty()) << id;
    EXPECT_TRUE(watch.CardTexts.count(item->DisplayName)) << item->DisplayName << " shown in the crate";
  }
  for (const auto& [id, count] : cardsAfter)
    if (!granted.count(id) && id != newVidling) {
      // Cards outside the grant must keep their earlier count, with 0 for one that was not owned.
      EXPECT_EQ(count, cardsBefore.count(id) ? cardsBefore.at(id) : 0) << id;
    }
  EXPECT_TRUE(Scripts::Inventory::Instance()->IsOwned(newVidling)) << "the vidling that came mid-prestige is kept";

  // A restart keeps everything.
  ASSERT_TRUE(player.Restart());
  player.Seconds(1);
  EXPECT_EQ(Prestige::Instance()->CurrentPrestige, 1);
  EXPECT_DOUBLE_EQ(Economy::Instance()->Balance("SU"), subsBefore + added);
  EXPECT_EQ(Scripts::Generators::Instance()->ActiveGenerators[0].SaveData->Level, 1u);
  // The vidling that came mid-prestige was added on the device only (no
  // grant brought it), so the server's inventory the restart fetches lacks it.
  for (const auto& [id, count] : granted)
    EXPECT_EQ(OwnedCards()[id], cardsAfter[id] - (id == newVidling ? 1 : 0)) << id;
  // Still one reply, so the restart did not send the finished prestige again.
  EXPECT_EQ(ServerPrestigeReplies(data.Path()).size(), 1u);
  EXPECT_FALSE(Prestige::Instance()->PrestigeInProgress);
}

TEST_F(PrestigeScreensE2ETest, APrestigeWhoseReplyWasLostReplaysOnceAndShowsWhatTheServerGranted) {
  double subsBefore = 0, views = 0;
  std::map<std::string, int> cardsBefore;
  // The prestige is sent through the details window; the game is killed
  // before the reply is handled.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The exit code records how far the child came: 90 when the game did not start, 1 when the
    // prestige button was not reached and tapped, 2 when Continue took no tap, 3 when no reply was
    // stored in time, and 0 when one was.
    int code = 90;
    {
      // Still alive when the child calls _exit, so its destructor does not run and the game gets
      // no orderly shutdown, as when it is killed.
      ScriptedPlayer player(data.Path());
      if (player.Start()) {
        player.Seconds(2.5);
        code = 1;
        auto buttonShown = [] {
          Engine::SceneObject* button = ScriptedPlayer::Find("PrestigeButton");
          return button && button->ActiveInHierarchy();
        };
        if (CollectUntilCanPrestige(player) && Until(player, buttonShown, 1200) &&
            ScriptedPlayer::Tap("PrestigeButton")) {
          player.Seconds(0.6);
          code = 2;
          // The parent cannot see the child's variables, so the figures travel in a file. The
          // stream is a temporary and closes at the end of the statement; _exit would not flush
          // one left open.
          std::ofstream(data.Path() / "before.txt")
              << Economy::Instance()->Balance("SU") << " "
              << Economy::Instance()->Balance(Economy::ActiveTotalWorldCurrency());
          auto* window = WindowOf<PrestigeDetailsWindow>();
          if (window && ScriptedPlayer::Tap(window->ContinueButton->GetSceneObject())) {
            // A single frame is stepped after the tap, and none afterwards.
            player.Frames(1);
            code = 3;
            // Polls the server's store for up to 5 seconds, 500 waits of 10 ms, without stepping
            // the game, so the reply can be stored while the game does not get to handle it.
            for (int i = 0; i < 500 && ServerPrestigeReplies(data.Path()).empty(); ++i) usleep(10000);
            if (!ServerPrestigeReplies(data.Path()).empty()) code = 0;
          }
        }
      }
      ::_exit(code);
    }
  }
  int status = 0;
  // Waits until the child has gone, so that two games do not use the data folder at once.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the first run stopped at step " << WEXITSTATUS(status);
  std::ifstream(data.Path() / "before.txt") >> subsBefore >> views;
  // Read before the second start, so these are the cards of the lost reply and not of anything the
  // replay might send.
  const auto replies = ServerPrestigeReplies(data.Path());
  ASSERT_EQ(replies.size(), 1u);
  const auto granted = GrantedCards(replies[0]);
  ASSERT_FALSE(granted.empty()) << "the prestige pack grants cards";

  ScriptedPlayer player(data.Path(), Shots());
  ASSERT_TRUE(player.Start());
  PrestigeWatch watch;
  ASSERT_TRUE(TapThroughToTheNextWorld(player, watch));
  EXPECT_TRUE(watch.SawLevelUp && watch.SawCounter) << "the replay shows the screens again";
  const auto row = Scripts::Worlds::Instance()->GetWorldPrestigeConfig(0);
  ASSERT_TRUE(row);
  EXPECT_DOUBLE_EQ(Economy::Instance()->Balance("SU"),
                   subsBefore + *Scripts::RunRules::SubscribersForViews(views, row->SubModifier, row->MinSubs))
      << "counted once";
  EXPECT_EQ(Prestige::Instance()->CurrentPrestige, 1);
  EXPECT_EQ(ServerPrestigeReplies(data.Path()).size(), 1u) << "no second prestige on the server";
  const auto owned = OwnedCards();
  const auto onServer = ServerCards(data.Path());
  for (const auto& [id, count] : granted) {
    EXPECT_GE(owned.count(id) ? owned.at(id) : 0, count) << id << " owned, from the server";
    // Having at least the granted count would also pass if the cards were added twice. Equality
    // with the server rules that out: with 3 on the server the device must hold 3, not 6.
    EXPECT_EQ(owned.count(id) ? owned.at(id) : 0, onServer.count(id) ? onServer.at(id) : 0) << id << " not added twice";
    const auto* item = Scripts::Catalog::Instance()->Find(id);
    ASSERT_TRUE(item && !item->DisplayName.empty()) << id;
    EXPECT_TRUE(watch.CardTexts.count(item->DisplayName)) << item->DisplayName << " shown in the crate";
  }
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("PRESTIGE_STATUS", -1), 0);
}

}  // namespace
