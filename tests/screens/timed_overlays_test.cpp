// The toast banner, the full-screen cover and the loading screen, stepped
// with frames of fake time (0.1 s each).
#include <gtest/gtest.h>

#include "engine/tween/tween.h"
#include "screens/overlays/full_screen_fade.h"
#include "screens/overlays/loading_screen.h"
#include "screens/overlays/system_overlays.h"
#include "screens/overlays/toast_text.h"
#include "tests/support/test_support.h"

namespace ScreensTests {
namespace {

using Scripts::ToastText;
using Scripts::UI::FullScreenFade;
using Scripts::UI::LoadingScreen;

// Base for all overlay tests. The tween system goes in fresh each time, because the fades and
// slides move by it.
class TimedOverlaysTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Engine::Tweens::Clear();
    Engine::Tweens::InstallSystem();
  }
  void TearDown() override {
    // Game is static and its callbacks capture the fixture, so they are dropped before the fixture
    // goes.
    LoadingScreen::Game = {};
    EngineTest::TearDown();
  }
};

// At 0.1 s a frame a toast takes 36 frames, so the three change over at 3.6 s and 7.2 s and end at
// 10.8 s. The checks sit a few frames on either side of these times.
TEST_F(TimedOverlaysTest, ToastsQueuedTogetherShowOneAfterAnotherForThreeSixTenthsEach) {
  ToastText* toast = Scripts::UI::BuildToastText(nullptr);
  ASSERT_EQ(ToastText::Instance(), toast);
  Engine::SceneObject* container = toast->ToastContainer.Get();
  auto sprite = Engine::Sprite::FromTexture("Icon", Engine::Texture::Solid("Icon", 4, 4, Engine::Color::White()));
  toast->QueueToastText("First", "one", sprite);
  toast->QueueToastText("Second", "two", nullptr);
  toast->QueueToastText("Third", "three", nullptr);

  Frames(1);
  EXPECT_TRUE(toast->CurrentlyDisplaying);
  EXPECT_EQ(toast->ToastTitle->GetText(), "First");
  EXPECT_EQ(toast->ToastDescription->GetText(), "one");
  EXPECT_EQ(toast->ToastIcon->SourceSprite, sprite);
  // The toast on display has already left the queue.
  EXPECT_EQ(toast->ToastQueue.size(), 2u);

  Frames(5);  // slid in, holding
  // Anchors from (0, 0) to (1, 1) fill the parent, so the banner is fully in view.
  EXPECT_EQ(container->Rect.AnchorMin, (Engine::Vector2{0, 0}));
  EXPECT_EQ(container->Rect.AnchorMax, (Engine::Vector2{1, 1}));
  Frames(28);  // 3.4 s in all: still the first
  EXPECT_EQ(toast->ToastTitle->GetText(), "First");
  EXPECT_LT(container->Rect.AnchorMin.x, 0.0f);  // on its way out to the left
  // 4.0 s in all, 0.4 s into the second toast.
  Frames(6);
  EXPECT_EQ(toast->ToastTitle->GetText(), "Second");
  // The second has no sprite, and the first one's icon must not stay behind.
  EXPECT_EQ(toast->ToastIcon->SourceSprite, nullptr);
  Frames(30);  // 7.0 s
  EXPECT_EQ(toast->ToastTitle->GetText(), "Second");
  // 7.6 s in all, past the second change.
  Frames(6);
  EXPECT_EQ(toast->ToastTitle->GetText(), "Third");
  // 11.6 s in all, after the last toast has ended.
  Frames(40);
  EXPECT_FALSE(toast->CurrentlyDisplaying);
  EXPECT_TRUE(toast->ToastQueue.empty());
  // At rest off screen to the left.
  EXPECT_EQ(container->Rect.AnchorMin, (Engine::Vector2{-1, 0}));
  EXPECT_EQ(container->Rect.AnchorMax, (Engine::Vector2{0, 1}));
}

TEST_F(TimedOverlaysTest, ToastCutShortDoesNotBlockTheQueue) {
  ToastText* toast = Scripts::UI::BuildToastText(nullptr);
  toast->QueueToastText("First", "one", nullptr);
  Frames(2);
  Engine::Tweens::Kill(toast->ToastContainer.Get());
  // Checked without a frame in between: killing the tween must itself release the queue, or later
  // toasts would wait for an end that never comes.
  EXPECT_FALSE(toast->CurrentlyDisplaying);
  toast->QueueToastText("Second", "two", nullptr);
  Frames(1);
  EXPECT_EQ(toast->ToastTitle->GetText(), "Second");
}

