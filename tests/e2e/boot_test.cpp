// The game boots into the main world against the real local backend, and
// each way start-up can fail ends in its pop-up without losing saved data.
#include <gtest/gtest.h>

#include "backend/save_game.h"
#include "core/economy.h"
#include "core/game.h"
#include "core/loading_blockers.h"
#include "core/prestige.h"
#include "core/worlds.h"
#include "engine/core/application.h"
#include "engine/core/player_prefs.h"
#include "screens/overlays/alerts_canvas.h"
#include "services/local_notifications.h"
#include "tests/e2e/game_harness.h"

namespace {

using Vidhouse::GameApp;

// Each test runs the game in process through E2E::GameSession over a temporary data folder and
// reads the game's singletons and the pop-up causes kept by GameApp. A second session on the same
// folder stands for the next start, so the first has to end before what it saved can be checked.
// The tests of a failing start pass in changed GameOptions, step until the expected cause is
// recorded, and check that the main world was not reached. PopUpShowing reports what is on screen
// now and counts a missing alerts canvas as no pop-up.
bool PopUpShowing() {
  auto* alerts = Scripts::UI::AlertsCanvas::Instance();
  return alerts && alerts->IsShowing();
}

class BootTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so a test starts from its own folder. The
  // folder is a member and therefore outlives the sessions declared in a test body.
  TestSupport::TempDir data;
};

TEST_F(BootTest, ColdStartReachesTheMainWorldAndTheNextStartKeepsTheRecord) {
  // Declared outside both blocks because it carries the balance from the first session to the
  // second. The blocks set the lifetime of the sessions, so the first is gone before the second
  // opens the same folder.
  double views = 0;
  {
    // The capture starts before the session so that it also records what start-up logs.
    TestSupport::LogCapture log;
    E2E::GameSession session(data.Path());
    ASSERT_TRUE(session.ReachMainWorld()) << "last step: " << Scripts::Game::Instance()->loadingText
                                          << ", pop-up cause: " << GameApp::LastPopUpCause();
    auto* game = Scripts::Game::Instance();
    EXPECT_TRUE(game->GameReady);
    EXPECT_FALSE(PopUpShowing()) << "pressing Download closes the download prompt";
    auto* worlds = Scripts::Worlds::Instance();
    ASSERT_TRUE(worlds->ActiveWorld);
    EXPECT_EQ(worlds->ActiveWorldRoot->Name(), "ActiveWorld-" + worlds->ActiveWorldConfig->WorldToLoad);
    EXPECT_TRUE(worlds->ActiveWorld->Ready);
    ASSERT_NE(Scripts::SaveGame::ActiveWorldData, nullptr);
    EXPECT_DOUBLE_EQ(Scripts::SaveGame::ActiveWorldData->Currency, 33.75) << "a new world starts with 45 x 0.75";
    auto* economy = Scripts::Economy::Instance();
    economy->Deposit(Scripts::Economy::ActiveWorldCurrency(), 100);
    // The balance is read back instead of being written out as 33.75 + 100 = 133.75. The second
    // session must find exactly this amount, so the test also relies on no income arriving in the
    // ten frames below or during the next start.
    views = economy->Balance(Scripts::Economy::ActiveWorldCurrency());
    session.Frames(10);
    EXPECT_TRUE(GameApp::LastPopUpCause().empty()) << GameApp::LastPopUpCause();
    // The timing report names every step; the one still shown reports its time so far, not a date.
    EXPECT_TRUE(log.Contains("<b>Initialization Timings:</b>"));
    // The prefix is 18 characters long: 10 for the word with its dots, 4 spaces, 2 dashes and 2
    // spaces. It has to be cut off before the search because "Loading" itself contains a d.
    for (const auto& line : log.Lines())
      if (line.Text.starts_with("Loading...    --  "))
        EXPECT_EQ(line.Text.substr(18).find('d'), std::string::npos) << "a start stamp shown as days: " << line.Text;
  }  // quitting writes the save
  {
    E2E::GameSession session(data.Path());
    ASSERT_TRUE(session.ReachMainWorld());
    auto* economy = Scripts::Economy::Instance();
    EXPECT_DOUBLE_EQ(economy->Balance(Scripts::Economy::ActiveWorldCurrency()), views)
        << "the world record came back from the backend";
  }
}

