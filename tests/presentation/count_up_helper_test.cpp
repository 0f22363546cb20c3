/*
 * Checks the counting number label frame by frame. Each test starts a count on one shared label,
 * steps frames of 0.1 s and reads back its text, its tint and whether the helper still counts. The
 * frame counts follow from the durations, so changing FrameTime or a duration means working them
 * out again.
 */
#include "presentation/effects/count_up_helper.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/tween/tween.h"
#include "bench/support/alloc_counter.h"
#include "tests/support/test_support.h"

namespace PresentationTests {
namespace {

using Scripts::CountUpHelper;

class CountUpHelperTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Clearing comes first so that no tween left by an earlier test runs in this one.
    Engine::Tweens::Clear();
    Engine::Tweens::InstallSystem();
    helper = Engine::SceneObject::Create("CountUpHelper")->AddComponent<CountUpHelper>();
    label = Engine::SceneObject::Create("Label")->AddComponent<Engine::TextLabel>();
    FrameTime = 0.1f;
  }
  // Compares red, green and blue within 0.001 and leaves alpha out.
  bool Tinted(Engine::Color c) const {
    const Engine::Color l = label->GetColor();
    return std::abs(l.r - c.r) < 1e-3f && std::abs(l.g - c.g) < 1e-3f && std::abs(l.b - c.b) < 1e-3f;
  }
  CountUpHelper* helper = nullptr;
  Engine::TextLabel* label = nullptr;
};

TEST_F(CountUpHelperTest, NumbersThatFormatAlikeAreSetAtOnceWithoutTint) {
  // The second pair differs in value but must give one text, so the comparison has to be on
  // formatted text and not on the numbers.
  const std::pair<double, double> cases[] = {{10, 10}, {1234, 1236}};
  for (auto [from, to] : cases) {
    helper->CountUp(label, from, to);
    EXPECT_EQ(label->GetText(), CountUpHelper::FormatNumber(from));
    EXPECT_FALSE(helper->IsCounting(label));
  }
  Frames(5);
  EXPECT_TRUE(Tinted(Engine::Color::White()));
}

TEST_F(CountUpHelperTest, CountsInWholeNumbersTintedAndEndsWhite) {
  helper->CountUp(label, 10, 20);  // the default 1.5 s
  Frames(5);
  EXPECT_TRUE(helper->IsCounting(label));
  EXPECT_TRUE(Tinted(helper->CountUpColor));
  const int shown = std::stoi(label->GetText());
  EXPECT_GT(shown, 10);
  EXPECT_LT(shown, 20);
  // 16 frames make 1.6 s, one frame past the 1.5 s count. The colour gets six more frames to
  // return to white, so text and tint are checked apart.
  Frames(11);
  EXPECT_FALSE(helper->IsCounting(label));
  EXPECT_EQ(label->GetText(), "20");
  Frames(6);
  EXPECT_TRUE(Tinted(Engine::Color::White()));
}

TEST_F(CountUpHelperTest, RetargetRunsTheSameCountTowardTheNewEnd) {
  helper->CountUp(label, 0, 100, 1.0f);
  Frames(5);  // half time
  EXPECT_EQ(label->GetText(), "50");
  // The 0 passed here must not restart the count: it goes on down from 50, which is why the text
  // lies between 20 and 50 four frames later.
  helper->CountUp(label, 0, 20, 1.0f);
  EXPECT_EQ(helper->RunningCount(), 1u);
  Frames(4);
  EXPECT_TRUE(Tinted(helper->CountDownColor));
  const int shown = std::stoi(label->GetText());
  EXPECT_LT(shown, 50);
  EXPECT_GT(shown, 20);
  Frames(8);
  EXPECT_EQ(label->GetText(), "20");
  EXPECT_FALSE(helper->IsCounting(label));
}

TEST_F(CountUpHelperTest, ResetCounterEndsOnTheNextStepWhiteAtOnce) {
  helper->CountUp(label, 0, 500, 2.0f);
  Frames(2);
  helper->ResetCounter(label);
  // Only 0.3 s of 2 s have passed, so 500 can come from the reset alone.
  Frames(1);
  EXPECT_EQ(label->GetText(), "500");
  EXPECT_TRUE(Tinted(Engine::Color::White()));
  helper->ResetCounter(label);  // nothing counting: nothing happens
}

TEST_F(CountUpHelperTest, FormatWrapsEveryNumberAndCleanUpKeepsTheIntermediateText) {
  helper->CountUp(label, 0, 100, 1.0f, std::string("<b>{number}</b> views"));
  Frames(5);
  EXPECT_EQ(label->GetText(), "<b>50</b> views");
  helper->CleanUp();
  // Enough time to reach 100 if the count were still running.
  Frames(10);
  EXPECT_EQ(label->GetText(), "<b>50</b> views");
  EXPECT_FALSE(helper->IsCounting(label));
}

TEST_F(CountUpHelperTest, ALabelDestroyedMidCountIsDropped) {
  helper->CountUp(label, 0, 100, 1.0f);
  // The label is not used after this; the check asks for the helper's total instead.
  Engine::Scene::Destroy(label->GetSceneObject());
  Frames(3);
  EXPECT_EQ(helper->RunningCount(), 0u);
}

TEST_F(CountUpHelperTest, RetargetingARunningCountAllocatesNothing) {
  helper->CountUp(label, 0, 100000, 5.0f);
  Frames(2);
  // Opened after the first count has started, so the cost of starting it is not measured. Each
  // call below has a new end, so none repeats the one before.
  BenchSupport::AllocationScope allocations;
  for (int i = 0; i < 50; ++i) helper->CountUp(label, 0, 200000 + i, 5.0f);
  EXPECT_EQ(allocations.Allocations(), 0u);
}

}  // namespace
}  // namespace PresentationTests
