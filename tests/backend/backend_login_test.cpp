// Backend login and the platform sign-in against the local backend.
#include "tests/backend/call_layer_fixture.h"

#include <chrono>

#include "backend/login/backend_login.h"
#include "backend/login/social_login.h"
#include "engine/core/application.h"
#include "engine/core/clock.h"
#include "engine/core/data_folder.h"
#include "engine/core/device.h"
#include "engine/core/main_thread.h"
#include "engine/core/player_prefs.h"
#include "engine/core/scene.h"
#include "server/accounts/accounts_module.h"
#include "services/sign_in/platform_sign_in.h"
#include "tests/support/hostile_server.h"

namespace BackendTests {
namespace {

using Backend::BackendLogin;
using Backend::SocialLogin;

// Runs the login components on the "Main" scene object against a local server, with a fake clock,
// a scripted platform sign-in and preferences in the test's own folder. Each login attempt carries
// a token: a failure counts only if it brings back the current token, and a watcher replaces an
// attempt that stays unanswered for 15 seconds. Tests either let real replies arrive through
// RunUntil or call the handlers directly with made-up results. Time passes by frames of a tenth of
// a second, so 150 frames make up the watcher's wait. The remembered login method and linked
// device live in the preferences and outlast Restart.
class BackendLoginTest : public CallLayerTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first, because the "Main" object looked up below must already
    // exist.
    CallLayerTest::SetUp();
    Engine::DataFolder::SetPath(dir.Path() / "data");
    Engine::Device::ResetForTests();
    Engine::PlayerPrefs::Open(dir.Path() / "prefs.sqlite");
    // Starts without a remembered login method or linked device, either of which would change the
    // path a login takes.
    Engine::PlayerPrefs::DeleteAll();
    // Auth codes are dated by the device clock and checked against the server's real one.
    using namespace std::chrono;
    const double realNow = duration<double>(system_clock::now().time_since_epoch()).count();
    Engine::Clock::Install(std::make_shared<Engine::FakeClock>(realNow));
    platform = std::make_shared<Services::LocalPlatformSignIn>();
    platform->SetAccountId("platform-account-1");
    // Refusing by default leaves the device login as the path taken, until a test switches the
    // outcome.
    platform->SetOutcome(Services::LocalPlatformSignIn::Outcome::Refuse);
    Services::PlatformSignIn::Install(platform);
    main = Engine::Scene::Find("Main");
    social = main->AddComponent<SocialLogin>();
    login = main->AddComponent<BackendLogin>();
  }
  void TearDown() override {
    // Takes down what this class installed before the base class takes down its own part.
    Services::PlatformSignIn::Install(nullptr);
    Engine::PlayerPrefs::Close();
    CallLayerTest::TearDown();
  }

  // A new run of the game: fresh login service, same device and preferences.
  void Restart() {
    // The old object goes at once, so the new "Main" is the only one by that name when the
    // components are added.
    Engine::Scene::DestroyImmediate(main);
    main = Engine::SceneObject::Create("Main");
    // The fixture's pointers are renewed together, since the old components went with their
    // object.
    layer = main->AddComponent<Backend::BackendWrappers>();
    social = main->AddComponent<SocialLogin>();
    login = main->AddComponent<BackendLogin>();
    Backend::BackendClient::ClearSession();
  }

  bool SignInToPlatform() {
    // The outcome has to change before Initialize, which starts the attempt. The result is false
    // if LoggedIn does not turn true within the wait.
    platform->SetOutcome(Services::LocalPlatformSignIn::Outcome::SignIn);
    social->Initialize(false, true, nullptr);
    return RunUntil([&] { return social->LoggedIn; });
  }

  void NoWaitingForReplies() {
    // Works on a copy of the current configuration, so this one flag changes and the other
    // settings stay. It is used by tests whose request stays unanswered while frames go on.
    Engine::AppConfig c = Engine::Application::Config();
    c.WaitForBackgroundWork = false;
    Engine::Application::Configure(c);
  }

  std::string Pref(const char* key) { return Engine::PlayerPrefs::GetString(key); }

  std::shared_ptr<Services::LocalPlatformSignIn> platform;
  Engine::SceneObject* main = nullptr;
  SocialLogin* social = nullptr;
  BackendLogin* login = nullptr;
};

