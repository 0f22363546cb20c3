// Notifications: the acceptance gate and the permission flow, slots that
// replace each other, delays at the edges, tapped notifications, topics from
// the player's segments, and handlers that a reload never doubles.
#include "backend/analytics/orr_analytics.h"
#include "backend/notifications/orr_notifications.h"
#include "engine/core/clock.h"
#include "engine/core/player_prefs.h"
#include "engine/core/scene.h"
#include "services/local_notifications.h"
#include "services/sdks/push_messaging.h"
#include "tests/backend/call_layer_fixture.h"

namespace BackendTests {
namespace {

using Orrindale::LocalNotifications;
using Orrindale::NotificationSlot;
using Orrindale::OrrNotifications;
namespace Sdk = Orrindale::Sdk;

// Runs the notification service with the game's side replaced by hooks that read gameReady and
// windowOpen and hold the permission window's callback in answer, so a test plays the player by
// calling answer(true) or answer(false). Results are read from the local notification store, the
// push SDK, the preferences and the analytics sink. These are shared beyond one service object, so
// SetUp and TearDown clear them. NewService only creates the component; a test prepares
// preferences or a login before that and calls Initialize itself.
class NotificationsTest : public CallLayerTest {
 protected:
  void SetUp() override {
    CallLayerTest::SetUp();
    // Preferences live in a temporary folder and are emptied, so each test begins as a fresh
    // install with no stored acceptance.
    ASSERT_TRUE(Engine::PlayerPrefs::Open(prefsDir.Path() / "prefs.json"));
    Engine::PlayerPrefs::DeleteAll();
    LocalNotifications::Reset();
    Sdk::PushMessaging::Reset();
    OrrNotifications::Calls() = {};
    OrrNotifications::Calls().GameReady = [this] { return gameReady; };
    OrrNotifications::Calls().AnyWindowOpen = [this] { return windowOpen; };
    // The window is only counted and its callback kept. Nothing is accepted or declined until the
    // test calls answer.
    OrrNotifications::Calls().ShowPermissionWindow = [this](std::function<void(bool)> onClose) {
      ++windowsShown;
      answer = std::move(onClose);
    };
    sink = Orrindale::OrrAnalytics::AddSink([this](const std::string& name, const Orrindale::AnalyticsParameters& p) {
      if (name == "local_notification_clicked") clicked.push_back(p.at("notification"));
    });
  }
  // The hooks and the sink capture this fixture, so they are removed before it is destroyed; a
  // later event would otherwise call into a dead object.
  void TearDown() override {
    Orrindale::OrrAnalytics::RemoveSink(sink);
    OrrNotifications::Calls() = {};
    LocalNotifications::Reset();
    Sdk::PushMessaging::Reset();
    Engine::PlayerPrefs::Close();
    CallLayerTest::TearDown();
  }
  OrrNotifications* NewService() {
    return Engine::SceneObject::Create("OrrNotifications")->AddComponent<OrrNotifications>();
  }

