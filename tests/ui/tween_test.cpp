// Tween semantics: eases, sequences, loops, complete versus kill, destroyed targets, awaiting.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/image.h"
#include "tests/ui/ui_test_support.h"

namespace {

using namespace Engine;

// The tests tween plain floats or scene objects, move time on by hand and check values, callbacks
// and whether the tween is still active. Advance calls Tweens::Update directly and runs nothing
// else of the engine. Frames runs the engine's own frames, which the tests for routines, destroyed
// targets and the time scale need. Tweens live in one shared system that outlasts the handles
// returned to a test. Many setters capture local variables by reference, so a tween must have
// ended or been killed before time moves on past the life of its variable.
class TweenTest : public UiTest::UiFixture {
 protected:
  // Drives the tween system directly in steps of `dt`.
  void Advance(float seconds, float dt = 0.1f) {
    // Rounded, not cut off: a quotient such as 0.3f / 0.1f can land just below a whole number, and
    // truncation would lose a step.
    const long steps = std::lround(seconds / dt);
    for (long i = 0; i < steps; ++i) Tweens::Update(dt, dt);
  }
};

TEST(EaseTable, MatchesTheStandardFormulas) {
  struct Case {
    // The formulas are written out here on their own, so a slip in the engine's table cannot hide
    // in the expected values as well.
    Ease E;
    float (*Formula)(float);
  } cases[] = {
      {Ease::Linear, [](float t) { return t; }},
      {Ease::InSine, [](float t) { return 1 - std::cos(t * 3.14159265f / 2); }},
      {Ease::OutSine, [](float t) { return std::sin(t * 3.14159265f / 2); }},
      {Ease::InOutSine, [](float t) { return -(std::cos(3.14159265f * t) - 1) / 2; }},
      {Ease::InQuad, [](float t) { return t * t; }},
      {Ease::OutQuad, [](float t) { return 1 - (1 - t) * (1 - t); }},
      {Ease::InOutQuad, [](float t) { return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2; }},
      {Ease::InCubic, [](float t) { return t * t * t; }},
      {Ease::OutCubic, [](float t) { return 1 - std::pow(1 - t, 3.f); }},
      {Ease::InOutCubic, [](float t) { return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2; }},
      {Ease::InQuart, [](float t) { return std::pow(t, 4.f); }},
      {Ease::OutQuart, [](float t) { return 1 - std::pow(1 - t, 4.f); }},
      {Ease::InOutQuart, [](float t) { return t < 0.5f ? 8 * std::pow(t, 4.f) : 1 - std::pow(-2 * t + 2, 4.f) / 2; }},
      {Ease::InQuint, [](float t) { return std::pow(t, 5.f); }},
      {Ease::OutQuint, [](float t) { return 1 - std::pow(1 - t, 5.f); }},
      {Ease::InOutQuint, [](float t) { return t < 0.5f ? 16 * std::pow(t, 5.f) : 1 - std::pow(-2 * t + 2, 5.f) / 2; }},
      {Ease::InExpo, [](float t) { return t == 0 ? 0.f : std::pow(2.f, 10 * t - 10); }},
      {Ease::OutExpo, [](float t) { return t == 1 ? 1.f : 1 - std::pow(2.f, -10 * t); }},
      {Ease::InOutExpo, [](float t) {
         // The ends are pinned because the curve only comes near them: at 0 it would give 2^-10 /
         // 2, about 0.0005, which is more than the tolerance of 0.0001.
         if (t == 0 || t == 1) return t;
         return t < 0.5f ? std::pow(2.f, 20 * t - 10) / 2 : (2 - std::pow(2.f, -20 * t + 10)) / 2;
       }},
      {Ease::InCirc, [](float t) { return 1 - std::sqrt(1 - t * t); }},
      {Ease::OutCirc, [](float t) { return std::sqrt(1 - (t - 1) * (t - 1)); }},
      {Ease::InOutCirc, [](float t) {
         // Two quarter circles that meet in the middle: at 0.5 the second branch gives (sqrt(0) +
         // 1) / 2 = 0.5.
         return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2.f)) + 1) / 2;
       }},
      {Ease::InBack, [](float t) { return 2.70158f * t * t * t - 1.70158f * t * t; }},
      {Ease::OutBack, [](float t) { return 1 + 2.70158f * std::pow(t - 1, 3.f) + 1.70158f * std::pow(t - 1, 2.f); }},
      {Ease::InOutBack, [](float t) {
         // The overshoot is scaled up because each half of the curve has half the time and
         // distance.
         const float c2 = 1.70158f * 1.525f;
         return t < 0.5f ? (std::pow(2 * t, 2.f) * ((c2 + 1) * 2 * t - c2)) / 2
                         : (std::pow(2 * t - 2, 2.f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
       }},
      {Ease::OutBounce, [](float t) {
         // Four parabolas, with the first reaching 1 at t = 1 / d because d * d equals n. The
         // later ones are shifted so that u is 0 at their lowest point. For t = 0.5, u is about
         // -0.045 and the result 0.0156 + 0.75 = 0.7656.
         const float n = 7.5625f, d = 2.75f;
         if (t < 1 / d) return n * t * t;
         if (t < 2 / d) {
           const float u = t - 1.5f / d;
           return n * u * u + 0.75f;
         }
         if (t < 2.5f / d) {
           const float u = t - 2.25f / d;
           return n * u * u + 0.9375f;
         }
         const float u = t - 2.625f / d;
         return n * u * u + 0.984375f;
       }},
      {Ease::OutElastic, [](float t) {
         // Without this, t = 1 would come out at about 1.0005, since the oscillation has not quite
         // died away.
         if (t == 0 || t == 1) return t;
         return std::pow(2.f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * 3.14159265f) / 3) + 1;
       }},
      {Ease::InElastic, [](float t) {
         // This is the out curve mirrored, 1 - out(1 - t). The phase of 10.75 where the mirror
         // gives 9.25 shifts the sine by half a turn, which the leading minus cancels.
         if (t == 0 || t == 1) return t;
         return -std::pow(2.f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * 3.14159265f) / 3);
       }},
  };
  for (const auto& c : cases) {
    // Both ends are included because several formulas treat 0 and 1 apart, and 0.5 because the
    // in-out curves switch branch there.
    for (float t : {0.f, 0.25f, 0.5f, 0.75f, 1.f}) {
      EXPECT_NEAR(EaseValue(c.E, t), c.Formula(t), 1e-4f) << EnumName(c.E) << " at " << t;
    }
  }
  // In-bounce mirrors out-bounce; back and elastic take their parameters.
  EXPECT_NEAR(EaseValue(Ease::InBounce, 0.25f), 1 - EaseValue(Ease::OutBounce, 0.75f), 1e-5f);
  // With an overshoot s the curve is (s + 1)t^3 - s * t^2, so s = 3 at t = 0.5 gives 0.5 - 0.75 =
  // -0.25, below the start.
  EXPECT_NEAR(EaseValue(Ease::InBack, 0.5f, 3.f), 0.125f * 4 - 0.25f * 3, 1e-5f);
  EXPECT_GT(EaseValue(Ease::OutElastic, 0.1f, 2.f, 0.3f), EaseValue(Ease::OutElastic, 0.1f));
}

