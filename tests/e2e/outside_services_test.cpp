// The outside services in the booted game: the stand-in SDKs clear every
// blocker, the conversion event goes out once, an early deep link shows on
// the first ready frame, and a reload never doubles a handler.
#include <gtest/gtest.h>

#include "backend/analytics/orr_analytics.h"
#include "backend/notifications/orr_notifications.h"
#include "backend/login/backend_login.h"
#include "core/game.h"
#include "core/loading_blockers.h"
#include "engine/core/player_prefs.h"
#include "game/outside_services_wiring.h"
#include "server/log_collector/log_collector.h"
#include "screens/overlays/alerts_canvas.h"
#include "services/local_notifications.h"
#include "services/sdks/analytics_sdk.h"
#include "services/sdks/attribution_sdk.h"
#include "services/sdks/social_sdk.h"
#include "tests/e2e/game_harness.h"

namespace {

namespace Sdk = Orrindale::Sdk;

std::string PopUpTitle() {
  auto* alerts = Scripts::UI::AlertsCanvas::Instance();
  return alerts && alerts->IsShowing() && alerts->Title ? alerts->Title->GetText() : std::string();
}

bool GameReady() {
  const auto* game = Scripts::Game::Instance();
  return game && game->GameReady;
}

class OutsideServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Sdk::AnalyticsSdk::Reset();
    Sdk::AttributionSdk::Reset();
    Sdk::DeepLinkSdk::Reset();
    Sdk::SocialSdk::Reset();
    Orrindale::LocalNotifications::Reset();
    // The sink captures this fixture, so TearDown has to remove it before the recorded events are
    // destroyed.
    sink = Orrindale::OrrAnalytics::AddSink([this](const std::string& name, const Orrindale::AnalyticsParameters& p) {
      events.emplace_back(name, p);
    });
  }
  void TearDown() override { Orrindale::OrrAnalytics::RemoveSink(sink); }
  size_t Count(const std::string& name) const {
    return std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.first == name; });
  }

  TestSupport::TempDir data;
  std::vector<std::pair<std::string, Orrindale::AnalyticsParameters>> events;
  int sink = 0;
};

TEST_F(OutsideServicesTest, ColdStartClearsEveryBlockerAndShowsAnEarlyDeepLinkOnTheFirstReadyFrame) {
  // Resolved before any session exists, so the link has to wait until the game can show it.
  Sdk::DeepLinkSdk::ResolveLink("vidhouse://gift?id=7 & more", "campaign", true);
  E2E::GameSession session(data.Path());
  ASSERT_TRUE(session.StepUntil(GameReady)) << Scripts::Game::Instance()->loadingText;
  EXPECT_TRUE(Scripts::LoadingBlockers::NotReady().empty());
  EXPECT_TRUE(Sdk::SocialSdk::Activated());
  EXPECT_FALSE(Sdk::AnalyticsSdk::UserId().empty());  // the backend player id
  // The pop-up may already be up when readiness is seen, or come one frame later; both pass.
  if (PopUpTitle() != "Deep Link!") session.Frames(1);
  EXPECT_EQ(PopUpTitle(), "Deep Link!");
  ASSERT_TRUE(session.StepUntil([this] { return Count("received_conversion_data") > 0; }, 10));
  // Waiting on after the first event gives a duplicate the chance to appear before the count is
  // checked.
  session.Frames(30);
  EXPECT_EQ(Count("received_conversion_data"), 1u);
  // Every event carries the signed-in player.
  const auto& last = events.back().second;
  EXPECT_FALSE(last.at("playfab_id").empty());
  EXPECT_EQ(last.at("received_conversion_data"), "True");
}

TEST_F(OutsideServicesTest, AReloadNeitherDoublesHandlersNorResendsTheConversionEvent) {
  TestSupport::LogCapture log;
  E2E::GameSession session(data.Path());
  ASSERT_TRUE(session.ReachMainWorld());
  // Set after the first start has finished, so that start runs without acceptance and the two
  // reloads below run with it. That is why the log count further down is 2 and not 3.
  Engine::PlayerPrefs::SetInt(Orrindale::OrrNotifications::AcceptedNotificationKey, 1);
  for (int reload = 0; reload < 2; ++reload) {
    Scripts::Game::Instance()->Reload();
    // One frame passes before the wait, so that the reload can begin before the main world is
    // asked for again.
    session.Frames(1);
    ASSERT_TRUE(session.ReachMainWorld()) << "reload " << reload;
  }
  session.Frames(10);
  // Three starts share this recorder, so sending once per start would count 3.
  EXPECT_EQ(Count("received_conversion_data"), 1u);
  auto* notifications = Orrindale::OrrNotifications::Instance();
  ASSERT_TRUE(notifications && notifications->AcceptedNotifications);
  // Accepted at start: the push token came and the backend registration went through.
  EXPECT_FALSE(notifications->PushToken.empty());
  EXPECT_FALSE(log.Contains("Push registration failed"));
  EXPECT_EQ(log.Count("Initializing push notifications!"), 2u);  // the two runs after acceptance
  notifications->ScheduleNotification(60, "Goal Completed! 🎉", "b", Orrindale::NotificationSlot::MissionComplete);
  ASSERT_TRUE(Orrindale::LocalNotifications::Click(7));
  session.Frames(5);
  // A click handler left registered by an earlier start would report this one click again, giving
  // a count above 1.
  EXPECT_EQ(Count("local_notification_clicked"), 1u);
}

TEST_F(OutsideServicesTest, AnErrorInTheRunningGameReachesTheCollectorWithThePlayer) {
  E2E::GameSession session(data.Path());
  ASSERT_TRUE(session.ReachMainWorld());
  auto* collector = Vidhouse::InProcessLogCollector();
  ASSERT_NE(collector, nullptr);
  // The temporary folder's name makes the message particular to this test, so a record from
  // another source does not match it.
  const std::string marker = "e2e failure " + data.Path().filename().string();
  Engine::Log::Error(marker);
  // Gives a copy of the matching record, or a null value while there is none, which is what the
  // wait below tests for.
  auto found = [&] {
    for (const auto& record : collector->Records())
      if (record.value("message", "") == marker) return record;
    return nlohmann::json();
  };
  ASSERT_TRUE(session.StepUntil([&] { return !found().is_null(); }, 300));
  const auto record = found();
  EXPECT_EQ(record["PlayFabId"], Backend::BackendClient::CurrentSession().PlayerId);
  EXPECT_EQ(record["Level"], "Error");
  EXPECT_EQ(record["Application"], "Vidmoor");
}

TEST_F(OutsideServicesTest, AnSdkThatNeverAnswersKeepsItsBlockerUntilTheWatchdogOffersAReport) {
  {
    // The inner scope ends this session before the second one opens the same data folder. The SDK
    // is silenced after it, since this first start has to get through.
    E2E::GameSession first(data.Path());  // caches the packages: the next start asks for no download
    ASSERT_TRUE(first.ReachMainWorld());
  }
  Sdk::AnalyticsSdk::SetNeverAnswers(true);
  TestSupport::LogCapture log;
  E2E::GameSession session(data.Path());
  ASSERT_TRUE(session.StepUntil([] { return PopUpTitle() == "Taking Longer Than Usual"; }, 6000));
  EXPECT_TRUE(log.Contains("Blockers: Initializing Analytics..."));
  EXPECT_FALSE(GameReady());
  Sdk::AnalyticsSdk::SetNeverAnswers(false);
}

}  // namespace