TEST_F(TimedOverlaysTest, CoverFadesInToThreeTenthsAndOutToNothing) {
  FullScreenFade* fade = Scripts::UI::BuildFullScreenFade(nullptr);
  ASSERT_EQ(FullScreenFade::Instance(), fade);
  Engine::Image* cover = fade->Cover.Get();
  EXPECT_EQ(cover->GetAlpha(), 0);
  // The cover does not catch taps meant for what lies beneath it.
  EXPECT_FALSE(cover->RaycastTarget);

  fade->FadeIn();
  // 0.2 s is in the middle of the fade, and the 0.7 s reached below is past its end.
  Frames(2);
  EXPECT_GT(cover->GetAlpha(), 0);
  EXPECT_LT(cover->GetAlpha(), 0.3f);
  Frames(5);
  EXPECT_FLOAT_EQ(cover->GetAlpha(), 0.3f);

  fade->FadeOut();
  Frames(2);
  EXPECT_GT(cover->GetAlpha(), 0);
  Frames(5);
  EXPECT_FLOAT_EQ(cover->GetAlpha(), 0);

  // The newer fade wins.
  fade->FadeIn();
  Frames(2);
  // Starts while the fade-in is still under way. If that one kept running, it could bring the
  // cover back to 0.3 by the final check.
  fade->FadeOut();
  Frames(8);
  EXPECT_FLOAT_EQ(cover->GetAlpha(), 0);
}

// Replaces the game's answers with fields of the fixture, which the callbacks read at call time,
// so a test changes the game's state by setting a flag.
class LoadingScreenTest : public TimedOverlaysTest {
 protected:
  void SetUp() override {
    TimedOverlaysTest::SetUp();
    LoadingScreen::Game.VersionText = [] { return std::string("1.4.2.57 a1b2"); };
    LoadingScreen::Game.FinishedEverything = [this] { return finished; };
    LoadingScreen::Game.WorldLoading = [this] { return worldLoading; };
    LoadingScreen::Game.PrestigeInProgress = [this] { return prestiging; };
    screen = Scripts::UI::BuildLoadingScreen(nullptr);
    // Comes after the callbacks are set, because the version text is written here.
    screen->Initialize();
  }
  void Update(int frames) {
    // Calls the update directly, so one call is one step of the bar and no frame time is involved.
    for (int i = 0; i < frames; ++i) screen->UpdateLoadingScreen();
  }
  // The bar is filled by moving its right anchor, from 0 to 1.
  float BarFill() const { return screen->LoadingProgressBar->Rect.AnchorMax.x; }

  LoadingScreen* screen = nullptr;
  bool finished = false, worldLoading = false, prestiging = false;
};

TEST_F(LoadingScreenTest, InitializeBindsTheWidgetsAndWritesTheVersion) {
  EXPECT_EQ(LoadingScreen::Instance(), screen);
  EXPECT_TRUE(screen->LoadingCanvas);
  EXPECT_TRUE(screen->Logo && screen->LogoScreen && screen->ProgressText && screen->PlayerId);
  EXPECT_EQ(screen->Version->GetText(), "Version: 1.4.2.57 a1b2");
  EXPECT_TRUE(screen->IsShowing());
  screen->SetLoadingText("Loading Configurations...");
  EXPECT_EQ(screen->GetLoadingText(), "Loading Configurations...");
  EXPECT_EQ(screen->LoadingText->GetText(), "Loading Configurations...");
  screen->SetPlayerId("A1B2C3");
  EXPECT_EQ(screen->PlayerId->GetText(), "ID: A1B2C3");
}

