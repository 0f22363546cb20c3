// The start-up routine's waits: each takes one frame even when what it waits
// for is ready at once, and the blocker wait names the first blocker each frame.
#include <gtest/gtest.h>

#include "core/game.h"
#include "core/loading_blockers.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "tests/support/test_support.h"

namespace {

class StartupWaitsTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Scripts::LoadingBlockers::Clear();
    // Only the start-up routine: no login, configuration or catalog, so the
    // waits left are the blockers' and the catalog's.
    game = Engine::SceneObject::Create("Main")->AddComponent<Scripts::Game>();
  }
  void TearDown() override {
    Scripts::LoadingBlockers::Clear();
    EngineTest::TearDown();
  }
  Scripts::Game* game = nullptr;
  TestSupport::LogCapture log;
};

TEST_F(StartupWaitsTest, EveryWaitTakesOneFrameEvenWhenEverythingIsReady) {
  game->Start();
  // The routine ran up to the blocker wait; no blocker, yet it waits a frame.
  EXPECT_EQ(game->loadingText, "Loading Configurations...");
  Frames(1);
  // Past the blockers, at the catalog wait, which has nothing to wait for either.
  EXPECT_EQ(game->loadingText, "Fetching Vidlings...");
  EXPECT_FALSE(log.Contains("Failed to load world"));
  Frames(1);
  // Past the catalog wait: with no world configured the routine ends there.
  EXPECT_TRUE(log.Contains("Failed to load world"));
}

TEST_F(StartupWaitsTest, TheBlockerWaitNamesTheFirstBlockerNotReadyOnEveryFrame) {
  bool first = false, second = false;
  Scripts::LoadingBlockers::RegisterLoader("Waiting For First...", [&first] { return first; });
  Scripts::LoadingBlockers::RegisterLoader("Waiting For Second...", [&second] { return second; });
  game->Start();
  EXPECT_EQ(game->loadingText, "Waiting For First...");
  Frames(3);
  EXPECT_EQ(game->loadingText, "Waiting For First...");
  first = true;
  Frames(1);
  EXPECT_EQ(game->loadingText, "Waiting For Second...");
  second = true;
  Frames(1);
  // The frame that finds everything ready goes straight on: no extra frame after a real wait.
  EXPECT_EQ(game->loadingText, "Fetching Vidlings...");
}

}  // namespace