TEST_F(BackendLoginTest, ADeviceLoginCreatesTheAccountAndTheNextRunReusesIt) {
  login->Initialize();
  EXPECT_TRUE(login->AuthenticationInProgress);
  EXPECT_EQ(login->LoginAttemptToken.size(), 10u);
  ASSERT_TRUE(RunUntil([&] { return !login->AuthenticationInProgress; }));
  const std::string first = Backend::BackendClient::CurrentSession().PlayerId;
  EXPECT_FALSE(first.empty());
  EXPECT_FALSE(Backend::BackendClient::CurrentSession().SessionTicket.empty());
  EXPECT_EQ(Pref(BackendLogin::LoginMethod), "DEVICEID");
  EXPECT_TRUE(Backend::BackendClient::CurrentSession().PlayerInfo.contains("TitleData"));
  EXPECT_TRUE(Backend::BackendClient::CurrentSession().PlayerInfo.contains("UserData"));
  EXPECT_TRUE(Backend::BackendClient::CurrentSession().PlayerInfo.at("PlayerProfile").contains("Tags"));
  EXPECT_EQ(Backend::BackendClient::CurrentSession().Entity.Id, first);
  EXPECT_FALSE(Backend::BackendClient::CurrentSession().ForceDebugConfigs);

  // The tag is added after the first login has been checked, so ForceDebugConfigs turning true
  // shows that the second login reads the player's tags again.
  ASSERT_TRUE(server.RunInTransaction(
      [&](Engine::Sql::Database& db) { return Server::AddPlayerTag(db, first, "Team-FORCEDEBUGCONFIG"); }));
  Restart();
  login->Initialize();
  ASSERT_TRUE(RunUntil([&] { return !login->AuthenticationInProgress; }));
  EXPECT_EQ(Backend::BackendClient::CurrentSession().PlayerId, first);
  EXPECT_TRUE(Backend::BackendClient::CurrentSession().ForceDebugConfigs);
  // The count belongs to the new component and says that the second run got in without a failed
  // attempt.
  EXPECT_EQ(login->FailedAttempts(), 0);
}

TEST_F(BackendLoginTest, AFailureCarryingAnOlderTokenIsIgnored) {
  // This address gives no answer, so the failures handed in below are the only ones the login
  // sees.
  Backend::BackendClient::SetBaseUrl(ServerUrl() + "/hang");
  NoWaitingForReplies();
  login->Initialize();
  const std::string current = login->LoginAttemptToken;
  Backend::BackendError stale;
  // Ten characters like a real token, so it is told apart by its value and not by its length.
  stale.CustomData = "0123456789";
  login->OnBackendLoginFailed(stale);
  EXPECT_EQ(login->FailedAttempts(), 0);
  EXPECT_EQ(login->LoginAttemptToken, current);
  // An error without any custom data does not match the current token either, and is ignored like
  // the stale one.
  Backend::BackendError untagged;
  login->OnBackendLoginFailed(untagged);
  EXPECT_EQ(login->FailedAttempts(), 0);
  Backend::BackendError mine;
  mine.CustomData = current;
  login->OnBackendLoginFailed(mine);
  // The matching failure is counted and a new token is drawn within the same call, with no frame
  // in between.
  EXPECT_EQ(login->FailedAttempts(), 1);
  EXPECT_NE(login->LoginAttemptToken, current);  // retried at once
}

TEST_F(BackendLoginTest, AnAttemptWithoutAnswerIsRetriedAfterFifteenSecondsWithoutCounting) {
  Backend::BackendClient::SetBaseUrl(ServerUrl() + "/hang");
  // Longer than the watcher's 15 seconds, so the watcher acts first and not the request's own
  // time-out.
  Backend::BackendClient::SetTimeoutSeconds(30);
  NoWaitingForReplies();
  login->Initialize();
  const std::string first = login->LoginAttemptToken;
  // Waits in short steps until the server has the request, so that frames start to count only once
  // the attempt is really under way.
  for (int i = 0; i < 300 && serverLog->HangReceived < 1; ++i) Engine::MainThread::WaitForWorkOrPost(0.01);
  ASSERT_EQ(serverLog->HangReceived, 1);
  Frames(148);  // 14.8 s
  // 148 frames stay just under the limit and the attempt is kept. Three more make 151 frames, or
  // 15.1 seconds, and the token changes.
  EXPECT_EQ(login->LoginAttemptToken, first);
  Frames(3);
  EXPECT_NE(login->LoginAttemptToken, first);
  EXPECT_TRUE(log.Contains("Login attempt " + first + " timed out"));
  EXPECT_EQ(login->FailedAttempts(), 0);
  EXPECT_TRUE(login->AuthenticationInProgress);
  // The new token alone would not prove a retry, so this waits for the second request to reach the
  // server.
  for (int i = 0; i < 300 && serverLog->HangReceived < 2; ++i) Engine::MainThread::WaitForWorkOrPost(0.01);
  EXPECT_EQ(serverLog->HangReceived, 2);
  // A success for the abandoned attempt still signs the player in.
  Backend::LoginResult late;
  late.PlayerId = "LATE";
  late.SessionTicket = "LATE-ticket";
  // Successes are not matched by token: no tag is set on this result, and it is accepted while a
  // newer attempt is open.
  login->OnBackendLoginSuccess(late);
  EXPECT_EQ(Backend::BackendClient::CurrentSession().PlayerId, "LATE");
  EXPECT_FALSE(login->AuthenticationInProgress);
  // ... and a later answer changes nothing.
  Backend::LoginResult later;
  later.PlayerId = "OTHER";
  // Authentication has ended by now, so the handler leaves the session as it is.
  login->OnBackendLoginSuccess(later);
  EXPECT_EQ(Backend::BackendClient::CurrentSession().PlayerId, "LATE");
}

