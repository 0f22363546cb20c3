// The cheat keys act only in a debug build.
#include <gtest/gtest.h>

#include "core/dev/cheats.h"
#include "engine/core/application.h"
#include "engine/core/device.h"
#include "engine/core/time.h"
#include "engine/ui/input.h"
#include "tests/support/test_support.h"

namespace {

using Scripts::Dev::Cheats;

// Runs Cheats on simulated keys. The key source, the call table, the debug flag and the time scale
// are shared by the whole process, so TearDown puts them back for the next test.
class CheatsTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    keys = Engine::Input::UseHeadless();
    // Input is updated as a system in the Input phase, so key presses made by a test take effect
    // when it runs Frames.
    Engine::Application::AddSystem(Engine::FramePhase::Input, [](float) { Engine::Input::Update(); });
    Cheats::Calls() = {};
    Cheats::Calls().ShowUnlockAnimation = [this] { ++unlocks; };
    cheats = Engine::SceneObject::Create("Cheats")->AddComponent<Cheats>();
    cheats->SpedUpTimeScale = 8;
  }
  void TearDown() override {
    Engine::Device::SetDebugBuild(false);
    // The callback captures this fixture and must not outlive it.
    Cheats::Calls() = {};
    Engine::Input::Reset();
    Engine::Time::SetTimeScale(1);
    EngineTest::TearDown();
  }
  std::shared_ptr<Engine::HeadlessInput> keys;
  Cheats* cheats = nullptr;
  int unlocks = 0;
};

TEST_F(CheatsTest, InAPlayerBuildNoKeyActsAndTheTimeScaleIsLeftAlone) {
  // Neither the normal 1 nor the sped-up 8, so a write of either by Cheats would show.
  Engine::Time::SetTimeScale(0.5f);
  keys->PressKey(Engine::Key::F2);
  keys->PressKey(Engine::Key::F3);
  Frames(2);
  EXPECT_EQ(Engine::Time::TimeScale(), 0.5f);
  EXPECT_EQ(unlocks, 0);
}

TEST_F(CheatsTest, InADebugBuildF2SpeedsUpWhileHeldAndF3OpensTheCutScene) {
  Engine::Device::SetDebugBuild(true);
  keys->PressKey(Engine::Key::F2);
  keys->PressKey(Engine::Key::F3);
  keys->PressKey(Engine::Key::F1);  // no world loaded: nothing to deposit into, nothing breaks
  Frames(1);
  EXPECT_EQ(Engine::Time::TimeScale(), 8);
  EXPECT_EQ(unlocks, 1);
  // F3 is still down during these frames: the cut scene opens on the press, whereas F2 acts for as
  // long as it is held.
  Frames(3);
  EXPECT_EQ(unlocks, 1);  // pressed once
  keys->ReleaseKey(Engine::Key::F2);
  Frames(1);
  EXPECT_EQ(Engine::Time::TimeScale(), 1);
}

}  // namespace
