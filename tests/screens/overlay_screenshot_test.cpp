// The loading screen and the "Update Required!" pop-up rendered headless to
// PNGs in the build folder, with the widgets checked where they should stand.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/render/renderer.h"
#include "engine/render/software_renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_math.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui_frame.h"
#include "screens/overlays/alerts_canvas.h"
#include "screens/overlays/loading_screen.h"
#include "screens/overlays/system_overlays.h"
#include "screens/overlays/toast_text.h"
#include "tests/support/test_support.h"

namespace ScreensTests {
namespace {

using Scripts::UI::AlertsCanvas;
using Scripts::UI::LoadingScreen;

std::filesystem::path OutputPath(const char* file) {
  const char* dir = std::getenv("VIDHOUSE_BUILD_DIR");
  return std::filesystem::path(dir ? dir : ".") / file;
}

Engine::Vector2 CentreOf(const Engine::Component* c) {
  return Engine::RectMath::WorldBounds(*c->GetSceneObject()).Center();
}

// The button a tap at `point` reaches: the nearest button up from the hit graphic.
Engine::Button* ButtonAt(Engine::Vector2 point) {
  Engine::HitTarget hit = Engine::UiFrame::Raycast(point);
  return hit.Object ? hit.Object->GetComponentInParent<Engine::Button>() : nullptr;
}

class OverlayScreenshotTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Engine::Screen::Reset();
    Engine::Tweens::Clear();
    Engine::Tweens::InstallSystem();
    renderer = std::make_shared<Engine::SoftwareRenderer>();
    Engine::UiRendering::Install(renderer);
    AlertsCanvas::AllowPopups = true;
    LoadingScreen::Game.VersionText = [] { return std::string("1.0.0.12 9f3c"); };
    overlays = Scripts::UI::BuildSystemOverlays(nullptr);
    overlays.Loading->Initialize();
    overlays.Loading->SetLoadingText("Loading Configurations...");
    overlays.Loading->SetPlayerId("7F3A19C2E5");
  }
  void PastTheIntro() {
    overlays.Loading->AnimateLogo();
    Frames(15);
    overlays.Loading->SetProgress(0.6f);
    for (int i = 0; i < 6; ++i) overlays.Loading->UpdateLoadingScreen();
  }
  void TearDown() override {
    LoadingScreen::Game = {};
    EngineTest::TearDown();
  }
  void Save(const char* file) {
    Frames(1);
    const auto path = OutputPath(file);
    ASSERT_TRUE(renderer->SavePng(path.string()));
    EXPECT_GT(std::filesystem::file_size(path), 10000u);
  }

  std::shared_ptr<Engine::SoftwareRenderer> renderer;
  Scripts::UI::SystemOverlays overlays;
};

TEST_F(OverlayScreenshotTest, LoadingSplash) {
  Save("screens_loading_splash.png");
  LoadingScreen& screen = *overlays.Loading;
  EXPECT_TRUE(screen.LogoScreen->GetSceneObject()->ActiveInHierarchy());
  EXPECT_NEAR(CentreOf(screen.Logo.Get()).x, 540, 1);
  const Engine::Color backdrop = renderer->PixelAt(540, 150);
  EXPECT_GT(backdrop.r + backdrop.g + backdrop.b, 2.7f);  // the pale splash covers the sky
}

TEST_F(OverlayScreenshotTest, LoadingScreen) {
  PastTheIntro();
  Save("screens_loading_screen.png");
  LoadingScreen& screen = *overlays.Loading;
  EXPECT_FALSE(screen.LogoScreen->GetSceneObject()->ActiveSelf());

  // Caption centred above the bar; the fill covers the shown progress.
  EXPECT_NEAR(CentreOf(screen.LoadingText.Get()).x, 540, 1);
  const Engine::Rect fill = Engine::RectMath::WorldBounds(*screen.LoadingProgressBar);
  const Engine::Rect area = Engine::RectMath::WorldBounds(*screen.LoadingProgressBar->Parent());
  EXPECT_NEAR(fill.width / area.width, screen.CurrentDisplayProgress, 0.01f);
  EXPECT_NEAR(screen.CurrentDisplayProgress, 0.6f, 1e-5);
  EXPECT_GT(CentreOf(screen.LoadingText.Get()).y, area.YMax());
  EXPECT_EQ(screen.Version->GetText(), "Version: 1.0.0.12 9f3c");

  // The screen is drawn: the fill's middle is the bar's gold, the sky is not the clear colour.
  const Engine::Color fillPixel = renderer->PixelAt(int(fill.Center().x), int(fill.Center().y));
  EXPECT_GT(fillPixel.r, 0.8f);
  EXPECT_GT(fillPixel.g, 0.5f);
  EXPECT_LT(fillPixel.b, 0.4f);
  const Engine::Color sky = renderer->PixelAt(540, 1850);
  EXPECT_GT(sky.b, 0.8f);
  // The loading screen takes the taps meant for the game below.
  EXPECT_TRUE(Engine::UiFrame::Raycast({540, 960}).Object != nullptr);
}

