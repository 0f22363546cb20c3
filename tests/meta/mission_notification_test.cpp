// The goal notification set when the player leaves: which goals it counts,
// the earliest estimate winning, and the pause rule (every pause replaces
// it, every resume cancels it, nothing before the game is ready).
#include <gtest/gtest.h>

#include "backend/notifications/orr_notifications.h"
#include "core/game.h"
#include "engine/core/clock.h"
#include "meta/mission_push_notification.h"
#include "services/local_notifications.h"
#include "tests/meta/mission_fixture.h"

namespace MetaTests {
namespace {

using Orrindale::LocalNotifications;
using Scripts::MissionPushNotification;
using Generator = MissionPushNotification::Generator;

constexpr int GoalSlot = static_cast<int>(Orrindale::NotificationSlot::MissionComplete);

// Two rooms: the first automated, 10 views every 2 s; the second tapped, 50 views in 8 s.
class FakeProduction : public MissionPushNotification::ProductionView {
 public:
  std::vector<Generator> Generators(bool) const override {
    Generator automated{0, 1, true, false, 2, 10};
    Generator tapped{1, 1, false, true, 8, 50};
    return {automated, tapped};
  }
  double BoostEndTime() const override { return 0; }
  double Now() const override { return 1000; }
  double SimulateTimeAway(double) const override { return 0; }
};

class MissionNotificationTest : public MissionFixture {
 protected:
  void SetUp() override {
    MissionFixture::SetUp();
    LocalNotifications::Reset();
    auto* services = Engine::SceneObject::Create("Notifications");
    notifications = services->AddComponent<Orrindale::OrrNotifications>();
    notifications->AcceptedNotifications = true;
    game = services->AddComponent<Scripts::Game>();
    game->GameReady = true;
    notifier = services->AddComponent<MissionPushNotification>();
    savedView_ = MissionPushNotification::Production();
    MissionPushNotification::Production() = std::make_shared<FakeProduction>();
  }
  void TearDown() override {
    MissionPushNotification::Production() = savedView_;
    LocalNotifications::Reset();
    MissionFixture::TearDown();
  }
  // Loads a world whose shown goals are `rows`, with `progress` on each.
  void LoadGoals(std::vector<Scripts::Configs::MissionConfig> rows, double progress = 0) {
    config->Missions = std::move(rows);
    Scripts::Missions& missions = Load();
    for (const auto& m : missions.ActiveMissions) m->SaveData->MissionProgress = progress;
  }
  // Seconds until the pending goal notification, or -1 when none is pending.
  static double Pending() {
    const auto& pending = LocalNotifications::Pending();
    auto it = pending.find(GoalSlot);
    return it == pending.end() ? -1 : it->second.DueUtcSeconds - Engine::Clock::Current().UtcNowSeconds();
  }

  Orrindale::OrrNotifications* notifications = nullptr;
  Scripts::Game* game = nullptr;
  MissionPushNotification* notifier = nullptr;

 private:
  std::shared_ptr<MissionPushNotification::ProductionView> savedView_;
};

TEST_F(MissionNotificationTest, OnlyGoalsProductionFillsScheduleAndTheEarliestWins) {
  struct Case {
    const char* what;
    std::vector<Scripts::Configs::MissionConfig> goals;
    double expected;  // seconds, -1: nothing scheduled
  };
  const Case cases[] = {
      // 95 views: 10 per 2 s window, less the tapped room's 50 in flight: 2 x ceil(45 / 10) = 10 s.
      {"views of the world", {Row("a", MissionType::EarnCurrency, 95, {}, "main_Soft")}, 10},
      // 30 views from the automated room: ceil(30 / 10) x 2 s.
      {"views of one room", {Row("a", MissionType::EarnViewsFromGenerator, 30, {}, "0")}, 6},
      {"the earliest of both",
       {Row("a", MissionType::EarnCurrency, 95, {}, "main_Soft"), Row("b", MissionType::EarnViewsFromGenerator, 30, {}, "0")},
       6},
      {"another currency", {Row("a", MissionType::EarnCurrency, 95, {}, "SC")}, -1},
      {"another kind", {Row("a", MissionType::PurchaseGeneratorLevel, 10, {}, "0")}, -1},
      // The tapped room's cycle under way pays 50 at its end.
      {"a tapped room's running cycle", {Row("a", MissionType::EarnViewsFromGenerator, 30, {}, "1")}, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LocalNotifications::Reset();
    LoadGoals(c.goals);
    notifier->CheckNotification();
    EXPECT_DOUBLE_EQ(Pending(), c.expected);
    if (c.expected >= 0) {
      EXPECT_EQ(LocalNotifications::Pending().at(GoalSlot).Title, MissionPushNotification::Title);
      EXPECT_EQ(LocalNotifications::Pending().at(GoalSlot).Body, MissionPushNotification::Body);
    }
  }
}

TEST_F(MissionNotificationTest, AGoalAlreadyPassedIsSkipped) {
  LoadGoals({Row("a", MissionType::EarnViewsFromGenerator, 30, {}, "0")}, 31);
  notifier->CheckNotification();
  EXPECT_EQ(Pending(), -1);
}

TEST_F(MissionNotificationTest, EveryPauseReplacesTheNotificationAndEveryResumeCancelsIt) {
  LoadGoals({Row("a", MissionType::EarnViewsFromGenerator, 30, {}, "0")});
  notifier->OnApplicationPause(true);
  EXPECT_EQ(Pending(), 6);
  // Progress made before the next pause: the new estimate replaces the old.
  Scripts::Missions::Instance()->ActiveMissions[0]->SaveData->MissionProgress = 20;
  notifier->OnApplicationPause(true);
  EXPECT_EQ(Pending(), 2);
  notifier->OnApplicationPause(false);
  EXPECT_EQ(Pending(), -1);
  // A pause with no goal production can fill leaves nothing behind.
  LocalNotifications::Schedule(GoalSlot, "old", "old", 50);
  Scripts::Missions::Instance()->ActiveMissions[0]->SaveData->MissionProgress = 40;
  notifier->OnApplicationPause(true);
  EXPECT_EQ(Pending(), -1);
}

TEST_F(MissionNotificationTest, BeforeTheGameIsReadyAPauseOrResumeDoesNothing) {
  LoadGoals({Row("a", MissionType::EarnViewsFromGenerator, 30, {}, "0")});
  game->GameReady = false;
  notifier->OnApplicationPause(true);
  EXPECT_EQ(Pending(), -1);
  LocalNotifications::Schedule(GoalSlot, "old", "old", 50);
  notifier->OnApplicationPause(false);
  EXPECT_EQ(Pending(), 50);
}

}  // namespace
}  // namespace MetaTests