TEST_F(BackendLoginTest, AnAttemptThatTimesOutWithTheShippedTimeOutIsSilentAndRetriedByTheWatcher) {
  // A backend that takes the request and never answers (until the test ends).
  std::atomic<int> received{0};
  // The handler counts each request and then holds it, which lets the test tell a retry from the
  // first attempt.
  TestSupport::HostileServer silent([&](TestSupport::HostileServer& s, int, const std::string&) {
    ++received;
    s.Pause(60);
  });
  Backend::BackendClient::SetBaseUrl(silent.BaseUrl());
  Backend::BackendClient::SetTimeoutSeconds(Backend::BackendClient::DefaultTimeoutSeconds);
  NoWaitingForReplies();
  login->Initialize();
  const std::string first = login->LoginAttemptToken;
  // The request's own time-out ends it before the watcher's wait is over.
  for (int i = 0; i < 3000 && !log.Contains("got no answer in time"); ++i) {
    Engine::MainThread::WaitForWorkOrPost(0.01);
    // Runs the posted callbacks without playing frames, so the 15 seconds of game time are still
    // to be played by the Frames call below.
    Engine::MainThread::Drain();
  }
  ASSERT_TRUE(log.Contains("Login attempt " + first + " got no answer in time"));
  EXPECT_EQ(login->FailedAttempts(), 0);
  EXPECT_EQ(login->LoginAttemptToken, first);  // not retried at once, as a counted failure would be
  Frames(151);                                  // the watcher's 15 s
  EXPECT_NE(login->LoginAttemptToken, first);
  EXPECT_EQ(login->FailedAttempts(), 0);
  EXPECT_FALSE(login->GaveUp());
  // The changed token is followed by a real second request, which has to reach the server before
  // it can be counted.
  for (int i = 0; i < 300 && received < 2; ++i) Engine::MainThread::WaitForWorkOrPost(0.01);
  EXPECT_EQ(received, 2);
}

TEST_F(BackendLoginTest, SixFailuresThenASuccessLogsIn) {
  // The seventh request is the first to succeed. The login gives up at the seventh failure, so six
  // failures are the most it can survive.
  serverLog->FailuresBeforeSuccess = 6;
  Backend::BackendClient::SetBaseUrl(ServerUrl() + "/fail");
  login->Initialize();
  ASSERT_TRUE(RunUntil([&] { return !login->AuthenticationInProgress; }, 100));
  EXPECT_EQ(Backend::BackendClient::CurrentSession().PlayerId, "FAKEPLAYER");
  // A success does not reset the count, so it still shows the six failures.
  EXPECT_EQ(login->FailedAttempts(), 6);
  EXPECT_TRUE(hooks->PopUps.empty());
}

TEST_F(BackendLoginTest, TheSeventhFailureShowsConnectionErrorAndStops) {
  Backend::BackendClient::SetBaseUrl(ServerUrl() + "/fail");
  login->Initialize();
  // Waits for GaveUp because AuthenticationInProgress stays true after the last failure and would
  // never end the wait.
  ASSERT_TRUE(RunUntil([&] { return login->GaveUp(); }, 100));
  EXPECT_EQ(serverLog->FailReceived, 7);
  EXPECT_EQ(login->FailedAttempts(), 7);
  ASSERT_EQ(hooks->PopUps.size(), 1u);
  const PopUp& p = hooks->PopUps[0];
  EXPECT_EQ(p.Kind, "report");
  EXPECT_EQ(p.Title, "Connection Error");
  EXPECT_EQ(p.Text, "Could not connect to our servers. Please ensure you're connected to the internet and try again.");
  EXPECT_EQ(p.Button, "Restart");
  EXPECT_EQ(p.AnalyticId, "login-fail");
  // The last attempt's watcher does not start an eighth one.
  Frames(200);
  // 200 frames are 20 seconds, well past the 15 after which a watcher would retry an open attempt.
  EXPECT_EQ(serverLog->FailReceived, 7);
  EXPECT_EQ(hooks->PopUps.size(), 1u);
  EXPECT_TRUE(login->AuthenticationInProgress);
  // Pressing the button is done by hand here; its action asks the hooks to quit, which they count.
  hooks->PopUps[0].OnButton();
  EXPECT_EQ(hooks->Quits, 1);
}