TEST_F(OverlayScreenshotTest, UpdateRequiredPopUp) {
  PastTheIntro();
  int okays = 0;
  AlertsCanvas::ShowPopUp("Update Required!",
                          "Please head to the Google Play Store and get the latest version of the game.", "Okay",
                          std::string("update"), [&] { ++okays; });
  Save("screens_update_required.png");
  AlertsCanvas& alerts = *overlays.Alerts;

  const Engine::Vector2 popUpCentre = Engine::RectMath::WorldBounds(*alerts.PopUp).Center();
  EXPECT_NEAR(popUpCentre.x, Engine::Screen::Width() / 2.f, 1);
  EXPECT_NEAR(popUpCentre.y, Engine::Screen::Height() / 2.f, 1);
  EXPECT_EQ(alerts.Title->GetText(), "Update Required!");
  // The title sits in the pop-up's upper part.
  EXPECT_GT(CentreOf(alerts.Title.Get()).y, popUpCentre.y + 200);
  EXPECT_FALSE(alerts.Button2->GetSceneObject()->ActiveInHierarchy());

  // The one button stands centred in the lower part and takes a tap at its centre.
  ASSERT_TRUE(alerts.Button);
  const Engine::Vector2 buttonCentre = CentreOf(alerts.Button.Get());
  EXPECT_NEAR(buttonCentre.x, popUpCentre.x, 1);
  EXPECT_LT(buttonCentre.y, popUpCentre.y - 200);
  EXPECT_EQ(ButtonAt(buttonCentre), alerts.Button.Get());
  // A tap beside the pop-up lands on the dimmed background, not on the game.
  Engine::HitTarget outside = Engine::UiFrame::Raycast({60, 200});
  ASSERT_NE(outside.Object, nullptr);
  EXPECT_EQ(outside.Object, alerts.BG->GetSceneObject());
  alerts.Button->Press();
  EXPECT_EQ(okays, 1);
}

TEST_F(OverlayScreenshotTest, ServerIssuePopUpWithReport) {
  PastTheIntro();
  AlertsCanvas::ShowServerIssuePopUp(false, std::string("playfab-error-GetConfigs"), "Request timed out");
  Save("screens_server_issue.png");
  AlertsCanvas& alerts = *overlays.Alerts;
  const Engine::Vector2 first = CentreOf(alerts.Button.Get());
  const Engine::Vector2 second = CentreOf(alerts.Button2.Get());
  EXPECT_LT(first.x, second.x);  // side by side
  EXPECT_NEAR((first.x + second.x) / 2, 540, 1);
  EXPECT_EQ(ButtonAt(second), alerts.Button2.Get());
}

TEST_F(OverlayScreenshotTest, ToastOverTheGame) {
  overlays.Loading->Hide();
  auto icon = Engine::Sprite::FromTexture("Bolt", Engine::Texture::Solid("Bolt", 8, 8, {1, 0.73f, 0.12f, 1}));
  overlays.Toast->QueueToastText("Viral Booster!", "Added 4 hours to your Viral Booster.", icon);
  Frames(8);  // slid in
  Save("screens_toast.png");
  const Engine::Rect banner = Engine::RectMath::WorldBounds(*overlays.Toast->ToastContainer);
  EXPECT_NEAR(banner.x, 0, 1);
  EXPECT_NEAR(banner.width, 1080, 1);
  EXPECT_GT(banner.y, 1500);  // near the top
  EXPECT_EQ(overlays.Toast->ToastTitle->GetText(), "Viral Booster!");
}

}  // namespace
}  // namespace ScreensTests