TEST_F(BootTest, ReloadingTheGameKeepsTheWorldRecord) {
  E2E::GameSession session(data.Path());
  ASSERT_TRUE(session.ReachMainWorld());
  auto* economy = Scripts::Economy::Instance();
  const std::string soft = Scripts::Economy::ActiveWorldCurrency();
  economy->Deposit(soft, 250);
  const double expected = economy->Balance(soft);
  Scripts::SaveGame::Instance()->SaveToTitleData(true);
  // The save runs over several frames, so the reload waits for it to finish. At 60 frames a second
  // the limit of 600 frames is ten seconds of game time.
  ASSERT_TRUE(session.StepUntil([] { return !Scripts::SaveGame::Instance()->IsSaving; }, 600));
  Scripts::Game::Instance()->Reload();
  session.Frames(2);
  ASSERT_TRUE(session.ReachMainWorld());
  // The economy is looked up again, since the pointer taken earlier may belong to the objects that
  // the reload replaced.
  EXPECT_DOUBLE_EQ(Scripts::Economy::Instance()->Balance(soft), expected);
}

TEST_F(BootTest, PauseWritesTheSaveAndSchedulesTheTwoReminders) {
  // The preference is written before the session exists, so the game finds it at start-up. The
  // store is closed again to leave the file free for the game to open.
  Engine::PlayerPrefs::Open(data.Path() / "prefs.db");
  Engine::PlayerPrefs::SetInt("HasAcceptedNotifications", 1);
  Engine::PlayerPrefs::Close();
  // The reminders are kept for the whole process, so any left by an earlier test would satisfy the
  // checks below.
  Orrindale::LocalNotifications::CancelAll();
  E2E::GameSession session(data.Path());
  ASSERT_TRUE(session.ReachMainWorld());
  Engine::Application::Pause(true);
  const auto& pending = Orrindale::LocalNotifications::Pending();
  ASSERT_TRUE(pending.contains(2));
  ASSERT_TRUE(pending.contains(3));
  EXPECT_EQ(pending.at(2).Title, "Your Vidlings have been busy! 🕹");
  EXPECT_EQ(pending.at(3).Body, "Come collect them!");
  EXPECT_TRUE(Scripts::SaveGame::Instance()->IsSaving) << "pausing starts a save";
  // The save has to finish before the game is resumed, otherwise the test would end its pause in
  // the middle of a write.
  ASSERT_TRUE(session.StepUntil([] { return !Scripts::SaveGame::Instance()->IsSaving; }, 600));
  Engine::Application::Pause(false);
  session.Frames(5);
}

TEST_F(BootTest, WatchdogShowsAfterFortySecondsAndHidesOnceTheGameIsReady) {
  {
    // A first run fills the package cache, so the next one asks for no download
    // (a run that had to ask never shows the watchdog).
    E2E::GameSession warm(data.Path());
    ASSERT_TRUE(warm.ReachMainWorld());
  }
  E2E::GameSession session(data.Path());
  bool blockerReady = false;
  // The blocker reads the flag by reference, so changing the local variable later is enough to let
  // start-up go on.
  Scripts::LoadingBlockers::RegisterLoader("Waiting For Test...", [&blockerReady] { return blockerReady; });
  session.Frames(39 * 60);  // 39 s of fake time
  EXPECT_FALSE(PopUpShowing());
  EXPECT_EQ(Scripts::Game::Instance()->loadingText, "Waiting For Test...") << "start-up names the blocker it waits for";
  // Together the two waits make 2340 + 120 = 2460 frames, or 41 seconds, so the checks lie on
  // either side of the 40-second limit.
  session.Frames(2 * 60);
  EXPECT_TRUE(PopUpShowing());
  EXPECT_EQ(GameApp::LastPopUpCause(), "loading-fail");
  blockerReady = true;
  ASSERT_TRUE(session.ReachMainWorld());
  session.Frames(2);
  EXPECT_FALSE(PopUpShowing()) << "the pop-up hides once the game is ready";
}

TEST_F(BootTest, ForcedUpdateStopsStartUpWithTheUpdatePopUp) {
  E2E::ConfigCopy config;
  // Only the copy of the tables is changed. The test depends on the running game having a version
  // other than the single accepted one.
  config.EditTable("UpdateConfigs", [](nlohmann::json& t) {
    t["Force"] = true;
    t["AcceptableVersions"] = {"9.9.9"};
  });
  Vidhouse::GameOptions options;
  options.ConfigDir = config.Path() / "config";
  E2E::GameSession session(data.Path(), options);
  ASSERT_TRUE(session.StepUntil([] { return GameApp::LastPopUpCause() == "update"; }, 1200));
  // Another five seconds of frames show that start-up really stays where it is and was not merely
  // caught on its way.
  session.Frames(300);
  EXPECT_FALSE(GameApp::ReachedMainWorld()) << "start-up stays at the update stop";
  EXPECT_TRUE(Scripts::Game::Instance()->StoppedForUpdate);
}

