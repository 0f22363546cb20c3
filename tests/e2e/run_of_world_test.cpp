// A run of the main world against the real local backend: goals collected
// through the server until the prestige is allowed, the prestige itself, the
// next start, and the starts after a kill at each point of a prestige.
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "backend/analytics/orr_analytics.h"
#include "backend/rules/run_rules.h"
#include "backend/save_game.h"
#include "core/economy.h"
#include "core/game.h"
#include "core/prestige.h"
#include "core/worlds.h"
#include "engine/core/application.h"
#include "engine/core/player_prefs.h"
#include "engine/core/sqlite_db.h"
#include "game/game_app.h"
#include "meta/missions.h"
#include "services/sdks/social_sdk.h"
#include "screens/overlays/alerts_canvas.h"
#include "server/local_backend.h"
#include "tests/e2e/game_harness.h"
#include "tests/e2e/prestige_steps.h"

namespace {

using Scripts::Economy;
using Scripts::Missions;
using Scripts::Prestige;
using Scripts::SaveGame;

constexpr double NewWorldViews = 45 * 0.75;

// The subscribers and views of the run just before its prestige, kept in the
// data folder so a start after a kill knows what to expect.
struct Before {
  double Subs = 0;
  double Views = 0;
};
void NoteBefore(const std::filesystem::path& data) {
  Economy* economy = Economy::Instance();
  std::ofstream(data / "before.txt") << economy->Balance("SU") << " "
                                     << economy->Balance(Economy::ActiveTotalWorldCurrency());
}
Before ReadBefore(const std::filesystem::path& data) {
  Before before;
  std::ifstream(data / "before.txt") >> before.Subs >> before.Views;
  return before;
}
// The sample main world's first prestige row: log10(views) x 12 + 50.
double ExpectedSubs(const std::filesystem::path& data) {
  const Before before = ReadBefore(data);
  return before.Subs + *Scripts::RunRules::SubscribersForViews(before.Views, 12.0f, 50);
}

bool RecordHasMission(const std::string& id) {
  if (!SaveGame::ActiveWorldData) return false;
  for (const auto& m : SaveGame::ActiveWorldData->Missions)
    if (m.MissionId == id) return true;
  return false;
}

// Collects the shown goals one by one, each confirmed by the server, until
// the prestige is allowed. Progress is set as if the goal had been played.
bool CollectUntilCanPrestige(E2E::GameSession& session) {
  Prestige* prestige = Prestige::Instance();
  for (int guard = 0; guard < 20 && !prestige->CanPrestige(); ++guard) {
    Missions* missions = Missions::Instance();
    if (!missions || missions->ActiveMissions.empty()) return false;
    Scripts::MissionPtr mission = missions->ActiveMissions.front();
    mission->SaveData->MissionProgress = mission->AmountRequired();
    const std::string id = mission->Config.Id;
    missions->CompleteMission(*mission);
    if (!session.StepUntil([&id] { return !RecordHasMission(id); }, 600)) return false;
  }
  return prestige->CanPrestige();
}

// The player taps through the level-up screen and the subscriber counter.
bool PrestigeSettled(E2E::GameSession& session) {
  return E2E::StepThroughPrestige(
      session,
      [] {
        const Prestige* p = Prestige::Instance();
        return p && !p->PrestigeInProgress && Vidhouse::GameApp::ReachedMainWorld() &&
               Engine::PlayerPrefs::GetInt("PRESTIGE_STATUS", -1) == 0;
      },
      2400);
}

std::filesystem::path BackendDatabase(const std::filesystem::path& data) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data))
    if (entry.path().filename() == "backend.sqlite") return entry.path();
  return {};
}

// What the server keeps, read from its database.
struct ServerView {
  int Prestige = -1;
  int64_t Subscribers = -1;
};
ServerView ReadServer(const std::filesystem::path& data) {
  ServerView view;
  Engine::Sql::Database db;
  if (!db.Open(BackendDatabase(data).string())) return view;
  auto count = db.Prepare("SELECT COALESCE(MAX(prestige), 0) FROM run_state WHERE world_id = 'main'");
  if (count.Step()) view.Prestige = static_cast<int>(count.Int(0));
  auto subs = db.Prepare("SELECT COALESCE(SUM(amount), 0) FROM inventory_currencies WHERE currency = 'SU'");
  if (subs.Step()) view.Subscribers = subs.Int(0);
  return view;
}

