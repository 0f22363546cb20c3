// The window can be resized: the layout follows the new size by the canvas
// scaler's rule (the 1080 x 1920 portrait reference, matched half by width and
// half by height), so the frame of the screen still fills the window and
// nothing of it lies outside.
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/ui/rect_math.h"
#include "engine/ui/screen.h"
#include "screens/hud/bottom_bar.h"
#include "screens/hud/main_ui.h"
#include "tests/e2e/game_harness.h"
#include "tests/e2e/picture_checks.h"

namespace {

TEST(WindowResize, TheScreensFrameFollowsTheWindowsSize) {
  TestSupport::TempDir data;
  E2E::GameSession session(data.Path());
  ASSERT_TRUE(session.ReachMainWorld());
  session.Frames(150);
  struct Size {
    int Width, Height;
  };
  for (const Size size : {Size{1440, 1920}, Size{1080, 1440}, Size{720, 1280}, Size{1080, 1920}}) {
    SCOPED_TRACE(testing::Message() << size.Width << "x" << size.Height);
    Engine::Screen::SetSize(size.Width, size.Height);
    session.Frames(3);
    auto* hud = Scripts::UI::MainUI::Instance();
    ASSERT_NE(hud, nullptr);
    auto* bar = hud->BottomUI.Get();
    ASSERT_NE(bar, nullptr);
    // The tabs span the window's width at its bottom; the counters sit at its top.
    const Engine::Rect left = Engine::RectMath::WorldBounds(*bar->ManagersButton->GetSceneObject());
    const Engine::Rect right = Engine::RectMath::WorldBounds(*bar->GameLibraryButton->GetSceneObject());
    EXPECT_GE(left.x, 0);
    EXPECT_LT(left.x, size.Width * 0.1f);
    EXPECT_LE(right.XMax(), size.Width);
    EXPECT_GT(right.XMax(), size.Width * 0.9f);
    EXPECT_GE(left.y, 0);
    EXPECT_LT(left.y, size.Height * 0.1f);
    const Engine::Rect settings = Engine::RectMath::WorldBounds(*hud->SettingsButton->GetSceneObject());
    EXPECT_LE(settings.YMax(), size.Height);
    EXPECT_GT(settings.YMax(), size.Height * 0.9f);
    EXPECT_LE(settings.XMax(), size.Width);
    for (Engine::SceneObject* shown : {bar->GameButton->GetSceneObject(), hud->SoftCurrency.CurrencyText->GetSceneObject()})
      EXPECT_TRUE(E2E::Shown(shown));
    E2E::SavePicture(std::filesystem::path(VIDHOUSE_TEST_BUILD_DIR) /
                     ("resized_" + std::to_string(size.Width) + "x" + std::to_string(size.Height) + ".png"));
  }
}

}  // namespace