TEST_F(TweenTest, SequenceTimingWithAppendJoinInsertAndCallbacks) {
  std::vector<std::string> events;
  float a = 0, b = 0, c = 0;
  // Returns a callback that records its name. The list is captured by reference, but name by
  // value, because it is a parameter that is gone when the callback runs.
  auto track = [&](const char* name) { return [&events, name] { events.push_back(name); }; };
  Sequence seq = Tweens::NewSequence();
  // Append starts where the sequence ends so far, and Join starts together with the tween appended
  // last. So a runs from 0 to 1, b from 0 to 0.5, the interval from 1 to 1.5 and c from 1.5 to
  // 2.5. Inserted items use absolute times and do not move that end: the timer runs from 0.25 to
  // 0.35.
  seq.Append(Tweens::To([&] { return a; }, [&](float v) { a = v; }, 1, 1).SetEase(Ease::Linear).OnStart(track("a start")).OnComplete(track("a done")))
      .Join(Tweens::To([&] { return b; }, [&](float v) { b = v; }, 1, 0.5f).SetEase(Ease::Linear).OnComplete(track("b done")))
      .AppendInterval(0.5f)
      .AppendCallback(track("after interval"))
      .Append(Tweens::To([&] { return c; }, [&](float v) { c = v; }, 1, 1).SetEase(Ease::Linear).OnStart(track("c start")))
      .InsertCallback(0.75f, track("at 0.75"))
      .Insert(0.25f, Tweens::Delay(0.1f).OnComplete(track("timer")));
  seq.OnComplete(track("seq done"));
  EXPECT_NEAR(seq.Duration(), 2.5f, 1e-4f);

  Advance(0.3f);
  EXPECT_NEAR(a, 0.3f, 1e-3f);  // the first update covers 0..0.1
  EXPECT_NEAR(b, 0.6f, 1e-3f);
  Advance(0.2f);
  Advance(0.6f);  // t = 1.1
  EXPECT_NEAR(a, 1, 1e-4f);
  EXPECT_NEAR(b, 1, 1e-4f);
  EXPECT_EQ(c, 0);  // still in the interval
  Advance(0.6f);  // t = 1.7
  // c started at 1.5, so at 1.7 it is 0.2 of the way.
  EXPECT_NEAR(c, 0.2f, 1e-3f);
  Advance(1.0f);
  EXPECT_FALSE(seq.IsActive());
  // The order follows the timeline, not the order in which the items were added: the timer ends at
  // 0.35, b at 0.5, the inserted callback comes at 0.75 and a ends at 1. At 1.5 two items fall
  // together, and they fire in the order they were appended.
  const std::vector<std::string> expected{"a start", "timer", "b done", "at 0.75", "a done", "after interval", "c start", "seq done"};
  EXPECT_EQ(events, expected);
}

