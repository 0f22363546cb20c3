// The test animation window plays its animation once when shown and closes
// itself after three seconds; an open window pauses the walkers.
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "presentation/room_paths.h"
#include "presentation/test_animation.h"
#include "screens/window_manager.h"
#include "tests/presentation/presentation_fixture.h"
#include "tests/support/test_support.h"

namespace {
using namespace Scripts;

// Builds a small world with one window layer, a blocker and the window under test, whose figure
// gets real skeleton data so that there is an animation to play.
class TestAnimationWindow : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Engine::Tweens::Clear();
    Engine::Tweens::InstallSystem();
    auto* root = Engine::SceneObject::Create("ActiveWorld-Test");
    auto* layer = Engine::SceneObject::Create("Windows", root);
    auto* blocker = Engine::SceneObject::Create("Blocker", layer)->AddComponent<Engine::Image>();
    manager = root->AddComponent<UI::WindowManager>();
    manager->Blocker = blocker;
    auto* o = Engine::SceneObject::Create("TestAnimation", layer);
    o->AddComponent<Engine::CanvasGroup>();
    window = o->AddComponent<TestAnimation>();
    graphic = Engine::SceneObject::Create("Figure", o)->AddComponent<Engine::SkeletonGraphic>();
    // The figure must hold its skeleton before the window is shown, since showing it starts the
    // animation. A fatal failure here also keeps the test body from running.
    ASSERT_TRUE(graphic->Initialize(PresentationTest::Vidling()));
    window->Graphic = graphic;
    // This comes last, once the window and its blocker are in place under the manager.
    manager->Initialize();
  }
  void TearDown() override {
    // The tweens are shared by all tests, so one left over from a close effect is dropped before
    // the next test.
    Engine::Tweens::Clear();
    EngineTest::TearDown();
  }
  UI::WindowManager* manager = nullptr;
  TestAnimation* window = nullptr;
  Engine::SkeletonGraphic* graphic = nullptr;
};

TEST_F(TestAnimationWindow, PlaysOnceWhenShownAndClosesAfterThreeSeconds) {
  EXPECT_FALSE(RoomManager::Paused());
  ASSERT_TRUE(manager->ShowWindow(window, false));
  // Track 0 is read with no frame stepped, so showing the window must start the animation at once.
  auto* entry = graphic->GetAnimationState()->GetCurrent(0);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Name(), "animation");
  EXPECT_FALSE(entry->Loop);
  EXPECT_TRUE(RoomManager::Paused());  // any open window holds the walkers
  // Frames last 0.1 s, so this is 2.9 s, just before the window closes itself.
  Frames(29);
  EXPECT_TRUE(window->IsOpen);
  Frames(12);  // past 3 s, and the close effect
  EXPECT_FALSE(window->IsOpen);
  EXPECT_FALSE(RoomManager::Paused());
}

}  // namespace
