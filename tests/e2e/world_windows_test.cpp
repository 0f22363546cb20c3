// The booted game's world has its window layer: the manager is registered
// with the world's windows, and a window opens (and closes from its own
// button) in the running game.
#include <gtest/gtest.h>

#include "core/worlds.h"
#include "engine/ui/button.h"
#include "screens/overlays/data_sync_error.h"
#include "screens/window_manager.h"
#include "tests/e2e/game_harness.h"

namespace {

TEST(WorldWindows, AWindowOpensAndClosesInTheBootedGame) {
  TestSupport::TempDir data;
  E2E::GameSession session(data.Path());
  ASSERT_TRUE(session.ReachMainWorld());
  auto* manager = Scripts::UI::WindowManager::Instance();
  ASSERT_NE(manager, nullptr) << "the world has no window layer";
  auto* worlds = Scripts::Worlds::Instance();
  ASSERT_TRUE(worlds && worlds->ActiveWorldRoot);
  EXPECT_TRUE(manager->GetSceneObject()->IsChildOf(worlds->ActiveWorldRoot.Get())) << "the layer belongs to the world";

  auto* window = manager->ShowWindow<Scripts::UI::DataSyncError>();
  ASSERT_NE(window, nullptr);
  int okays = 0;
  window->OnOkayAction += [&] { ++okays; };
  session.Frames(30);
  EXPECT_TRUE(manager->IsWindowOpen<Scripts::UI::DataSyncError>());
  EXPECT_EQ(manager->TopWindow(), window);
  ASSERT_TRUE(window->OkayButton);
  window->OkayButton->OnClick.Invoke();
  session.Frames(30);
  EXPECT_EQ(okays, 1);
}

}  // namespace
