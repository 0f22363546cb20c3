/*
 * Checks the window where watching an ad buys four more hours of boost, shown on a bar that stands
 * for 24 hours. The fixture replaces the ad service with hooks that note the placement and keep
 * the callback, so a test decides when and how an ad ends. The boost is set and read through the
 * battery system, while the window's bar, texts and button follow it as frames pass. An answer
 * grants time only if the ad succeeded and both the window and its world are still there.
 */
#include "screens/booster/battery_window.h"

#include <gtest/gtest.h>

#include "backend/save_game.h"
#include "core/battery_system.h"
#include "core/worlds.h"
#include "engine/core/scene.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen.h"
#include "screens/hud/main_shell.h"
#include "screens/overlays/system_overlays.h"
#include "screens/window_manager.h"
#include "tests/support/test_support.h"
#include "toolkit/orr_time.h"

namespace ScreensTests {
namespace {

using Scripts::BatterySystem;
using Scripts::UI::BatteryWindow;

// Boost times are in seconds.
constexpr double kHour = 3600;

class BatteryWindowTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Engine::Screen::Reset();
    Engine::Tweens::Clear();
    Engine::Tweens::InstallSystem();
    // The global save data is static, so each test starts with a new one and no boost from an
    // earlier test.
    Scripts::SaveGame::GlobalData.emplace();
    worlds = Engine::SceneObject::Create("Worlds")->AddComponent<Scripts::Worlds>();
    SetWorld("main");
    Engine::SceneObject* world = Engine::SceneObject::Create("ActiveWorld-Test");
    world->Rect.Stretch();
    world->AddComponent<Engine::Canvas>();
    manager = Scripts::UI::BuildWindowLayer(world);
    window = Scripts::UI::MainShell::BuildBatteryWindow(manager->GetSceneObject());
    manager->Initialize();
    // The hooks refer to this fixture and live in a static, so TearDown must clear them before the
    // fixture goes.
    BatteryWindow::Ads().IsReady = [this] { return ready; };
    BatteryWindow::Ads().ShowReward = [this](const std::string& placement, std::function<void(bool)> done) {
      placements.push_back(placement);
      pending = std::move(done);
    };
  }
  void TearDown() override {
    BatteryWindow::Ads() = {};
    Scripts::SaveGame::GlobalData.reset();
    EngineTest::TearDown();
  }
  void SetWorld(const std::string& id) {
    Scripts::Configs::WorldConfig config;
    config.Id = id;
    worlds->ActiveWorldConfig = config;
  }
  // Frames with the world's per-frame window update.
  void Step(int count) {
    for (int i = 0; i < count; ++i) {
      Frames(1);
      // The manager is looked up in each round because a frame may have destroyed it.
      if (auto* m = Scripts::UI::WindowManager::Instance()) m->UpdateWindowManager(FrameTime);
    }
  }
  static double Now() { return Scripts::Orrindale::OrrTime::GetTime(); }
  static double Left() { return BatterySystem::BoostEndTime() - Now(); }
  // The right anchor is the filled share of the bar: 4 of 24 hours gives 1/6.
  float Fill() const { return window->ProgressBarFill->Rect.AnchorMax.x; }
  std::string ButtonText() const { return window->ButtonText->GetText(); }
  void WatchAndFinish(bool success = true) {
    window->WatchAd();
    ASSERT_TRUE(pending);
    // The callback is moved out and pending emptied before the call, so an old answer cannot be
    // used twice and a new request made meanwhile is kept.
    auto done = std::move(pending);
    pending = nullptr;
    done(success);
  }

  Scripts::Worlds* worlds = nullptr;
  Scripts::UI::WindowManager* manager = nullptr;
  BatteryWindow* window = nullptr;
  bool ready = true;
  std::vector<std::string> placements;
  std::function<void(bool)> pending;
};

TEST_F(BatteryWindowTest, WithNoBoostOneAdGivesFourHoursAndTheBarClimbs) {
  manager->ShowWindow(window, true);
  Step(1);
  EXPECT_FLOAT_EQ(Fill(), 0);
  EXPECT_EQ(ButtonText(), "Boost it!");
  WatchAndFinish();
  EXPECT_EQ(placements, std::vector<std::string>{"BatterySystem"});
  // A second of tolerance covers the clock moving on between the grant and the check.
  EXPECT_NEAR(Left(), 4 * kHour, 1);
  Step(5);  // 0.5 s: two hours shown, no text yet
  EXPECT_NEAR(Fill(), 2.0 / 24, 0.01);
  EXPECT_EQ(window->ProgressBarText->GetText(), "");
  // Eleven frames after the grant the bar has reached the full four hours, and only then does the
  // text appear.
  Step(6);
  EXPECT_NEAR(Fill(), 1.0 / 6, 0.002);
  EXPECT_EQ(window->ProgressBarText->GetText(), BatteryWindow::RemainingText(window->timeRemainingCurrent));
  EXPECT_FALSE(window->ProgressBarText->GetText().empty());
}