void ExpectOnePrestigeApplied(const std::filesystem::path& data, const char* when) {
  SCOPED_TRACE(when);
  ASSERT_TRUE(SaveGame::GlobalData);
  EXPECT_EQ(SaveGame::GlobalData->WorldIdToPrestigeCount["main"], 1);
  EXPECT_EQ(Prestige::Instance()->CurrentPrestige, 1);
  EXPECT_DOUBLE_EQ(Economy::Instance()->Balance("SU"), ExpectedSubs(data)) << "subscribers once";
  ASSERT_NE(SaveGame::ActiveWorldData, nullptr);
  EXPECT_TRUE(SaveGame::ActiveWorldData->CompletedMissions.empty()) << "a new run";
  EXPECT_DOUBLE_EQ(SaveGame::ActiveWorldData->TotalCurrency, NewWorldViews) << "the new run's start grant only";
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("PRESTIGE_STATUS", -1), 0);
  const ServerView server = ReadServer(data);
  EXPECT_EQ(server.Prestige, 1) << "the server's count";
  EXPECT_EQ(server.Subscribers, ExpectedSubs(data)) << "the server's subscribers";
  ASSERT_TRUE(Missions::Instance());
  ASSERT_FALSE(Missions::Instance()->ActiveMissions.empty());
  EXPECT_EQ(Missions::Instance()->ActiveMissions[0]->Config.Prestige, 1) << "the next prestige's goals";
}

class RunOfWorldTest : public ::testing::Test {
 public:
  TestSupport::TempDir data;

  // Runs `body` in a child process that ends with _exit at the point the
  // body chooses (no quit, no save on the way out), as a kill would. The
  // fork comes first in each test, while the process has no other threads.
  void InChild(const std::function<int(E2E::GameSession&)>& body) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int code = 90;
      {
        E2E::GameSession session(data.Path());
        if (session.ReachMainWorld()) code = body(session);
        ::_exit(code);  // the session is abandoned mid-flight
      }
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the child stopped at step " << WEXITSTATUS(status);
  }
};

TEST_F(RunOfWorldTest, GoalsThroughTheServerThenAPrestigeThatTheNextStartKeeps) {
  Orrindale::Sdk::SocialSdk::Reset();
  std::vector<std::string> events;
  const int sink = Orrindale::OrrAnalytics::AddSink(
      [&events](const std::string& name, const Orrindale::AnalyticsParameters&) { events.push_back(name); });
  {
    TestSupport::LogCapture log;
    E2E::GameSession session(data.Path());
    ASSERT_TRUE(session.ReachMainWorld());
    ASSERT_TRUE(CollectUntilCanPrestige(session));
    EXPECT_FALSE(log.Contains("Client Server mismatch")) << "each goal's reward opened alike on both sides";
    EXPECT_EQ(SaveGame::ActiveWorldData->CompletedMissions.size(), 8u);
    Prestige* prestige = Prestige::Instance();
    NoteBefore(data.Path());
    prestige->PrestigeMethod({}, false);
    EXPECT_TRUE(prestige->PrestigeInProgress);
    prestige->PrestigeMethod({}, false);  // a second tap
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("PRESTIGE_STATUS", -1), 1) << "set once the call is sent";
    ASSERT_TRUE(PrestigeSettled(session));
    ExpectOnePrestigeApplied(data.Path(), "after the prestige");
    EXPECT_TRUE(Vidhouse::GameApp::LastPopUpCause().empty()) << Vidhouse::GameApp::LastPopUpCause();
    EXPECT_EQ(std::count(events.begin(), events.end(), "prestige_000"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "prestiged"), 1);
    std::vector<std::string> social;
    for (const auto& event : Orrindale::Sdk::SocialSdk::Sent().Events()) social.push_back(event.Name);
    EXPECT_EQ(std::count(social.begin(), social.end(), "prestige_000"), 1) << "the social network hears of it";
    EXPECT_EQ(std::count(social.begin(), social.end(), "prestiged"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "mission_collected"), 8);
    SaveGame::Instance()->SaveToTitleData(true);
    ASSERT_TRUE(session.StepUntil([] { return !SaveGame::Instance()->IsSaving; }, 600));
  }
  Orrindale::OrrAnalytics::RemoveSink(sink);
  E2E::GameSession session(data.Path());
  ASSERT_TRUE(session.ReachMainWorld());
  session.Frames(5);
  ExpectOnePrestigeApplied(data.Path(), "after a restart");
}

