// Collecting goals in the booted game against the local backend: a reward
// the server grants differently from the device's prediction stops the game
// with "Server Error!" whose "Restart" quits, and a world that prestiges by
// itself does so right after the reply of its last required goal.
#include <gtest/gtest.h>

#include "backend/config/config.h"
#include "backend/save_game.h"
#include "core/economy.h"
#include "core/prestige.h"
#include "core/worlds.h"
#include "engine/core/application.h"
#include "meta/missions.h"
#include "screens/overlays/alerts_canvas.h"
#include "screens/prestige/prestige_details_window.h"
#include "tests/e2e/finger_test.h"
#include "tests/e2e/prestige_steps.h"
#include "tests/e2e/scripted_player.h"

namespace {

using E2E::ScriptedPlayer;

bool RecordHasGoal(const std::string& id) {
  for (const auto& m : Scripts::SaveGame::ActiveWorldData->Missions)
    if (m.MissionId == id) return true;
  return false;
}

class GoalCollectionE2E : public E2E::FingerTest {};

TEST_F(GoalCollectionE2E, AGrantThatDiffersFromThePredictionShowsServerErrorAndRestartQuits) {
  ScriptedPlayer player(data.Path());
  ASSERT_TRUE(player.Start());
  player.Seconds(2.5);
  // The first goal brings Ava: the device's copy of its bundle says two of her.
  Scripts::MissionPtr goal = Scripts::Missions::Instance()->ActiveMissions.front();
  auto& bundle = Scripts::Configs::Config::Instance()->ConfigBundleData["main"][goal->Config.RewardId];
  ASSERT_FALSE(bundle.HardcodedDrops.empty()) << goal->Config.RewardId;
  for (auto& drop : bundle.HardcodedDrops) drop.Min = drop.Max = drop.Max + 1;
  // Played for real: the server checks the rooms' levels.
  ASSERT_EQ(goal->Config.MissionType, Scripts::Configs::MissionType::PurchaseGeneratorLevel);
  Scripts::Economy::Instance()->SetBalance(Scripts::Economy::ActiveWorldCurrency(), 1e6);
  for (int i = 0; i < 40 && !goal->IsFinished(); ++i) {
    ScriptedPlayer::BuyLevels(0);
    player.Frames(2);
  }
  ASSERT_TRUE(goal->IsFinished());
  const std::string id = goal->Config.Id;

  TestSupport::LogCapture log;
  Scripts::Missions::Instance()->CompleteMission(*goal);
  auto* alerts = Scripts::UI::AlertsCanvas::Instance();
  ASSERT_TRUE(player.SecondsUntil([alerts] { return alerts->IsShowing(); }, 10));
  EXPECT_EQ(alerts->Title->GetText(), "Server Error!");
  EXPECT_EQ(alerts->Subtext->GetText(), "The server ran into an issue. Please restart and try again.");
  EXPECT_EQ(alerts->ButtonText->GetText(), "Restart");
  EXPECT_TRUE(log.Contains("Client Server mismatch for mission! ClientCards: "));
  // The reply still counts: the goal is collected and its slot freed.
  EXPECT_FALSE(RecordHasGoal(id));
  EXPECT_EQ(std::count(Scripts::Missions::CompletedMissions().begin(), Scripts::Missions::CompletedMissions().end(), id), 1);
  EXPECT_FALSE(Engine::Application::QuitRequested());
  alerts->Button->Press();
  EXPECT_TRUE(Engine::Application::QuitRequested()) << "Restart quits the game";
}

TEST_F(GoalCollectionE2E, AnAutoPrestigeWorldPrestigesAfterTheReplyOfItsLastRequiredGoal) {
  ScriptedPlayer player(data.Path());
  ASSERT_TRUE(player.Start());
  player.Seconds(2.5);
  Scripts::Worlds::Instance()->ActiveWorldConfig->AutoPrestige = true;
  Scripts::Prestige* prestige = Scripts::Prestige::Instance();
  // Every goal but the last one the prestige needs: nothing starts yet.
  while (static_cast<int>(Scripts::Missions::CompletedMissions().size()) + 1 < prestige->PrestigeConfig->PrestigeCost)
    ASSERT_TRUE(E2E::CollectOneGoal(player));
  EXPECT_FALSE(prestige->PrestigeInProgress);
  EXPECT_EQ(prestige->CurrentPrestige, 0);
  // The last one: the prestige starts on its own, without its details window.
  ASSERT_TRUE(E2E::CollectOneGoal(player));
  EXPECT_TRUE(prestige->PrestigeInProgress) << "started by the reply";
  E2E::PrestigeWatch watch;
  ASSERT_TRUE(E2E::TapThroughToTheNextWorld(player, watch));
  EXPECT_EQ(Scripts::Prestige::Instance()->CurrentPrestige, 1);
  EXPECT_TRUE(watch.SawLevelUp);
  auto* details = E2E::WindowOf<Scripts::UI::PrestigeDetailsWindow>();
  EXPECT_TRUE(!details || !details->IsOpen);
}

}  // namespace
