// The open and close effects, stepped with frames of fake time (0.1 s each).
#include <gtest/gtest.h>

#include "tests/screens/window_test_scene.h"

namespace ScreensTests {
namespace {

using Scripts::UI::WindowTweenIns;
using Scripts::UI::WindowTweenOuts;
using WindowEffectsTest = WindowManagerFixture;

// While the close effect plays, the window still counts as open in every query and a new show is
// refused. OnHide and the deactivation wait for the effect's end.
TEST_F(WindowEffectsTest, CloseEffectKeepsTheWindowOpenUntilItEnds) {
  Manager().Initialize();
  int hidden = 0;
  a->OnHide += [&] { ++hidden; };
  Manager().ShowWindow(a, true);
  Settle();

  Manager().HideWindow(a);
  Frames(1);  // 0.1 s of a 0.12 s shrink
  EXPECT_TRUE(a->IsOpen);
  EXPECT_TRUE(Manager().AnyWindowOpen());
  EXPECT_EQ(Manager().ActiveWindowCount(), 1);
  EXPECT_FALSE(Manager().ShowWindow(a, true));  // closing counts as open
  const float midScale = a->RectTransform().LocalScale.x;
  // A linear shrink would be down to about 0.17 after 0.1 of 0.12 s. A scale still above 0.5 shows
  // that the effect starts slowly and does most of its shrinking at the end.
  EXPECT_LT(midScale, 1.0f);
  EXPECT_GT(midScale, 0.5f);
  EXPECT_EQ(hidden, 0);

  Frames(2);
  EXPECT_FALSE(a->IsOpen);
  EXPECT_EQ(hidden, 1);
  EXPECT_FLOAT_EQ(a->RectTransform().LocalScale.x, 0);
  EXPECT_EQ(a->Group->Alpha, 0);
  EXPECT_FALSE(a->GetSceneObject()->ActiveSelf());
  EXPECT_FALSE(world->Blocker->GetSceneObject()->ActiveSelf());
}

TEST_F(WindowEffectsTest, NoCloseEffectClosesAtOnce) {
  a->TweenOutType = WindowTweenOuts::None;
  Manager().Initialize();
  Manager().ShowWindow(a, true);
  Manager().HideWindow(a);
  // No frame has run since HideWindow, so without an effect the whole close has to happen inside
  // that call.
  EXPECT_FALSE(a->IsOpen);
  EXPECT_EQ(Manager().ActiveWindowCount(), 0);
}

TEST_F(WindowEffectsTest, OpenEffectPopsAndSettlesAtScaleOne) {
  Manager().Initialize();
  Manager().ShowWindow(a, true);
  EXPECT_TRUE(a->IsOpen);  // open at once; the effect only shows it
  EXPECT_EQ(a->Group->Alpha, 0);
  Frames(1);
  // The scale overshoots 1 within the first 0.1 s and comes back; by 0.4 s it must rest at exactly
  // 1.
  EXPECT_GT(a->RectTransform().LocalScale.x, 1.0f);  // over the top of the pop
  Frames(3);
  EXPECT_FLOAT_EQ(a->RectTransform().LocalScale.x, 1);
  EXPECT_FLOAT_EQ(a->Group->Alpha, 1);
}

TEST_F(WindowEffectsTest, ShowWithoutEffectIsFullyVisibleAtOnce) {
  Manager().Initialize();
  Manager().ShowWindow(a, false);
  EXPECT_FLOAT_EQ(a->Group->Alpha, 1);
  EXPECT_FLOAT_EQ(a->RectTransform().LocalScale.x, 1);
}

TEST_F(WindowEffectsTest, BlockerFadesInOverThreeTenths) {
  Manager().Initialize();
  // Gives the fade a known start, so that the value after the first 0.1 s lies between 0 and the
  // full dim.
  world->Blocker->SetAlpha(0);
  Manager().ShowWindow(a, true);
  Frames(1);
  const float early = world->Blocker->GetAlpha();
  EXPECT_GT(early, 0);
  EXPECT_LT(early, Manager().BlockerAlpha);
  Frames(3);
  EXPECT_FLOAT_EQ(world->Blocker->GetAlpha(), Manager().BlockerAlpha);
}

TEST_F(WindowEffectsTest, ClosingTheUpperWindowKeepsTheBlockerAtFullDim) {
  Manager().Initialize();
  Manager().ShowWindow(a, true);
  Manager().ShowWindow(b, true);
  Settle();
  Manager().HideWindow(b);
  // Checked on every frame, since a dip that recovers, such as a fade starting again from 0, would
  // go unseen if only the settled value were read.
  for (int i = 0; i < 5; ++i) {
    Frames(1);
    EXPECT_FLOAT_EQ(world->Blocker->GetAlpha(), Manager().BlockerAlpha) << "frame " << i;
  }
  EXPECT_EQ(Manager().TopWindow(), a);
}

TEST_F(WindowEffectsTest, HideAgainWhileClosingFinishesOnce) {
  Manager().Initialize();
  int hidden = 0;
  a->OnHide += [&] { ++hidden; };
  Manager().ShowWindow(a, true);
  Settle();
  Manager().HideWindow(a);
  Frames(1);
  // This goes through the manager rather than the window's own Hide(), so the Hiding flag is not
  // what stops a second OnHide.
  Manager().HideWindow(a);
  Settle();
  EXPECT_EQ(hidden, 1);
  EXPECT_FALSE(a->IsOpen);
}

TEST_F(WindowEffectsTest, ReopenRightAfterCloseFinishedPlaysNormally) {
  Manager().Initialize();
  Manager().ShowWindow(a, true);
  Settle();
  a->Hide();
  Settle();
  // The finished close left scale 0, alpha 0 and an inactive object, and the open effect has to
  // bring back all three.
  ASSERT_TRUE(Manager().ShowWindow(a, true));
  Settle();
  EXPECT_TRUE(a->IsOpen);
  EXPECT_TRUE(a->GetSceneObject()->ActiveSelf());
  EXPECT_FLOAT_EQ(a->RectTransform().LocalScale.x, 1);
  EXPECT_FLOAT_EQ(a->Group->Alpha, 1);
  EXPECT_TRUE(world->Blocker->GetSceneObject()->ActiveSelf());
}

}  // namespace
}  // namespace ScreensTests