TEST_F(RunOfWorldTest, KilledAfterTheServerTookThePrestigeTheNextStartSettlesItOnce) {
  InChild([this](E2E::GameSession& session) {
    if (!CollectUntilCanPrestige(session)) return 1;
    NoteBefore(data.Path());
    Prestige::Instance()->PrestigeMethod({}, false);
    // Let the call go out, then wait for the server without running a
    // frame, so the reply is never handled.
    session.Frames(1);
    for (int i = 0; i < 500 && ReadServer(data.Path()).Prestige != 1; ++i) usleep(10000);
    return ReadServer(data.Path()).Prestige == 1 ? 0 : 2;
  });
  E2E::GameSession session(data.Path());
  ASSERT_TRUE(session.ReachMainWorld());
  ASSERT_TRUE(PrestigeSettled(session));
  ExpectOnePrestigeApplied(data.Path(), "replayed from the server's stored reply");
}

TEST_F(RunOfWorldTest, KilledBeforeTheCallReachedTheServerTheNextStartPrestigesOnce) {
  InChild([this](E2E::GameSession& session) {
    if (!CollectUntilCanPrestige(session)) return 1;
    Server::LocalBackend::StopInProcess();  // the call goes nowhere
    NoteBefore(data.Path());
    Prestige::Instance()->PrestigeMethod({}, false);
    session.Frames(30);
    return Engine::PlayerPrefs::GetInt("PRESTIGE_STATUS", -1) == 1 ? 0 : 2;
  });
  EXPECT_EQ(ReadServer(data.Path()).Prestige, 0) << "the server never saw it";
  E2E::GameSession session(data.Path());
  ASSERT_TRUE(session.ReachMainWorld());
  ASSERT_TRUE(PrestigeSettled(session));
  ExpectOnePrestigeApplied(data.Path(), "replayed and taken by the server now");
}

// Killed once the reply was handled and before the routine ended; with an
// autosave in between (the raised count saved) or without one.
void KillAfterTheReply(RunOfWorldTest& test, bool savedInBetween);

TEST_F(RunOfWorldTest, KilledAfterTheReplyBeforeTheEndThereIsNoSecondPrestige) { KillAfterTheReply(*this, false); }

TEST_F(RunOfWorldTest, KilledAfterAnAutosaveThatFollowedTheReplyThereIsNoSecondPrestige) {
  KillAfterTheReply(*this, true);
}

void KillAfterTheReply(RunOfWorldTest& test, bool savedInBetween) {
  test.InChild([&test, savedInBetween](E2E::GameSession& session) {
    if (!CollectUntilCanPrestige(session)) return 1;
    Prestige* prestige = Prestige::Instance();
    NoteBefore(test.data.Path());
    prestige->PrestigeMethod({}, false);
    if (!session.StepUntil([prestige] { return !prestige->WaitingForServer(); }, 600)) return 2;
    if (!prestige->PrestigeInProgress) return 3;
    if (savedInBetween) {
      SaveGame::Instance()->SaveToTitleData(true);
      if (!session.StepUntil([] { return !SaveGame::Instance()->IsSaving; }, 600)) return 4;
    }
    return 0;
  });
  E2E::GameSession session(test.data.Path());
  ASSERT_TRUE(session.ReachMainWorld());
  ASSERT_TRUE(PrestigeSettled(session));
  ExpectOnePrestigeApplied(test.data.Path(), "after the kill");
}

