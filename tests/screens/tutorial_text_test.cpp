/*
 * Steps the tutorial bubble through frames of 0.02 s with headless pointer input and checks its
 * typing, placement, reading time and exit. A test makes a step with Step(), passes it to Show()
 * and moves time on with Frames(). The steps share one completed flag through their callback, so a
 * test ends the current step by setting that flag and clears it before showing another. SetUp()
 * switches the texts on before the bubble is initialised, and TearDown() empties that shared table
 * of calls again.
 */
#include "screens/tutorial/tutorial_text.h"

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input.h"
#include "engine/ui/screen.h"
#include "screens/hud/main_shell.h"
#include "tests/support/test_support.h"

namespace ScreensTests {
namespace {

using Scripts::UI::TutorialText;
using Scripts::UI::TutorialTextLocation;
using Scripts::UI::TutorialTextStep;

class TutorialTextTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Engine::Screen::Reset();
    Engine::Tweens::Clear();
    Engine::Tweens::InstallSystem();
    Engine::EventSystem::Reset();
    input = Engine::Input::UseHeadless();
    Engine::EventSystem::InstallSystem();
    TutorialText::Calls().ShowTutorialTexts = [] { return true; };
    bubble = Scripts::UI::MainShell::EnsureTutorialText();
    bubble->Initialize();
    FrameTime = 0.02f;
  }
  void TearDown() override {
    TutorialText::Calls() = {};
    Engine::Input::Reset();
    Engine::EventSystem::Reset();
    EngineTest::TearDown();
  }
  // Press and release get a frame each, so the event system sees both states; a tap therefore also
  // moves time on by 0.04 s.
  void Tap() {
    input->PressPointer({540, 960});
    Frames(1);
    input->ReleasePointer({540, 960});
    Frames(1);
  }
  TutorialTextStep Step(std::string text, bool large = false) {
    TutorialTextStep step;
    step.Text = std::move(text);
    step.PointsAtText = large;
    // The flag is read when the bubble asks, not when the step is made, so a test can end a step
    // that is already showing.
    step.Completed = [this] { return completed; };
    return step;
  }
  Engine::TextLabel* SmallText() const { return bubble->TextContainer.Text.Get(); }
  bool SmallShown() const { return bubble->TutorialTextContainerSmall->ActiveSelf(); }

  std::shared_ptr<Engine::HeadlessInput> input;
  TutorialText* bubble = nullptr;
  bool completed = false;
};

TEST_F(TutorialTextTest, TypesOneCharacterAtATimeAndATapShowsEverything) {
  bubble->Show(Step(std::string(40, 'a')));
  Frames(15);  // 0.3 s: at most one character a frame
  const int partway = SmallText()->MaxVisibleCharacters;
  // Fifteen frames can type at most 15 of the 40 characters, so a value from 6 to 39 shows that
  // typing has begun and still runs when the tap comes.
  EXPECT_GT(partway, 5);
  EXPECT_LT(partway, 40);
  Tap();
  // The tap leaves -1, which shows the text without a limit, rather than the character count 40.
  EXPECT_EQ(SmallText()->MaxVisibleCharacters, -1);
  Frames(20);
  EXPECT_TRUE(bubble->TextComplete);
}

TEST_F(TutorialTextTest, SmallBubbleGoesToItsAnchorAndInvalidMeansBottom) {
  const std::pair<TutorialTextLocation, Engine::SceneObject*> cases[] = {
      {TutorialTextLocation::TOP, bubble->TutorialTextTop.Get()},
      {TutorialTextLocation::MIDDLE, bubble->TutorialTextMid.Get()},
      {TutorialTextLocation::BOTTOM, bubble->TutorialTextBottom.Get()},
      {TutorialTextLocation::INVALID, bubble->TutorialTextBottom.Get()}};
  for (auto [location, anchor] : cases) {
    TutorialTextStep step = Step("Hello");
    step.TextLocation = location;
    bubble->Show(step);
    EXPECT_EQ(bubble->TutorialTextContainerSmall->Rect.AnchorMin, anchor->Rect.AnchorMin);
    EXPECT_EQ(bubble->TutorialTextContainerSmall->Rect.AnchoredPosition, anchor->Rect.AnchoredPosition);
  }
}

TEST_F(TutorialTextTest, ReadingEndsNoSoonerThanTheStepsMinimumTime) {
  TutorialTextStep step = Step("Read me");
  step.EndsOnTextComplete = true;
  // EndData counts as seconds here: the text is typed and tapped well before, yet reading is still
  // open at about 2.04 s and done at about 3.24 s.
  step.EndData = 3;
  bubble->Show(step);
  Frames(50);  // typed, 1 s in
  EXPECT_FALSE(bubble->TextComplete);
  Tap();
  Frames(50);  // 2 s in
  EXPECT_FALSE(bubble->TextComplete);
  Frames(60);
  EXPECT_TRUE(bubble->TextComplete);
}

TEST_F(TutorialTextTest, ANewStepIsNeverHiddenByThePreviousStepsExit) {
  bubble->Show(Step("First"));
  Frames(50);
  completed = true;  // the first step ends: its bubble starts to leave
  Frames(3);
  // Both steps read this flag, so it must be false again before the second Show(), or the second
  // step would end as well.
  completed = false;
  bubble->Show(Step("Second"));
  Frames(60);
  EXPECT_TRUE(SmallShown());
  EXPECT_EQ(SmallText()->GetText(), "Second");
  EXPECT_FLOAT_EQ(bubble->TextContainer.Group->Alpha, 1);
}

TEST_F(TutorialTextTest, TheBubbleLeavesOnceItsStepCompletes) {
  bubble->Show(Step("Bye"));
  Frames(30);
  EXPECT_TRUE(SmallShown());
  completed = true;
  Frames(40);
  EXPECT_FALSE(SmallShown());
  EXPECT_FALSE(bubble->TextComplete);
}

TEST_F(TutorialTextTest, WithTextsSwitchedOffNothingShowsAndReadingCountsAsDone) {
  // The bubble from SetUp() was initialised with texts on, so a new one is built that finds them
  // off from its start.
  Engine::Scene::Destroy(bubble->GetSceneObject());
  Frames(1);
  TutorialText::Calls().ShowTutorialTexts = [] { return false; };
  bubble = Scripts::UI::MainShell::EnsureTutorialText();
  bubble->Initialize();
  bubble->Show(Step("Hidden"));
  Frames(10);
  EXPECT_FALSE(SmallShown());
  EXPECT_TRUE(bubble->TextComplete);
}

TEST_F(TutorialTextTest, ALargeStepTakesOverFromASmallOne) {
  bubble->Show(Step("Small first"));
  Frames(30);
  ASSERT_TRUE(SmallShown());
  bubble->Show(Step("Now the large one", /*large=*/true));
  // No frame runs between Show() and this check: the small bubble has to go within the call
  // itself.
  EXPECT_FALSE(SmallShown());
  Frames(30);
  EXPECT_TRUE(bubble->TutorialTextContainerLarge->ActiveSelf());
  EXPECT_TRUE(bubble->Overlay->GetSceneObject()->ActiveSelf());
}

}  // namespace
}  // namespace ScreensTests
