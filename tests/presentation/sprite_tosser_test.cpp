/*
 * Checks a toss of prepared sprite copies: they show when it starts, tilt within a range, and hide
 * when the last one lands. The fixture makes the copies without starting them, and each test
 * drives the toss with StartAnimation. Frame counts are worked out from the tosser's own delay and
 * duration, so they follow if those values change.
 */
#include "presentation/effects/sprite_tosser.h"

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "tests/support/test_support.h"

namespace {

using Scripts::SpriteTosser;

class SpriteTosserTest : public TestSupport::EngineTest {
 protected:
  SpriteTosser& Make(int count) {
    Engine::SceneObject* root = Engine::SceneObject::Create("Room");
    tosser = root->AddComponent<SpriteTosser>();
    tosser->SpriteCount = count;
    // The count has to be set before this call, which makes the copies from it.
    tosser->PrepareCopies();
    return *tosser;
  }
  int Shown() const {
    int n = 0;
    for (const auto& s : tosser->sprites) n += s->GetSceneObject()->ActiveSelf();
    return n;
  }
  SpriteTosser* tosser = nullptr;
};

TEST_F(SpriteTosserTest, ATossShowsEveryCopyAndHidesThemWhenTheLastLands) {
  SpriteTosser& t = Make(5);
  EXPECT_EQ(Shown(), 0);
  t.StartAnimation();
  EXPECT_EQ(Shown(), 5);
  for (const auto& s : t.sprites) {
    // The absolute value lets a copy lean to either side.
    const float angle = std::abs(s->GetSceneObject()->Rect.LocalEulerAngles.z);
    EXPECT_GE(angle, 15.f);
    EXPECT_LE(angle, 40.f);
  }
  // The cast rounds down, so the two extra frames carry the toss past the longest delay plus the
  // jump.
  Frames(static_cast<int>((t.MaxStartDelay + t.JumpDuration) / FrameTime) + 2);
  EXPECT_EQ(Shown(), 0);
  EXPECT_FALSE(t.Running());
}

TEST_F(SpriteTosserTest, ARestartMidTossStartsOverAndNoCopyHidesEarly) {
  SpriteTosser& t = Make(3);
  // Without a delay all the copies fly in step, so one frame count stops just short of every
  // landing.
  t.MaxStartDelay = 0;
  t.StartAnimation();
  Frames(static_cast<int>(t.JumpDuration / FrameTime) - 1);
  t.StartAnimation();
  for (const auto& s : t.sprites) EXPECT_EQ(s->GetSceneObject()->Rect.AnchoredPosition, (Engine::Vector2{0, 0}));
  Frames(2);  // past the first toss's end
  EXPECT_EQ(Shown(), 3);
  EXPECT_EQ(t.Flying(), 3);
}

TEST_F(SpriteTosserTest, NoCopiesMeansNothingRuns) {
  SpriteTosser& t = Make(0);
  t.StartAnimation();
  EXPECT_FALSE(t.Running());
}

}  // namespace