// With no progress reported, the bar follows a floor that rises by 0.01 an update, so 50 updates
// give 0.5.
TEST_F(LoadingScreenTest, BarFillsByItselfInAHundredFramesAndHidesOnlyWhenTheGameIsReady) {
  Update(50);
  EXPECT_NEAR(screen->CurrentDisplayProgress, 0.5f, 1e-4);
  EXPECT_NEAR(BarFill(), 0.5f, 1e-4);
  Update(51);  // float steps land a hair below 1 at the hundredth; the next one snaps
  EXPECT_EQ(screen->CurrentDisplayProgress, 1.0f);
  Update(20);
  EXPECT_TRUE(screen->IsShowing());  // not finished yet

  // The screen hides when all three agree: everything finished, no world loading and no prestige
  // under way. Each flag in turn is the one that holds it.
  finished = true;
  worldLoading = true;
  Update(1);
  EXPECT_TRUE(screen->IsShowing());
  worldLoading = false;
  prestiging = true;
  Update(1);
  EXPECT_TRUE(screen->IsShowing());
  prestiging = false;
  Update(1);
  EXPECT_FALSE(screen->IsShowing());
}

TEST_F(LoadingScreenTest, ReportedProgressLeadsTheBarAtATenthPerFrame) {
  screen->SetProgress(0.8f);
  Update(1);
  EXPECT_NEAR(screen->CurrentDisplayProgress, 0.1f, 1e-5);
  // 0.1 a step, so eight updates reach 0.8. After eleven the floor is at about 0.11 and does not
  // push the bar.
  Update(7);
  EXPECT_NEAR(screen->CurrentDisplayProgress, 0.8f, 1e-5);
  Update(3);
  EXPECT_NEAR(screen->CurrentDisplayProgress, 0.8f, 1e-5);  // waits for the loader (the floor is far below)
}

TEST_F(LoadingScreenTest, FallingProgressPullsTheBarDownUntilItMeetsTheRisingFloor) {
  // As prestige does after a full bar.
  screen->CurrentDisplayProgress = 1;
  // The bar falls by 0.1 an update towards 0 while the floor rises by 0.01. After five updates it
  // is at 0.5, the floor at 0.05. The tenth would take it to 0, but the floor is then at 0.10 and
  // holds it, and from there both rise together.
  screen->CurrentProgress = 0;
  screen->MinProgress = 0;
  screen->SetLoadingText("Leveling Up...");
  screen->Show();
  Update(5);
  EXPECT_NEAR(screen->CurrentDisplayProgress, 0.5f, 1e-5);
  Update(5);
  EXPECT_NEAR(screen->CurrentDisplayProgress, 0.1f, 1e-5);  // met the floor (0.10)
  Update(10);
  EXPECT_NEAR(screen->CurrentDisplayProgress, 0.2f, 1e-5);  // and rises with it
  EXPECT_NEAR(BarFill(), 0.2f, 1e-5);
}

TEST_F(LoadingScreenTest, ShowDoesNotResetProgress) {
  finished = true;
  // Enough to fill the bar with a step to spare, and as the game is finished the screen hides.
  Update(102);
  EXPECT_FALSE(screen->IsShowing());
  screen->Show();  // a plain world load: the bar is still full
  EXPECT_TRUE(screen->IsShowing());
  EXPECT_FLOAT_EQ(screen->CurrentDisplayProgress, 1);
  // With the bar already full, the loading world is all that keeps the screen up.
  worldLoading = true;
  Update(3);
  EXPECT_TRUE(screen->IsShowing());
  worldLoading = false;
  Update(1);
  EXPECT_FALSE(screen->IsShowing());
}

TEST_F(LoadingScreenTest, LogoIntroShrinksFadesAndRemovesTheSplash) {
  screen->AnimateLogo();
  Frames(6);  // 0.6 s: shrinking, not fading yet
  EXPECT_LT(screen->Logo->GetSceneObject()->Rect.LocalScale.x, 1.0f);
  EXPECT_FLOAT_EQ(screen->LogoScreen->GetAlpha(), 1);
  Frames(4);  // 1.0 s: fading
  EXPECT_LT(screen->LogoScreen->GetAlpha(), 1.0f);
  EXPECT_TRUE(screen->LogoScreen->GetSceneObject()->ActiveSelf());
  // 1.5 s in all: the logo has stopped at 0.8 of its size, and the splash is switched off, not
  // just transparent.
  Frames(5);
  EXPECT_FLOAT_EQ(screen->Logo->GetSceneObject()->Rect.LocalScale.x, 0.8f);
  EXPECT_FLOAT_EQ(screen->Logo->GetAlpha(), 0);
  EXPECT_FALSE(screen->LogoScreen->GetSceneObject()->ActiveSelf());
}

}  // namespace
}  // namespace ScreensTests
