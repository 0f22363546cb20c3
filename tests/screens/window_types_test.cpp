/*
 * Checks how a window class is found from text: the tests fill the static WindowTypes registry,
 * then look names up through WindowManager::GetWindowFromString. The entry that comes back carries
 * the C++ type and can be handed to a manager's GetWindow to reach the live window. Because the
 * registry is shared by the whole process, it is cleared before and after each test.
 */
#include "screens/window_types.h"

#include <gtest/gtest.h>

#include "screens/window_manager.h"
#include "tests/screens/window_test_scene.h"
#include "tests/support/test_support.h"

namespace ScreensTests {
namespace {

using Scripts::UI::WindowManager;
using Scripts::UI::WindowTypes;

class WindowTypesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowTypes::ClearForTests();
    WindowTypes::Register<WindowB>("ScreensTests.WindowB");
    WindowTypes::Register<CountingWindow>("ScreensTests.CountingWindow");
    WindowTypes::Register<WindowA>("ScreensTests.WindowA");  // two levels below Window
  }
  void TearDown() override { WindowTypes::ClearForTests(); }
};

TEST_F(WindowTypesTest, ResolvesByFullNameThenByBareName) {
  const auto* byFull = WindowManager::GetWindowFromString("ScreensTests.WindowB");
  const auto* byBare = WindowManager::GetWindowFromString("WindowB");
  ASSERT_NE(byFull, nullptr);
  // Compares pointers, so both spellings must lead to the same registry entry and not to two equal
  // ones.
  EXPECT_EQ(byFull, byBare);
  EXPECT_EQ(byFull->Type, std::type_index(typeid(WindowB)));
}

TEST_F(WindowTypesTest, UnknownNameIsAnErrorAndNull) {
  TestSupport::LogCapture log;
  EXPECT_EQ(WindowManager::GetWindowFromString("NoSuchWindow"), nullptr);
  EXPECT_TRUE(log.Contains("Could not get type from string 'NoSuchWindow'"));
}

// WindowA is registered but derives from CountingWindow, so it gives null; CountingWindow derives
// straight from Window and is found. Unlike an unknown name, the refusal logs no error.
TEST_F(WindowTypesTest, ClassNotDirectlyBelowWindowIsRefusedSilently) {
  TestSupport::LogCapture log;
  EXPECT_EQ(WindowManager::GetWindowFromString("WindowA"), nullptr);
  EXPECT_NE(WindowManager::GetWindowFromString("CountingWindow"), nullptr);
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(WindowTypesTest, RegisteringAgainIsHarmlessAndATakenNameIsRefused) {
  TestSupport::LogCapture log;
  WindowTypes::Register<WindowB>("ScreensTests.WindowB");
  EXPECT_TRUE(log.Errors().empty());
  // Same name, different class: the first registration stays and an error is logged.
  WindowTypes::Register<WindowC>("ScreensTests.WindowB");
  EXPECT_TRUE(log.Contains("already taken"));
  EXPECT_EQ(WindowTypes::Find("ScreensTests.WindowB")->Type, std::type_index(typeid(WindowB)));
}

TEST_F(WindowTypesTest, ResolvedClassFindsTheRegisteredWindow) {
  // WindowWorld has no destructor that removes its scene objects, so the scene is cleared on both
  // sides of the test.
  Engine::Scene::Clear();
  {
    WindowWorld world;
    WindowB* b = world.Add<WindowB>("B");
    // Runs after Add, so the window is already in the layer when the manager initializes.
    world.Manager->Initialize();
    const auto* windowClass = WindowManager::GetWindowFromString("WindowB");
    ASSERT_NE(windowClass, nullptr);
    EXPECT_EQ(world.Manager->GetWindow(*windowClass), b);
  }
  Engine::Scene::Clear();
}

}  // namespace
}  // namespace ScreensTests