TEST_F(BatteryWindowTest, TheCapRefusesOnlyAboveTwentyFourHours) {
  const struct {
    double Left;
    bool Offered;
    // Exactly 24 hours is still offered. The five extra seconds keep the last case above the cap
    // even if the clock moves a little before the check.
    const char* Text;
  } cases[] = {{20 * kHour, true, "Boost it!"}, {24 * kHour, true, "Boost it!"}, {24 * kHour + 5, false, "Limited Reached!"}};
  for (const auto& c : cases) {
    BatterySystem::SetBoostTime(Now() + c.Left);
    manager->ShowWindow(window, false);
    Step(1);
    EXPECT_EQ(window->Button->Interactable, c.Offered) << c.Left;
    EXPECT_EQ(ButtonText(), c.Text) << c.Left;
    manager->HideWindow(window);
    // Lets the close effect end before the window is shown again.
    Step(3);
  }
  BatterySystem::SetBoostTime(Now() + 24 * kHour);
  WatchAndFinish();
  // The cap is checked before the ad, not after it, so the grant is not cut: 24 + 4 = 28 hours.
  EXPECT_NEAR(Left(), 28 * kHour, 1);
}

TEST_F(BatteryWindowTest, ThePreviewReachesTheEndFromTwentyHoursAndItsLabelHidesAboveTwentyOne) {
  const struct {
    double Left;
    float AddMax;
    bool Label;
  } cases[] = {{2 * kHour, 0.25f, true}, {20 * kHour, 1, true}, {22 * kHour, 1, false}};
  for (const auto& c : cases) {
    BatterySystem::SetBoostTime(Now() + c.Left);
    manager->ShowWindow(window, false);
    Step(1);
    EXPECT_NEAR(window->ProgressBarAdd->Rect.AnchorMax.x, c.AddMax, 0.001) << c.Left;
    EXPECT_EQ(!window->ProgressBarAddText->GetText().empty(), c.Label) << c.Left;
    manager->HideWindow(window);
    Step(3);
  }
}

TEST_F(BatteryWindowTest, ReopeningShowsTheTimeAtOnce) {
  BatterySystem::SetBoostTime(Now() + 12 * kHour);
  manager->ShowWindow(window, false);
  Step(1);
  // One frame after opening, a bar climbing from zero would still be near the start. The climb is
  // for time just won, not for time already there.
  EXPECT_NEAR(Fill(), 0.5, 0.001);
}

TEST_F(BatteryWindowTest, NoAdReadyOrAnUnfinishedAdGrantsNothing) {
  TestSupport::LogCapture log;
  ready = false;
  manager->ShowWindow(window, false);
  Step(1);
  EXPECT_EQ(ButtonText(), "Loading Ad...");
  EXPECT_FALSE(window->Button->Interactable);
  // The direct call passes by the disabled button, so WatchAd must check for itself that an ad is
  // ready.
  window->WatchAd();
  EXPECT_TRUE(log.Contains("Battery ad not ready but button clicked"));
  EXPECT_TRUE(placements.empty());
  ready = true;
  WatchAndFinish(/*success=*/false);
  EXPECT_LE(Left(), 0);
}

TEST_F(BatteryWindowTest, ADoubleTapWhileTheAdShowsAsksForOneAd) {
  manager->ShowWindow(window, false);
  Step(1);
  window->WatchAd();
  // No frame runs between the two calls, so the button has had no chance to go grey and WatchAd
  // itself must turn the second one away.
  window->WatchAd();
  Step(1);
  EXPECT_EQ(placements.size(), 1u);
  EXPECT_FALSE(window->Button->Interactable);
  pending(true);
  Step(1);
  EXPECT_TRUE(window->Button->Interactable);
  EXPECT_NEAR(Left(), 4 * kHour, 1);
}

TEST_F(BatteryWindowTest, AnAnswerAfterTheWorldWentAwayGrantsNothing) {
  TestSupport::LogCapture log;
  window->WatchAd();
  auto done = std::move(pending);
  // The window is still alive here. Only the world's id differs from the one in which the ad was
  // asked for.
  SetWorld("festival");  // another world is loaded meanwhile
  done(true);
  EXPECT_LE(Left(), 0);
  EXPECT_TRUE(log.Contains("nothing is granted"));

  SetWorld("main");
  // This request must get through, so the refused answer has to end the wait for an ad as well.
  window->WatchAd();
  done = std::move(pending);
  // Destroy takes effect with the next frame, hence the step before the late answer. The callback
  // must then notice that its window is gone.
  Engine::Scene::Destroy(manager->GetSceneObject());  // the world reloads
  Step(1);
  done(true);
  EXPECT_LE(Left(), 0);
}

}  // namespace
}  // namespace ScreensTests