TEST_F(TweenTest, LoopsRestartYoyoIncrementalAndEndless) {
  struct Case {
    LoopType Type;
    // Total number of passes, not repeats after the first; -1 runs without end.
    int Loops;
    // Seconds to advance. One pass takes 1 s and covers 0 to 10, so 1.5 is the middle of the
    // second pass.
    float At;
    float Value;
    bool Active;
  } cases[] = {
      {LoopType::Restart, 2, 1.5f, 5, true},       // second pass, half way
      {LoopType::Restart, 2, 2.5f, 10, false},     // done, at the end
      {LoopType::Yoyo, 2, 1.5f, 5, true},          // coming back
      {LoopType::Yoyo, 2, 1.9f, 1, true},
      {LoopType::Yoyo, 2, 2.5f, 0, false},         // an even yoyo ends where it started
      {LoopType::Incremental, 3, 2.5f, 25, true},  // third pass starts from 20
      {LoopType::Incremental, 3, 3.5f, 30, false},
      {LoopType::Restart, -1, 100.5f, 5, true},    // endless
  };
  for (const auto& c : cases) {
    float v = 0;
    Tween t = Tweens::To([&] { return v; }, [&](float x) { v = x; }, 10, 1).SetEase(Ease::Linear).SetLoops(c.Loops, c.Type);
    Advance(c.At);
    EXPECT_NEAR(v, c.Value, 1e-2f) << EnumName(c.Type) << " x" << c.Loops << " at " << c.At;
    EXPECT_EQ(t.IsActive(), c.Active) << EnumName(c.Type) << " at " << c.At;
    // v is local to one case and captured by reference. A tween still running, such as the endless
    // one, would otherwise write to a dead variable in the next case.
    Tweens::KillAll();
  }
}

TEST_F(TweenTest, DelayRunsOnceBeforeTheFirstLoop) {
  float v = 0;
  int starts = 0;
  // The delay covers 0 to 0.5, the first pass 0.5 to 1.5 and the second 1.5 to 2.5. OnStart waits
  // for the delay to end and fires once, not once per pass.
  Tweens::To([&] { return v; }, [&](float x) { v = x; }, 10, 1).SetEase(Ease::Linear).SetDelay(0.5f).SetLoops(2).OnStart([&] { ++starts; });
  Advance(0.4f);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(starts, 0);
  Advance(1.1f);  // the first pass ends at 1.5
  EXPECT_NEAR(v, 10, 1e-3f);
  // At 2.0 the second pass is half done. A delay repeated for each pass would still be holding it
  // back here.
  Advance(0.5f);
  EXPECT_NEAR(v, 5, 1e-3f);  // no second delay
  EXPECT_EQ(starts, 1);
}

TEST_F(TweenTest, CompleteJumpsToTheEndButKillStopsWhereItIs) {
  float v = 0;
  int completes = 0, kills = 0;
  Tween t = Tweens::To([&] { return v; }, [&](float x) { v = x; }, 10, 1).SetEase(Ease::Linear);
  t.OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
  Advance(0.3f);
  // Completing also ends the tween, so OnKill fires along with OnComplete.
  t.Complete();
  EXPECT_NEAR(v, 10, 1e-4f);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(kills, 1);
  EXPECT_FALSE(t.IsActive());

  float w = 0;
  // The counters are shared with the first half, whose tween has ended and can no longer raise
  // them.
  completes = kills = 0;
  Tween k = Tweens::To([&] { return w; }, [&](float x) { w = x; }, 10, 1).SetEase(Ease::Linear);
  k.OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
  Advance(0.3f);
  // Killing after 0.3 s leaves the value at 3 and skips OnComplete.
  k.Kill();
  EXPECT_NEAR(w, 3, 1e-3f);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(kills, 1);
  Advance(1);
  EXPECT_NEAR(w, 3, 1e-3f);

  // An endless tween cannot be completed.
  Tween endless = Tweens::To([&] { return w; }, [&](float x) { w = x; }, 0, 1).SetLoops(-1);
  endless.Complete();
  EXPECT_TRUE(endless.IsActive());
}