TEST_F(RunOfWorldTest, ARefusedPrestigeReloadsInsteadOfFreezing) {
  E2E::GameSession session(data.Path());
  ASSERT_TRUE(session.ReachMainWorld());
  // The device believes in goals the server never confirmed.
  auto& completed = SaveGame::ActiveWorldData->CompletedMissions;
  for (int i = 0; i < 8; ++i) completed.push_back("claimed_" + std::to_string(i));
  ASSERT_TRUE(Prestige::Instance()->CanPrestige());
  Prestige::Instance()->PrestigeMethod({}, false);
  auto restartShown = [] {
    auto* alerts = Scripts::UI::AlertsCanvas::Instance();
    return alerts && alerts->IsShowing() && Vidhouse::GameApp::LastPopUpCause() == "playfab-error-Prestige";
  };
  // Each refusal offers a restart that reloads; the replay is given up after its tries.
  for (int restart = 0; restart < 4 && Engine::PlayerPrefs::GetInt("PRESTIGE_STATUS", -1) != 0; ++restart) {
    ASSERT_TRUE(session.StepUntil(restartShown, 1200)) << "restart " << restart;
    Scripts::UI::AlertsCanvas::Instance()->Button->Press();
    session.Frames(2);
    ASSERT_TRUE(session.ReachMainWorld());
    session.Frames(30);
  }
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("PRESTIGE_STATUS", -1), 0);
  EXPECT_FALSE(Prestige::Instance()->PrestigeInProgress);
  EXPECT_EQ(SaveGame::GlobalData->WorldIdToPrestigeCount["main"], 0) << "the run the server holds came back";
  EXPECT_EQ(ReadServer(data.Path()).Prestige, 0);
  EXPECT_EQ(ReadServer(data.Path()).Subscribers, Economy::Instance()->Balance("SU")) << "nothing granted";
}

TEST_F(RunOfWorldTest, ACollectionWhoseReplyWasLostIsConfirmedAtTheNextStart) {
  std::string collected;
  InChild([this, &collected](E2E::GameSession& session) {
    Missions* missions = Missions::Instance();
    if (!missions || missions->ActiveMissions.empty()) return 1;
    Scripts::MissionPtr mission = missions->ActiveMissions.front();
    mission->SaveData->MissionProgress = mission->AmountRequired();
    missions->CompleteMission(*mission);
    // One frame at a time until the call has gone out, then wait for the
    // server without running the frame that would handle the reply.
    auto serverCollected = [this] {
      Engine::Sql::Database db;
      if (!db.Open(BackendDatabase(data.Path()).string())) return false;
      auto q = db.Prepare("SELECT COUNT(*) FROM run_missions");
      return q.Step() && q.Int(0) == 1;
    };
    for (int frame = 0; frame < 600; ++frame) {
      session.Frames(1);
      for (int i = 0; i < 20; ++i) {
        if (serverCollected()) return RecordHasMission(mission->Config.Id) ? 0 : 3;
        usleep(2000);
      }
    }
    return 4;
  });
  E2E::GameSession session(data.Path());
  ASSERT_TRUE(session.ReachMainWorld());
  ASSERT_NE(SaveGame::ActiveWorldData, nullptr);
  ASSERT_EQ(SaveGame::ActiveWorldData->CompletedMissions.size(), 1u);
  const std::string id = SaveGame::ActiveWorldData->CompletedMissions[0];
  ASSERT_TRUE(session.StepUntil([&id] { return !RecordHasMission(id); }, 600)) << "confirmed by the server";
  Engine::Sql::Database db;
  ASSERT_TRUE(db.Open(BackendDatabase(data.Path()).string()));
  auto q = db.Prepare("SELECT COUNT(*) FROM run_missions");
  ASSERT_TRUE(q.Step());
  EXPECT_EQ(q.Int(0), 1) << "collected once";
  for (const auto& m : Missions::Instance()->ActiveMissions) EXPECT_NE(m->Config.Id, id) << "never offered again";
}

}  // namespace