TEST_F(BackendLoginTest, SignedInToThePlatformUsesThePlatformAccountAndLinksTheDevice) {
  // The sign-in has to be finished before the login starts, so that the login finds a platform
  // account to use.
  ASSERT_TRUE(SignInToPlatform());
  EXPECT_EQ(platform->Config().Scopes, (std::vector<std::string>{"profile"}));
  EXPECT_TRUE(platform->Config().RequestServerAuthCode);
  login->Initialize();
  ASSERT_TRUE(RunUntil([&] { return !login->AuthenticationInProgress; }));
  // Linking the device is awaited separately, as the end of the login alone does not say that the
  // link is made.
  ASSERT_TRUE(RunUntil([&] { return login->AccountLinked(); }));
  const std::string platformPlayer = Backend::BackendClient::CurrentSession().PlayerId;
  EXPECT_EQ(Pref(BackendLogin::LoginMethod), "SOCIAL");
  // The preference holds the id of the linked device and not a plain yes, so it can be compared
  // with the device in use.
  EXPECT_EQ(Pref(BackendLogin::DeviceLinked), Engine::Device::Id());
  EXPECT_TRUE(log.Contains("Google Play Login Success!"));

  // Next run: remembered SOCIAL, not signed in, device linked: the device login finds the same account.
  Restart();
  // With the platform signed out, the same player can be reached only through the link made in the
  // first run. The remembered method then changes to DEVICEID.
  platform->SignOut();
  login->Initialize();
  ASSERT_TRUE(RunUntil([&] { return !login->AuthenticationInProgress; }));
  EXPECT_EQ(Backend::BackendClient::CurrentSession().PlayerId, platformPlayer);
  EXPECT_EQ(Pref(BackendLogin::LoginMethod), "DEVICEID");
}

TEST_F(BackendLoginTest, RememberedPlatformLoginOnAnUnlinkedDeviceWaitsForTheSignIn) {
  // SOCIAL is remembered but no linked device is stored. A device login creates an account for a
  // device the server does not know, so here the login holds back instead.
  Engine::PlayerPrefs::SetString(BackendLogin::LoginMethod, "SOCIAL");
  social->LoggingIn = false;
  login->Initialize();
  Frames(5);
  // The platform still refuses at this point, so the login neither ends nor falls back to the
  // device.
  EXPECT_TRUE(login->AuthenticationInProgress);
  EXPECT_TRUE(Backend::BackendClient::CurrentSession().PlayerId.empty());
  // The wait keeps starting sign-ins; once one succeeds the platform login goes out.
  platform->SetOutcome(Services::LocalPlatformSignIn::Outcome::SignIn);
  ASSERT_TRUE(RunUntil([&] { return !login->AuthenticationInProgress; }, 50));
  EXPECT_FALSE(Backend::BackendClient::CurrentSession().PlayerId.empty());
  EXPECT_EQ(Pref(BackendLogin::LoginMethod), "SOCIAL");
}

TEST_F(BackendLoginTest, APlatformSignInAnsweringAfterFifteenSecondsIsIgnored) {
  platform->SetOutcome(Services::LocalPlatformSignIn::Outcome::NeverAnswer);
  // Keeps every call of the callback, so a second one would show up as an extra element.
  std::vector<bool> finished;
  social->Initialize(false, true, [&](bool ok) { finished.push_back(ok); });
  // 149 frames are 14.9 seconds, still inside the limit; two more make 15.1 and end the wait with
  // a single false.
  Frames(149);
  EXPECT_TRUE(social->LoggingIn);
  Frames(2);
  EXPECT_FALSE(social->LoggingIn);
  EXPECT_TRUE(social->TimedOut());
  EXPECT_EQ(finished, (std::vector<bool>{false}));
  EXPECT_TRUE(log.Contains("Failed to auth with social in the allotted time. Timeout reached."));
  // Delivers the answer by hand after the time-out. It is logged and dropped, so LoggedIn stays
  // false even though the result was a success.
  social->HandleAuthentication(true, "late");
  EXPECT_FALSE(social->LoggedIn);
  EXPECT_TRUE(log.Contains("Social finished authenticating with result success, but the auth has already timed out."));
}

}  // namespace
}  // namespace BackendTests
