// Goal texts in the booted game: the world's goals describe themselves from
// the world template's descriptions, with every placeholder filled, in the
// goals list and in the new-goal window. Pictures go to <build>/goal-shots.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/dev/cheats.h"
#include "meta/mission_ui.h"
#include "meta/missions.h"
#include "meta/new_goal.h"
#include "screens/games/generators_panel.h"
#include "screens/pages/panel.h"
#include "screens/window_manager.h"
#include "tests/e2e/picture_checks.h"
#include "tests/e2e/scripted_player.h"

namespace {

std::filesystem::path Shots() { return std::filesystem::path(std::getenv("VIDHOUSE_BUILD_DIR")) / "goal-shots"; }

TEST(GoalTexts, EveryGoalOfTheWorldDescribesItselfWithItsPlaceholdersFilled) {
  TestSupport::TempDir data;
  E2E::ScriptedPlayer player(data.Path(), Shots());
  ASSERT_TRUE(player.Start());
  player.Seconds(2.5);
  auto* missions = Scripts::Missions::Instance();
  ASSERT_NE(missions, nullptr);
  EXPECT_FALSE(missions->Descriptions.empty());
  size_t goals = 0;
  for (const auto* list : {&missions->ActiveMissions, &missions->InactiveMissions})
    for (const Scripts::MissionPtr& mission : *list) {
      SCOPED_TRACE(mission->Config.Id);
      const auto [icon, text] = mission->GetObjective();
      EXPECT_FALSE(text.empty());
      EXPECT_EQ(text.find('{'), std::string::npos) << text;
      EXPECT_NE(text, mission->Config.DisplayName);
      EXPECT_NE(icon, nullptr);
      ++goals;
    }
  EXPECT_GT(goals, 3u);
  // The goals list stands above the house.
  if (auto* games = Scripts::UI::Panel::FindPanel<Scripts::UI::GeneratorsPanel>())
    games->ScrollView->SetVerticalNormalizedPosition(1);
  player.Frames(2);
  if (auto* list = Scripts::UI::MissionUI::Instance())
    for (const auto& row : list->Children) {
      if (row.Parent && row.Parent->ActiveInHierarchy()) {
        EXPECT_TRUE(E2E::Shown(row.Description->GetSceneObject()));
      }
    }
  DocShot(player, "goals-list");

  // The new-goal window shows the first goal's description.
  const auto& show = Scripts::Dev::Cheats::Calls().ShowNewGoalForFirstMission;
  ASSERT_TRUE(show);
  show();
  player.Seconds(0.5);
  auto* window = Scripts::UI::WindowManager::Instance()->GetWindow<Scripts::NewGoal>();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->MissionInfo->GetText(), missions->ActiveMissions.front()->GetObjective().second);
  EXPECT_TRUE(E2E::Shown(window->MissionInfo->GetSceneObject()));
  DocShot(player, "goals-new-goal");
}

}  // namespace