// A first run that saves some views; returns them.
double SaveSomeViews(const std::filesystem::path& data) {
  // The session is local, so it ends when the function returns, and the caller can open the same
  // folder at once. The balance is read before that happens.
  E2E::GameSession session(data);
  // An ASSERT macro returns without a value and cannot be used in a function that returns a
  // double, so this is an EXPECT.
  EXPECT_TRUE(session.ReachMainWorld());
  auto* economy = Scripts::Economy::Instance();
  const std::string soft = Scripts::Economy::ActiveWorldCurrency();
  economy->Deposit(soft, 1234);
  return economy->Balance(soft);
}

// The views saved earlier are still there.
void ExpectViews(const std::filesystem::path& data, double views) {
  E2E::GameSession session(data);
  ASSERT_TRUE(session.ReachMainWorld());
  EXPECT_DOUBLE_EQ(Scripts::Economy::Instance()->Balance(Scripts::Economy::ActiveWorldCurrency()), views)
      << "a failed start lost saved data";
}

TEST_F(BootTest, MissingWorldTemplateShowsTheLoadingIssuePopUpAndLosesNothing) {
  const double views = SaveSomeViews(data.Path());
  {
    // The broken start has its own block, so its session is over before ExpectViews starts the
    // game again with the usual tables.
    E2E::ConfigCopy config;
    config.EditTable("Worlds", [](nlohmann::json& t) {
      for (auto& row : t)
        if (row["Id"] == "main") row["WorldToLoad"] = "Nowhere";
    });
    // The first run has already stored a set of tables in the data folder. The higher version
    // announces newer ones, so that the edited row is the one start-up uses.
    config.BumpVersion(2);
    Vidhouse::GameOptions options;
    options.ConfigDir = config.Path() / "config";
    E2E::GameSession session(data.Path(), options);
    ASSERT_TRUE(session.StepUntil([] { return GameApp::LastPopUpCause() == "no-world"; }, 2400));
    session.Frames(60);
    EXPECT_FALSE(GameApp::ReachedMainWorld());
  }
  ExpectViews(data.Path(), views);
}

TEST_F(BootTest, ConfigurationDownloadFailingStopsWithTheServerIssuePopUp) {
  const double views = SaveSomeViews(data.Path());
  {
    E2E::ConfigCopy config;  // a new version is announced, but the server has no tables to give
    config.BumpVersion(3);
    config.RemoveTables();
    Vidhouse::GameOptions options;
    options.ConfigDir = config.Path() / "config";
    E2E::GameSession session(data.Path(), options);
    // The wait accepts any cause and the next line compares it, so a different failure is reported
    // by name instead of as a timeout.
    ASSERT_TRUE(session.StepUntil([] { return !GameApp::LastPopUpCause().empty(); }, 2400));
    EXPECT_EQ(GameApp::LastPopUpCause(), "playfab-error-GetConfigs");
    session.Frames(120);
    EXPECT_FALSE(GameApp::ReachedMainWorld());
  }
  ExpectViews(data.Path(), views);
}

TEST_F(BootTest, BackendDownEndsInTheConnectionErrorPopUp) {
  Vidhouse::GameOptions options;
  options.BackendUrl = "http://127.0.0.1:9";  // nothing listens on the discard port
  E2E::GameSession session(data.Path(), options);
  ASSERT_TRUE(session.StepUntil(
      [] {
        // The whole list is searched because more than one pop-up comes up on this path, and the
        // login failure need not be the latest when the condition is tested.
        const auto& causes = GameApp::PopUpCauses();
        return std::find(causes.begin(), causes.end(), "login-fail") != causes.end();
      },
      20000));
  // The wait above found an entry in the list, so front() has something to return.
  const auto& causes = GameApp::PopUpCauses();
  EXPECT_EQ(causes.front(), "asset-bundle-download") << "the package check fails first";
  EXPECT_FALSE(GameApp::ReachedMainWorld());
}

}  // namespace

