#pragma once
// Tweens and sequences.
//
//   Engine::Tweens::Scale(obj, {1.2f, 1.2f, 1}, 0.3f).SetEase(Ease::OutBack).SetLoops(2, LoopType::Yoyo);
//   auto seq = Engine::Tweens::NewSequence();
//   seq.Append(Tweens::Fade(image, 0, 0.2f)).Join(Tweens::Scale(obj, 0, 0.2f)).AppendCallback([] { ... });
//   co_await seq;  // inside an Engine::Routine: resumes when it completes or is killed
//
// A Tween is a small handle to a pooled tween; it reads as inactive once the
// tween completed or was killed. Tweens start on the next tween update after
// they are made, play on scaled time unless SetUpdate(true), and are dropped
// silently when their target object is destroyed. Delay runs once before the
// first loop. Complete jumps to the end and fires the completion callback;
// Kill stops where it is and fires none (but OnKill).
#include <cstdint>
#include <functional>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/tween/ease.h"

namespace Engine {

enum class LoopType { Restart, Yoyo, Incremental };
VH_ENUM_NAMES(LoopType, Restart, Yoyo, Incremental)

class Tween {
 public:
  Tween() = default;

  bool IsActive() const;   // exists: not yet completed and killed
  bool IsPlaying() const;  // active, started and not paused
  bool IsComplete() const;
  bool IsSequence() const;

  Tween& SetEase(Ease ease);
  Tween& SetEase(Ease ease, float overshootOrAmplitude, float period = 0);
  Tween& SetDelay(float seconds);
  // loops: -1 for endless.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // true: plays on unscaled (real) time.
  Tween& SetUpdate(bool unscaledTime);
  // Kill / Pause / Complete by target find it; a destroyed target drops it.
  Tween& SetTarget(const Object* target);
  Tween& SetTarget(ObjectId target);
  // false: stays alive (and restartable) after completing.
  Tween& SetAutoKill(bool autoKill);
  Tween& OnStart(std::function<void()> callback);
  Tween& OnUpdate(std::function<void()> callback);
  Tween& OnComplete(std::function<void()> callback);
  Tween& OnKill(std::function<void()> callback);

  // Jumps to the end (no effect with endless loops), fires OnComplete.
  void Complete();
  // Stops now; `complete` first jumps to the end as Complete does.
  void Kill(bool complete = false);
  void Pause();
  void Play();
  // Back to the start and playing (tweens with autoKill off).
  void Restart();
  // Moves to `seconds` of the tween's own time (delay included) and applies it.
  void Goto(float seconds);

  float Duration(bool includeLoops = true) const;  // endless loops: one loop
  float Elapsed() const;                           // seconds of own time, delay included
  int CompletedLoops() const;
  ObjectId Target() const;

  // `co_await tween` in an Engine::Routine waits until it completes or is killed.
  struct DonePredicate {
    uint32_t Index, Generation;
    bool operator()() const;
  };
  Wait::UntilAwaiter<DonePredicate> WaitForCompletion() const { return Wait::Until(DonePredicate{index_, generation_}); }
  Wait::UntilAwaiter<DonePredicate> operator co_await() const { return WaitForCompletion(); }

  bool operator==(const Tween&) const = default;
  uint32_t Index() const { return index_; }
  uint32_t Generation() const { return generation_; }

 protected:
  friend class Tweens;
  Tween(uint32_t index, uint32_t generation) : index_(index), generation_(generation) {}
  uint32_t index_ = 0;
  uint32_t generation_ = 0;  // 0: no tween
};

class Sequence : public Tween {
 public:
  Sequence() = default;
  // At the end of the sequence.
  Sequence& Append(Tween t);
  // At the start of the last appended, joined or inserted tween.
  Sequence& Join(Tween t);
  Sequence& Insert(float atSeconds, Tween t);
  // Before everything (moves every item later).
  Sequence& Prepend(Tween t);
  Sequence& AppendInterval(float seconds);
  Sequence& PrependInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> callback);
  Sequence& InsertCallback(float atSeconds, std::function<void()> callback);
  Sequence& JoinCallback(std::function<void()> callback);

 private:
  friend class Tweens;
  using Tween::Tween;
  Sequence(uint32_t index, uint32_t generation) : Tween(index, generation) {}
};

// Applies a tween's eased position. `capture` is true once, on the first apply,
// for reading the start value; `loop` is the completed-loop count (incremental loops).
using TweenDriver = std::function<void(float eased, int loop, bool capture)>;

class Tweens {
 public:
  // A tween of `duration` seconds driven by `driver`.
  static Tween Custom(float duration, TweenDriver driver);
  // Tweens a float from its value when the tween starts.
  static Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
  static Sequence NewSequence();
  // A tween that only waits (a timer with callbacks).
  static Tween Delay(float seconds);

  // Advances every playing tween (scaled and unscaled seconds).
  static void Update(float scaledDelta, float unscaledDelta);
  // Registers Update as the FramePhase::Tweens system.
  static void InstallSystem();

  // By target; each returns how many top-level tweens it touched.
  static int Kill(const Object* target, bool complete = false);
  static int Kill(ObjectId target, bool complete = false);
  static int Complete(const Object* target);
  static int Pause(const Object* target);
  static int Play(const Object* target);
  static bool IsTweening(const Object* target);
  static void KillAll(bool complete = false);
  static void PauseAll();
  static void PlayAll();

  static int ActiveCount();  // top-level and nested
  static int PooledCount();  // slots ever made
  // Drops every tween and the pool (tests).
  static void Clear();
};

}  // namespace Engine
