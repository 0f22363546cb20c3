// The new-goal window shows a goal's objective, and both its buttons close it.
#include <gtest/gtest.h>

#include "meta/new_goal.h"
#include "tests/meta/mission_fixture.h"

namespace {

using MetaTests::MissionType;

class NewGoalTest : public MetaTests::MissionFixture {};

TEST_F(NewGoalTest, TheObjectiveFillsItsPlaceholdersAndTheWindowShowsIt) {
  // The last argument is the target, 25, which the other two rows lack. RankUpGear is left out of
  // the descriptions below to cover the empty objective.
  config->Missions = {Row("reach", MissionType::ReachLevelWithGenerators, 3, {}, "25"),
                      Row("plain", MissionType::CollectItem, 1), Row("none", MissionType::RankUpGear, 2)};
  Scripts::Missions& missions = Load();
  auto icon = std::make_shared<Engine::Sprite>();
  missions.GenericGeneratorIcon = icon;
  // A kind has a default text, a singular one and a plural one, the last two for rows with a
  // target. With 3 required and target 25 the plural is chosen, {amount} becomes 3 and {target}
  // becomes 25.
  missions.Descriptions = {
      {MissionType::ReachLevelWithGenerators, "Reach levels", "Get a game to level {target}",
       "Get {amount} games to level {target}", nullptr},
      {MissionType::CollectItem, "Collect {amount} card", "", "", nullptr}};
  ASSERT_EQ(Ids(missions.ActiveMissions), (std::vector<std::string>{"reach", "plain", "none"}));
  auto [reachIcon, reachText] = missions.ActiveMissions[0]->GetObjective();
  EXPECT_EQ(reachText, "Get 3 games to level 25") << "plural: more than one required";
  EXPECT_EQ(reachIcon, icon);
  EXPECT_EQ(missions.ActiveMissions[1]->GetObjective().second, "Collect 1 card") << "no target: the default text";
  EXPECT_TRUE(missions.ActiveMissions[2]->GetObjective().second.empty()) << "no description for the kind";

  auto* root = Engine::SceneObject::Create("NewGoal");
  auto* info = Engine::SceneObject::Create("MissionInfo", root)->AddComponent<Engine::TextLabel>();
  auto* close = Engine::SceneObject::Create("Close", root)->AddComponent<Scripts::Orrindale::OrrButton>();
  auto* window = root->AddComponent<Scripts::NewGoal>();
  // The window is handed no pointer to its label or button, so both children must exist before
  // Initialize looks for them.
  window->Initialize();
  window->SetMission(*missions.ActiveMissions[0]);
  EXPECT_EQ(info->GetText(), "Get 3 games to level 25");
  EXPECT_EQ(close->OnClick.ListenerCount(), 1u) << "close hides the window";
  missions.ActiveMissions[2]->Config.DisplayName = "Goal 3";
  // The window is used again, so the first goal's text must not remain. The name is read during
  // this call, which is why DisplayName is set just before it.
  window->SetMission(*missions.ActiveMissions[2]);
  EXPECT_EQ(info->GetText(), "Goal 3") << "no description for the kind: the goal's name, not an empty window";
}

}  // namespace