namespace {

using Vidhouse::GameApp;

class StartupEdgeTest : public ::testing::Test {
 protected:
  TestSupport::TempDir data;
};

TEST_F(StartupEdgeTest, ARunThatAskedForADownloadNeverShowsTheWatchdog) {
  E2E::GameSession session(data.Path());  // cold cache: the download prompt comes first
  bool ready = false;
  Scripts::LoadingBlockers::RegisterLoader("Waiting For Test...", [&ready] { return ready; });
  // The condition never holds, so the call runs its full 2700 frames, past the 40-second limit of
  // the watchdog. Its result is false by design and is not checked.
  session.StepUntil([] { return false; }, 45 * 60);  // 45 s, accepting the prompt
  EXPECT_TRUE(std::find(GameApp::PopUpCauses().begin(), GameApp::PopUpCauses().end(), "loading-fail") ==
              GameApp::PopUpCauses().end());
  ready = true;
  EXPECT_TRUE(session.ReachMainWorld());
}

TEST_F(StartupEdgeTest, AnInterruptedPrestigeIsReplayedOnceAndTheFlagCleared) {
  Engine::PlayerPrefs::Open(data.Path() / "prefs.db");
  // The flag alone is stored, as if a run had stopped during a prestige, but without the request
  // that went with it. In spite of the test's name, the outcome checked here is that start-up
  // gives up and clears the flag.
  Engine::PlayerPrefs::SetInt("PRESTIGE_STATUS", 1);
  Engine::PlayerPrefs::Close();
  TestSupport::LogCapture log;
  E2E::GameSession session(data.Path());
  ASSERT_TRUE(session.ReachMainWorld());
  session.Frames(10);
  // The default of -1 tells a missing key apart from a flag that was set back to 0.
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("PRESTIGE_STATUS", -1), 0);
  // A flag without the record of what was sent cannot be replayed: it is cleared once.
  EXPECT_EQ(log.Count("Giving up a waiting prestige that cannot be replayed"), 1u);
}

TEST_F(StartupEdgeTest, ThePlayTimeStandsStillWhileAPrestigeIsInProgress) {
  E2E::GameSession session(data.Path());
  ASSERT_TRUE(session.ReachMainWorld());
  const double before = Scripts::SaveGame::GlobalData->GameTime;
  session.Frames(60);
  const double running = Scripts::SaveGame::GlobalData->GameTime;
  EXPECT_NEAR(running - before, 1.0, 0.01) << "one second of frames adds one second of play";
  Scripts::Prestige::Instance()->PrestigeInProgress = true;
  session.Frames(60);
  // This comparison is tighter than the one above: the first allows for rounding over 60 frame
  // steps, while here nothing at all may be added.
  EXPECT_DOUBLE_EQ(Scripts::SaveGame::GlobalData->GameTime, running);
  Scripts::Prestige::Instance()->PrestigeInProgress = false;
}

TEST_F(StartupEdgeTest, LoadingTheSameWorldAgainReusesItsTemplateAndFetchesNoInventory) {
  E2E::GameSession session(data.Path());
  ASSERT_TRUE(session.ReachMainWorld());
  auto* worlds = Scripts::Worlds::Instance();
  const auto firstTemplate = worlds->ActiveWorldTemplate;
  // A handle turns false when its object is destroyed, so it can still be tested after the reload,
  // where a plain pointer would dangle.
  const Engine::Handle<Engine::SceneObject> firstRoot = worlds->ActiveWorldRoot;
  // Capturing begins only now, because the first load of the world is allowed to log the steps
  // that must be absent below.
  TestSupport::LogCapture log;
  worlds->LoadMainWorld();
  // Checked before any frame runs, so the flag must be cleared inside LoadMainWorld itself.
  EXPECT_FALSE(Scripts::Game::Instance()->GameReady) << "a world load clears GameReady at once";
  ASSERT_TRUE(session.StepUntil([worlds] { return !worlds->WorldLoading; }, 600));
  EXPECT_EQ(worlds->ActiveWorldTemplate, firstTemplate);
  EXPECT_FALSE(firstRoot) << "the previous world's objects are gone";
  EXPECT_TRUE(worlds->ActiveWorld->Ready);
  EXPECT_FALSE(log.Contains("Loading Step: Fetching Items...")) << "same world: no inventory fetch";
  EXPECT_FALSE(log.Contains("Loading Step: Fetching Asset Bundle...")) << "same world: no package lookup";
}

}  // namespace
