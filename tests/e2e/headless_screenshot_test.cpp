// A headless run's frames are frames of the world as the player sees it, and
// its screenshot is the last of them, drawn once at the end.
#include <gtest/gtest.h>

#include "engine/content/png_decode.h"
#include "engine/core/file_io.h"
#include "screens/overlays/loading_screen.h"
#include "tests/e2e/game_harness.h"

namespace {

using Vidhouse::GameApp;

TEST(HeadlessScreenshot, TheFramesAskedForShowTheWorldAndThePictureIsTheLastOne) {
  TestSupport::TempDir data;
  Vidhouse::GameOptions options;
  options.ScreenshotPath = data.Path() / "shot.png";
  E2E::GameSession session(data.Path(), options);
  std::string failure;
  ASSERT_EQ(GameApp::RunHeadless(2, 6000, failure), 0) << failure;
  auto* loading = Scripts::UI::LoadingScreen::Instance();
  ASSERT_NE(loading, nullptr);
  EXPECT_FALSE(loading->IsShowing()) << "the frames ran behind the loading screen";
  ASSERT_TRUE(GameApp::CaptureScreenshot());
  std::vector<uint8_t> png;
  ASSERT_TRUE(Engine::ReadFileBytes(options.ScreenshotPath, png));
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  std::string error;
  ASSERT_TRUE(Engine::Content::DecodePng(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), width,
                                         height, rgba, error))
      << error;
  EXPECT_GT(width, 0);
  EXPECT_GT(height, width) << "a portrait frame";
  EXPECT_TRUE(GameApp::CaptureScreenshot()) << "written once; a second call has nothing to do";
}

}  // namespace