TEST_F(TweenTest, KillPauseAndPlayByTarget) {
  SceneObject* canvas = MakeCanvas();
  SceneObject* a = SceneObject::Create("A", canvas);
  SceneObject* b = SceneObject::Create("B", canvas);
  Tween ta = TweenTo::Scale(a, 2, 1);
  Tween tb = TweenTo::Scale(b, 2, 1);
  Tween ta2 = TweenTo::AnchorPosY(a, 100, 1);
  // The calls by target return how many tweens they reached. A has two, its scale and its
  // position, and B's tween must not be counted.
  EXPECT_EQ(Tweens::Pause(a), 2);
  Advance(0.5f);
  // An exact comparison works because the tween was paused before its first update and has not
  // written to the scale.
  EXPECT_EQ(a->Rect.LocalScale.x, 1);
  EXPECT_GT(b->Rect.LocalScale.x, 1);
  Tweens::Play(a);
  Advance(0.2f);
  EXPECT_GT(a->Rect.LocalScale.x, 1);
  EXPECT_EQ(Tweens::Kill(a), 2);
  EXPECT_FALSE(ta.IsActive());
  EXPECT_FALSE(ta2.IsActive());
  EXPECT_TRUE(tb.IsActive());
  // Completing by target also finishes B's partly run tween at its end value.
  EXPECT_EQ(Tweens::Complete(b), 1);
  EXPECT_NEAR(b->Rect.LocalScale.x, 2, 1e-4f);
}

