// A world's window layer built in code, driven by real taps: pointer events
// through the event system to the blocker's button and the windows' buttons.
#include <gtest/gtest.h>

#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input.h"
#include "engine/ui/rect_math.h"
#include "engine/ui/screen.h"
#include "screens/overlays/data_sync_error.h"
#include "screens/overlays/system_overlays.h"
#include "screens/screen_components.h"
#include "screens/window_manager.h"
#include "screens/window_types.h"
#include "tests/screens/window_test_scene.h"
#include "tests/support/test_support.h"

namespace ScreensTests {
namespace {

using Scripts::UI::DataSyncError;

class WindowLayerTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Engine::Screen::Reset();
    Engine::Tweens::Clear();
    Engine::Tweens::InstallSystem();
    Engine::EventSystem::Reset();
    input = Engine::Input::UseHeadless();
    Engine::EventSystem::InstallSystem();
    Scripts::UI::RegisterScreenComponents();

    Engine::SceneObject* world = Engine::SceneObject::Create("ActiveWorld-Test");
    world->Rect.Stretch();
    world->AddComponent<Engine::Canvas>();
    manager = Scripts::UI::BuildWindowLayer(world);
    Engine::SceneObject* layer = manager->GetSceneObject();
    syncError = Scripts::UI::BuildDataSyncError(layer);
    Engine::SceneObject* other = Engine::SceneObject::Create("Counting", layer);
    other->Rect.Stretch();
    other->AddComponent<Engine::CanvasGroup>();
    counting = other->AddComponent<WindowA>();
    manager->Initialize();
  }
  void TearDown() override {
    Engine::Input::Reset();
    Engine::EventSystem::Reset();
    Scripts::UI::WindowTypes::ClearForTests();
    EngineTest::TearDown();
  }
  void Tap(Engine::Vector2 p) {
    input->PressPointer(p);
    Frames(1);
    input->ReleasePointer(p);
    Frames(1);
  }
  Engine::Vector2 OkayCentre() const {
    return Engine::RectMath::WorldBounds(*syncError->OkayButton->GetSceneObject()).Center();
  }

  std::shared_ptr<Engine::HeadlessInput> input;
  Scripts::UI::WindowManager* manager = nullptr;
  DataSyncError* syncError = nullptr;
  WindowA* counting = nullptr;
};

TEST_F(WindowLayerTest, DataSyncErrorOpensByNameAndItsOkayFiresTheAction) {
  const auto* windowClass = Scripts::UI::WindowManager::GetWindowFromString("Scripts.UI.DataSyncError");
  ASSERT_NE(windowClass, nullptr);
  Scripts::UI::Window* window = manager->GetWindow(*windowClass);
  ASSERT_EQ(window, syncError);
  ASSERT_TRUE(syncError->OkayButton);
  int okays = 0;
  syncError->OnOkayAction += [&] { ++okays; };

  Tap(OkayCentre());  // closed: nothing there to tap
  EXPECT_EQ(okays, 0);

  window->Show();
  Frames(3);
  Tap(OkayCentre());
  EXPECT_EQ(okays, 1);
  EXPECT_TRUE(syncError->IsOpen);  // what Okay does is up to its listener
}

TEST_F(WindowLayerTest, TapOnTheDimmedBackgroundReachesOnlyTheTopWindow) {
  manager->ShowWindow(counting, true);
  manager->ShowWindow(syncError, true);
  Frames(3);
  // Beside the sync-error card: the blocker is the topmost thing there.
  Tap({60, 200});
  EXPECT_EQ(counting->BackgroundClicks, 0);

  syncError->Hide();
  Frames(3);
  ASSERT_EQ(manager->TopWindow(), counting);
  // The counting window has no graphic of its own; the blocker lies below it.
  Tap({60, 200});
  EXPECT_EQ(counting->BackgroundClicks, 1);
}

TEST_F(WindowLayerTest, AWindowWhoseCloseHasStartedTakesNoMoreTaps) {
  int okays = 0;
  syncError->OnOkayAction += [&] {
    ++okays;
    syncError->Hide();
  };
  syncError->Show();
  Frames(3);
  // Short frames, so the second tap lands while the close effect still plays.
  FrameTime = 0.02f;
  Tap(OkayCentre());
  ASSERT_TRUE(syncError->IsOpen);
  Tap(OkayCentre());
  EXPECT_EQ(okays, 1);
  Frames(20);
  EXPECT_FALSE(syncError->IsOpen);

  // Shown again, it takes taps again.
  syncError->Show();
  Frames(20);
  Tap(OkayCentre());
  EXPECT_EQ(okays, 2);
}

}  // namespace
}  // namespace ScreensTests
