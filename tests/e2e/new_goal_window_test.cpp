// The new-goal window in the booted game: it lies in the world's window
// layer, the developers' key fills it with a listed goal and opens it, and
// both of its buttons close it. A picture of it is written to the build folder.
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "core/dev/cheats.h"
#include "engine/render/renderer.h"
#include "engine/render/software_renderer.h"
#include "meta/missions.h"
#include "meta/new_goal.h"
#include "screens/window_manager.h"
#include "tests/e2e/game_harness.h"

namespace {

using Scripts::NewGoal;

std::filesystem::path Picture(const char* name) { return std::filesystem::path(VIDHOUSE_TEST_BUILD_DIR) / name; }

void Save(const char* name) {
  EXPECT_TRUE(E2E::SavePicture(Picture(name)));
}

TEST(NewGoalWindow, TheDevelopersKeyShowsAListedGoalAndEitherButtonClosesIt) {
  TestSupport::TempDir data;
  E2E::GameSession session(data.Path());
  ASSERT_TRUE(session.ReachMainWorld());
  session.Frames(150);  // past the loading screen's fade
  auto* manager = Scripts::UI::WindowManager::Instance();
  auto* missions = Scripts::Missions::Instance();
  ASSERT_TRUE(manager && missions);
  ASSERT_FALSE(missions->ActiveMissions.empty());
  auto* window = manager->GetWindow<NewGoal>();
  ASSERT_NE(window, nullptr) << "the window layer has no new-goal window";
  ASSERT_TRUE(window->Close && window->YesButton && window->MissionInfo && window->MissionTypeIcon);
  EXPECT_FALSE(window->IsOpen);

  EXPECT_FALSE(NewGoal::ShowForListedMission("no-such-goal"));
  session.Frames(5);
  EXPECT_FALSE(window->IsOpen) << "an unknown goal opens nothing";

  const auto& show = Scripts::Dev::Cheats::Calls().ShowNewGoalForFirstMission;
  ASSERT_TRUE(show) << "the developers' key is not wired";
  const Scripts::MissionInstance& first = *missions->ActiveMissions.front();
  std::string objective = first.GetObjective().second;
  if (objective.empty()) objective = first.Config.DisplayName;  // no description for the kind
  ASSERT_FALSE(objective.empty());

  for (bool viaClose : {false, true}) {
    window->MissionInfo->SetText("");
    show();
    session.Frames(30);
    EXPECT_TRUE(manager->IsWindowOpen<NewGoal>());
    EXPECT_EQ(manager->TopWindow(), window);
    EXPECT_EQ(window->MissionInfo->GetText(), objective);
    EXPECT_EQ(window->MissionTypeIcon->SourceSprite, first.GetObjective().first);
    if (!viaClose) Save("new_goal_window.png");
    (viaClose ? window->Close : window->YesButton)->OnClick.Invoke();
    session.Frames(30);
    EXPECT_FALSE(window->IsOpen) << (viaClose ? "Close" : "YesButton") << " leaves the window open";
  }
}

}  // namespace