TEST_F(TweenTest, ATweenWhoseTargetWasDestroyedIsDroppedSafely) {
  SceneObject* canvas = MakeCanvas();
  SceneObject* o = SceneObject::Create("Target", canvas);
  auto* image = o->AddComponent<Image>();
  int completes = 0;
  Tween fade = TweenTo::Fade(image, 0, 1).OnComplete([&] { ++completes; });
  Tween move = TweenTo::AnchorPos(o, {100, 0}, 1);
  Sequence seq = Tweens::NewSequence();
  // The children do have a target, the object about to be destroyed, while the sequence holding
  // them has none.
  seq.Append(TweenTo::Scale(o, 2, 0.5f)).Append(TweenTo::Fade(image, 1, 0.5f));
  // Two frames get the tweens under way, so they are dropped in mid-run and not before their
  // start.
  Frames(2);
  Scene::DestroyImmediate(o);
  // 20 frames of 0.1 s make 2 s, enough for the sequence of 0.5 + 0.5 s to run out.
  Frames(20);  // nothing touches freed memory (the sanitizer build checks)
  EXPECT_FALSE(fade.IsActive());
  EXPECT_FALSE(move.IsActive());
  // Losing the target does not count as completing, so code that relies on OnComplete is not told
  // of an end that did not happen.
  EXPECT_EQ(completes, 0);
  // The sequence has no target of its own: it runs out, skipping its dead children.
  EXPECT_FALSE(seq.IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// The awaiting routine lives on a component of the test scene.
class Waiter : public Component {
 public:
  // The tween is taken by value, so the suspended routine keeps its own handle. steps is a bare
  // pointer written after the wait, so the variable behind it must outlive the routine.
  Routine WaitFor(Tween t, int* steps) {
    *steps = 1;
    co_await t;
    *steps = 2;
  }
};

TEST_F(TweenTest, RoutinesAwaitCompletionOrKill) {
  SceneObject* o = SceneObject::Create("Waiter");
  auto* waiter = o->AddComponent<Waiter>();
  float v = 0;
  int steps = 0;
  Tween t = Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1, 0.5f);
  waiter->StartRoutine(waiter->WaitFor(t, &steps));
  // No frame has run yet: StartRoutine itself runs the body up to the first wait.
  EXPECT_EQ(steps, 1);
  Frames(3);
  EXPECT_EQ(steps, 1);
  // Seven frames make 0.7 s, past the tween's 0.5 s.
  Frames(4);
  EXPECT_EQ(steps, 2);

  int killedSteps = 0;
  Tween endless = Tweens::To([&] { return v; }, [&](float x) { v = x; }, 0, 1).SetLoops(-1);
  waiter->StartRoutine(waiter->WaitFor(endless, &killedSteps));
  Frames(3);
  EXPECT_EQ(killedSteps, 1);
  // An endless tween has no completion, so a kill must wake the waiting routine too, or it would
  // stay suspended. The routine goes on by the next frame.
  endless.Kill();
  Frames(1);
  EXPECT_EQ(killedSteps, 2);
}

TEST_F(TweenTest, PunchShakeAndJumpEndWhereTheyStartOrAim) {
  SceneObject* canvas = MakeCanvas();
  SceneObject* o = SceneObject::Create("O", canvas);
  float maxScale = 1;
  // The end value equals the start value, so the peak is recorded on the way. Without it, a tween
  // that did nothing would pass.
  TweenTo::PunchScale(o, {0.5f, 0.5f, 0}, 1, 4, 0.5f).OnUpdate([&] { maxScale = std::max(maxScale, o->Rect.LocalScale.x); });
  // 22 steps of 0.05 s go past the 1 s duration, and the fine steps sample the swing closely
  // enough to catch its peak.
  Advance(1.1f, 0.05f);
  EXPECT_NEAR(o->Rect.LocalScale.x, 1, 1e-4f);
  EXPECT_GT(maxScale, 1.2f);

  float furthest = 0;
  TweenTo::ShakeLocalPosition(o, 0.2f, 10, 10, 90, true).OnUpdate([&] {
    // Adding the absolute x and y offsets catches movement on either axis, whatever its direction.
    furthest = std::max(furthest, std::fabs(o->Rect.AnchoredPosition.x) + std::fabs(o->Rect.AnchoredPosition.y));
  });
  Advance(0.3f, 0.02f);
  EXPECT_NEAR(o->Rect.AnchoredPosition.x, 0, 1e-3f);
  EXPECT_NEAR(o->Rect.AnchoredPosition.y, 0, 1e-3f);
  EXPECT_GT(furthest, 1);

  float highest = 0;
  // The path starts and ends at y = 0, so its height shows just between the two. The tolerance of
  // 1 allows for steps that miss the exact top.
  TweenTo::LocalJump(o, {100, 0, 0}, 50, 2, 1).SetEase(Ease::Linear).OnUpdate([&] { highest = std::max(highest, o->Rect.AnchoredPosition.y); });
  Advance(1.1f, 0.05f);
  EXPECT_NEAR(o->Rect.AnchoredPosition.x, 100, 1e-3f);
  EXPECT_NEAR(o->Rect.AnchoredPosition.y, 0, 1e-3f);
  EXPECT_NEAR(highest, 50, 1);
}

TEST_F(TweenTest, SpinForeverTurnsWithoutEnd) {
  SceneObject* o = SceneObject::Create("Spinner", MakeCanvas());
  Tween spin = TweenTo::SpinForever(o, -360, 2);
  Advance(2.5f);
  // 2.5 s is one full turn of 2 s and a quarter of the next, which is -90. The angle starts over
  // with each turn and does not grow to -450.
  EXPECT_NEAR(o->Rect.LocalEulerAngles.z, -90, 1e-2f);
  EXPECT_TRUE(spin.IsActive());
}

TEST_F(TweenTest, UnscaledTweensIgnoreTheTimeScale) {
  float scaled = 0, unscaled = 0;
  Tweens::To([&] { return scaled; }, [&](float x) { scaled = x; }, 1, 1).SetEase(Ease::Linear);
  Tweens::To([&] { return unscaled; }, [&](float x) { unscaled = x; }, 1, 1).SetEase(Ease::Linear).SetUpdate(true);
  Time::SetTimeScale(0.5f);
  // Frames is used here because Advance passes the same step for both times and would hide the
  // difference. Four frames make 0.4 s, and half of that, 0.2, for the scaled tween.
  Frames(4);
  // The time scale is global, so it is put back before it can slow down later tests.
  Time::SetTimeScale(1);
  EXPECT_NEAR(scaled, 0.2f, 1e-3f);
  EXPECT_NEAR(unscaled, 0.4f, 1e-3f);
}

TEST_F(TweenTest, FinishedTweensReturnToThePool) {
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 20; ++i) {
      float v = 0;
      // The callback captures nothing, so these tweens can outlive the loop body. They last 0.2 s
      // and are finished well within the 0.5 s below.
      Tweens::Custom(0.2f, [](float, int, bool) {});
      (void)v;
    }
    Advance(0.5f);
  }
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  // Three rounds make 60 tweens, but each round takes back the 20 objects the last one returned.
  // The exact count also needs a pool that held no more than 20 before the test.
  EXPECT_EQ(Tweens::PooledCount(), 20);
}

}  // namespace