  TestSupport::TempDir prefsDir;
  bool gameReady = true;
  bool windowOpen = false;
  int windowsShown = 0;
  std::function<void(bool)> answer;
  std::vector<std::string> clicked;
  int sink = 0;
};

TEST_F(NotificationsTest, AFreshInstallDropsSchedulesUntilThePlayerAcceptsInThePermissionWindow) {
  auto* notifications = NewService();
  notifications->Initialize();
  EXPECT_FALSE(notifications->AcceptedNotifications);
  notifications->ScheduleNotification(60, "t", "b", NotificationSlot::FreeCrate);
  // The schedule is dropped, not held back: after acceptance the test has to schedule again to see
  // one pending.
  EXPECT_TRUE(LocalNotifications::Pending().empty());

  windowOpen = true;
  notifications->AskPermission();
  notifications->AskPermission();  // asking twice shows one window
  // Twenty frames of 0.1 s are well past the half-second delay, so only the open window holds the
  // request back. That is why a single frame is enough once it closes.
  Frames(20);
  EXPECT_EQ(windowsShown, 0);  // another window is open
  windowOpen = false;
  Frames(1);
  ASSERT_EQ(windowsShown, 1);
  answer(true);
  EXPECT_EQ(Engine::PlayerPrefs::GetInt(OrrNotifications::AcceptedNotificationKey, 0), 1);
  notifications->ScheduleNotification(60, "t", "b", NotificationSlot::FreeCrate);
  // Pending() is keyed by the slot's number, which is 5 for FreeCrate.
  EXPECT_EQ(LocalNotifications::Pending().count(5), 1u);
  Frames(2);
  EXPECT_FALSE(notifications->PushToken.empty());  // permission granted, the token arrived
  notifications->AskPermission();
  Frames(10);
  EXPECT_EQ(windowsShown, 1);  // already accepted: not asked again
}

TEST_F(NotificationsTest, TheWindowWaitsHalfASecondAndADeclineIsAskedAgainLater) {
  auto* notifications = NewService();
  notifications->Initialize();
  notifications->AskPermission();
  Frames(4);  // 0.4 s
  EXPECT_EQ(windowsShown, 0);
  // Seven frames make 0.7 s, past the half second that 0.4 s had not reached.
  Frames(3);
  ASSERT_EQ(windowsShown, 1);
  answer(false);
  // A decline stores no key at all, so the next AskPermission is treated like the first.
  EXPECT_FALSE(Engine::PlayerPrefs::HasKey(OrrNotifications::AcceptedNotificationKey));
  EXPECT_FALSE(notifications->AcceptedNotifications);
  notifications->AskPermission();
  Frames(7);
  EXPECT_EQ(windowsShown, 2);
}

TEST_F(NotificationsTest, ALaterScheduleReplacesTheEarlierInItsSlotAndOddDelaysAreMended) {
  // Stored before the service exists, so that Initialize finds the acceptance and the gate is open
  // without the window.
  Engine::PlayerPrefs::SetInt(OrrNotifications::AcceptedNotificationKey, 1);
  auto* notifications = NewService();
  notifications->Initialize();
  ASSERT_TRUE(notifications->AcceptedNotifications);
  notifications->ScheduleNotification(21600, "first", "b", NotificationSlot::IdleEarnings1);
  notifications->ScheduleNotification(21600, "second", "b", NotificationSlot::IdleEarnings1);
  ASSERT_EQ(LocalNotifications::Pending().size(), 1u);
  EXPECT_EQ(LocalNotifications::Pending().at(2).Title, "second");
  notifications->CancelNotification(NotificationSlot::IdleEarnings1);
  EXPECT_TRUE(LocalNotifications::Pending().empty());

  // Each pair is a delay and whether it is kept. Zero and negative delays schedule nothing, 1 is
  // the shortest that does, and the largest int is kept but cut to MaxDelaySeconds.
  const std::vector<std::pair<int, bool>> delays = {{-5, false}, {0, false}, {1, true}, {2147483647, true}};
  for (const auto& [delay, kept] : delays) {
    // Empties the slot for each row, so a notification left by the previous delay cannot pass for
    // this one.
    LocalNotifications::CancelAll();
    notifications->ScheduleNotification(delay, "t", "b", NotificationSlot::Battery);
    ASSERT_EQ(LocalNotifications::Pending().count(6), kept ? 1u : 0u) << delay;
    if (kept) {
      EXPECT_LE(LocalNotifications::Pending().at(6).DueUtcSeconds - Engine::Clock::UtcNow(),
                OrrNotifications::MaxDelaySeconds)
          << delay;
    }
  }
  // Fractions are cut, not rounded, so 1.9 gives 1 and 0.9 gives 0, a delay that
  // ScheduleNotification then ignores. NaN and negatives also give 0. Values such as 3e9 do not
  // fit an int and must be limited before the cast, because converting them directly is undefined
  // behaviour.
  const std::vector<std::pair<double, int>> seconds = {
      {std::nan(""), 0}, {-1.5, 0}, {0.9, 0}, {1.9, 1}, {3e9, OrrNotifications::MaxDelaySeconds}, {1e300, OrrNotifications::MaxDelaySeconds}};
  for (const auto& [in, out] : seconds) EXPECT_EQ(OrrNotifications::DelayFromSeconds(in), out) << in;
}

TEST_F(NotificationsTest, ATapWhileLoadingIsReportedOnceTheGameIsReadyAndAReloadNeverDoublesHandlers) {
  Engine::PlayerPrefs::SetInt(OrrNotifications::AcceptedNotificationKey, 1);
  // The scene runs three times, as after two reloads.
  OrrNotifications* notifications = nullptr;
  for (int run = 0; run < 3; ++run) {
    if (notifications) Engine::Scene::Destroy(notifications->GetSceneObject());
    // Lets the destroyed service go before its successor is created, as in a real reload.
    Frames(1);
    notifications = NewService();
    notifications->Initialize();
  }
  gameReady = false;
  notifications->ScheduleNotification(60, "Free Reward!", "b", NotificationSlot::TimeBox);
  // TimeBox is slot 4. The tap is held while gameReady is false and reported by a later frame,
  // under the notification's title.
  ASSERT_TRUE(LocalNotifications::Click(4));
  Frames(5);
  EXPECT_TRUE(clicked.empty());
  gameReady = true;
  Frames(2);
  EXPECT_EQ(clicked, (std::vector<std::string>{"Free Reward!"}));
  TestSupport::LogCapture log;
  Sdk::PushMessaging::DeliverMessage("studio");
  // Had the two destroyed services left their handlers behind, this line would be logged three
  // times.
  EXPECT_EQ(log.Count("Received a new message from: studio"), 1u);
}

TEST_F(NotificationsTest, TopicsComeFromThePlayersSegmentsAndTaskOutcomesAreLogged) {
  // The topics depend on the player's segments, so the login has to come before Initialize.
  ASSERT_FALSE(LoginCustom("segments-player").empty());
  TestSupport::LogCapture log;
  auto* notifications = NewService();
  notifications->Initialize();
  ASSERT_TRUE(RunUntil([] { return Sdk::PushMessaging::Topics().size() == 2; }));
  EXPECT_EQ(Sdk::PushMessaging::Topics(), (std::vector<std::string>{"all-players", "new-players"}));
  // Being listed in Topics() and having the completion logged are separate events, so each is
  // waited for.
  ASSERT_TRUE(RunUntil([&] { return log.Contains("SubscribeAsync: all-players completed"); }));

  // The first error carries a code, which goes into the log as "Error.Unavailable: no service".
  // The second has none and only a plain message.
  Sdk::TaskOutcome failed{Sdk::TaskStatus::Faulted, {{true, "Unavailable", "no service"}, {false, "", "plain"}}};
  OrrNotifications::LogTaskOutcome("RequestPermissionAsync", failed);
  OrrNotifications::LogTaskOutcome("SubscribeAsync: x", {Sdk::TaskStatus::Canceled, {}});
  EXPECT_TRUE(log.Contains("RequestPermissionAsync encounted an error."));
  EXPECT_TRUE(log.Contains("Error.Unavailable: no service"));
  EXPECT_TRUE(log.Contains("SubscribeAsync: x canceled."));
}

}  // namespace
}  // namespace BackendTests
