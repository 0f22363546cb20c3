/*
 * Implements the tween handles and the functions that create, advance and end tweens in the shared
 * pool. A handle is a slot index plus a generation, looked up anew on each call, so calls on a
 * tween that is gone do nothing or return a neutral value. Each frame, Update adds the elapsed
 * time to every running top-level tween through ApplyTime, then releases those that finished.
 * Nested tweens are skipped there, as their sequence drives them. Code that completes a tween must
 * check afterwards that the slot still holds it.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/tween/tween_pool.h"

namespace Engine {

using namespace TweenPool;

// --- Tween ---

bool Tween::DonePredicate::operator()() const {
  TweenData* d = Get(Index, Generation);
  // A tween that no longer exists counts as done, so waiting on a killed tween ends.
  return !d || d->Complete;
}

bool Tween::IsActive() const { return Get(index_, generation_) != nullptr; }
bool Tween::IsPlaying() const {
  TweenData* d = Get(index_, generation_);
  return d && d->Started && !d->Paused && !d->Complete;
}
bool Tween::IsComplete() const {
  TweenData* d = Get(index_, generation_);
  return d && d->Complete;
}
bool Tween::IsSequence() const {
  TweenData* d = Get(index_, generation_);
  return d && d->IsSequence;
}

Tween& Tween::SetEase(Ease ease) {
  if (TweenData* d = Get(index_, generation_)) d->EaseType = ease;
  return *this;
}
Tween& Tween::SetEase(Ease ease, float overshootOrAmplitude, float period) {
  if (TweenData* d = Get(index_, generation_)) {
    d->EaseType = ease;
    d->Overshoot = overshootOrAmplitude;
    d->Period = period;
  }
  return *this;
}
Tween& Tween::SetDelay(float seconds) {
  if (TweenData* d = Get(index_, generation_)) d->Delay = std::max(0.f, seconds);
  return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
  if (TweenData* d = Get(index_, generation_)) {
    // Any negative count means endless and is stored as -1; 0 becomes 1.
    d->Loops = loops < 0 ? -1 : std::max(1, loops);
    if (d->Nested && d->Loops < 0) d->Loops = 1;  // an endless tween inside a sequence would never end it
    d->Loop = type;
  }
  return *this;
}
Tween& Tween::SetUpdate(bool unscaledTime) {
  if (TweenData* d = Get(index_, generation_)) d->Unscaled = unscaledTime;
  return *this;
}
// Null turns into the null id, which also clears HasTarget and so detaches the tween.
Tween& Tween::SetTarget(const Object* target) { return SetTarget(target ? target->Id() : ObjectId{}); }
Tween& Tween::SetTarget(ObjectId target) {
  if (TweenData* d = Get(index_, generation_)) {
    d->Target = target;
    d->HasTarget = !target.IsNull();
  }
  return *this;
}
Tween& Tween::SetAutoKill(bool autoKill) {
  if (TweenData* d = Get(index_, generation_)) d->AutoKill = autoKill;
  return *this;
}
Tween& Tween::OnStart(std::function<void()> cb) {
  if (TweenData* d = Get(index_, generation_)) d->StartCallback = std::move(cb);
  return *this;
}
Tween& Tween::OnUpdate(std::function<void()> cb) {
  if (TweenData* d = Get(index_, generation_)) d->UpdateCallback = std::move(cb);
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> cb) {
  if (TweenData* d = Get(index_, generation_)) d->CompleteCallback = std::move(cb);
  return *this;
}
Tween& Tween::OnKill(std::function<void()> cb) {
  if (TweenData* d = Get(index_, generation_)) d->KillCallback = std::move(cb);
  return *this;
}

void Tween::Complete() {
  TweenData* d = Get(index_, generation_);
  if (!d || d->Nested) return;
  // The tween may be released while CompleteNow runs and its slot given to another, so the
  // generation is kept to check that d is still the same tween before releasing it.
  const uint32_t gen = d->Generation;
  CompleteNow(*d);
  if (Still(*d, gen) && d->Complete && d->AutoKill) Release(*d, true);
}

void Tween::Kill(bool complete) {
  TweenData* d = Get(index_, generation_);
  if (!d || d->Nested) return;
  const uint32_t gen = d->Generation;
  if (complete) CompleteNow(*d);
  if (Still(*d, gen)) Release(*d, true);
}

void Tween::Pause() {
  if (TweenData* d = Get(index_, generation_)) d->Paused = true;
}
void Tween::Play() {
  if (TweenData* d = Get(index_, generation_)) d->Paused = false;
}
void Tween::Restart() {
  TweenData* d = Get(index_, generation_);
  if (!d || d->Nested) return;
  d->Complete = false;
  d->Paused = false;
  d->LastSequenceTime = -1;
  d->LastLoop = 0;
  // Children keep their own Complete flag, so it has to be cleared for them to run again with the
  // sequence.
  for (auto& item : d->Items)
    if (!item.IsCallback)
      if (TweenData* child = Get(item.Index, item.Generation)) child->Complete = false;
  // Elapsed time includes the delay, so applying exactly Delay shows the first frame of the
  // animation at once. Elapsed is set to 0 afterwards because ApplyTime changes it; the delay then
  // runs again. A tween that never started has nothing to put back.
  if (d->Started) ApplyTime(*d, d->Delay);
  d->Elapsed = 0;
}
void Tween::Goto(float seconds) {
  // Seconds count from the start of the delay: with a delay of 1, Goto(1) is where the animation
  // begins.
  if (TweenData* d = Get(index_, generation_)) ApplyTime(*d, std::max(0.f, seconds));
}

float Tween::Duration(bool includeLoops) const {
  TweenData* d = Get(index_, generation_);
  if (!d) return 0;
  // TotalDuration includes the delay, which is taken off here.
  return includeLoops ? TotalDuration(*d) - d->Delay : LoopDuration(*d);
}
float Tween::Elapsed() const {
  TweenData* d = Get(index_, generation_);
  return d ? static_cast<float>(d->Elapsed) : 0;
}
int Tween::CompletedLoops() const {
  TweenData* d = Get(index_, generation_);
  return d ? d->CompletedLoops : 0;
}
ObjectId Tween::Target() const {
  TweenData* d = Get(index_, generation_);
  return d ? d->Target : ObjectId{};
}

// --- Tweens ---

Tween Tweens::Custom(float duration, TweenDriver driver) {
  const Slot s = Allocate();
  TweenData& d = *P().Slots[s.Index];
  d.Duration = std::max(0.f, duration);
  d.Driver = std::move(driver);
  return Tween(s.Index, s.Generation);
}

Tween Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration) {
  struct State {
    float Start = 0;
  };
  // Shared, so that the driver can write the start value from a const lambda and copies of it see
  // the same one.
  auto state = std::make_shared<State>();
  return Custom(duration, [getter = std::move(getter), setter = std::move(setter), end, state](float e, int loop, bool capture) {
    // The start is read when the driver is told to capture, not when the tween is made. Without a
    // getter it stays 0.
    if (capture && getter) state->Start = getter();
    // Each loop number adds one full delta: from 10 to 15, e = 0.5 at loop 2 gives 10 + 2.5 + 10 =
    // 22.5.
    const float delta = end - state->Start;
    if (setter) setter(state->Start + delta * e + delta * static_cast<float>(loop));
  });
}

Sequence Tweens::NewSequence() {
  const Slot s = Allocate();
  TweenData& d = *P().Slots[s.Index];
  d.IsSequence = true;
  d.EaseType = Ease::Linear;
  return Sequence(s.Index, s.Generation);
}

// With no driver the tween only lets time pass; its callbacks can still be set.
Tween Tweens::Delay(float seconds) { return Custom(seconds, nullptr); }

void Tweens::Update(float scaledDelta, float unscaledDelta) {
  Pool& p = P();
  const size_t count = p.Active.size();  // tweens made during the update start next time
  for (size_t i = 0; i < count; ++i) {
    // Copied, since a callback that makes a tween can grow Active and move its elements.
    const Slot s = p.Active[i];
    TweenData* d = Get(s.Index, s.Generation);
    if (!d || d->Nested) continue;
    // Tested before the pause check, so a paused tween is also released once its target is gone.
    if (!TargetAlive(*d)) {
      Release(*d, false);  // its target is gone: nothing left to animate or report
      continue;
    }
    if (d->Paused || d->Complete) continue;
    const float dt = d->Unscaled ? unscaledDelta : scaledDelta;
    ApplyTime(*d, d->Elapsed + dt);
    // Looked up again because callbacks may have killed the tween. One that completes without
    // AutoKill stays in the pool and can be restarted.
    d = Get(s.Index, s.Generation);
    if (d && d->Complete && d->AutoKill) Release(*d, true);
  }
  CompactActive();
}

void Tweens::InstallSystem() {
  // The system's own time argument is ignored, as Update needs both the scaled and the unscaled
  // delta.
  Application::AddSystem(FramePhase::Tweens, [](float) { Update(Time::DeltaTime(), Time::UnscaledDeltaTime()); });
}

int Tweens::Kill(const Object* target, bool complete) { return target ? Kill(target->Id(), complete) : 0; }

int Tweens::Kill(ObjectId target, bool complete) {
  return ForTarget(target, [&](TweenData& d) {
    const uint32_t gen = d.Generation;
    if (complete) CompleteNow(d);
    if (Still(d, gen)) Release(d, true);
  });
}

int Tweens::Complete(const Object* target) {
  if (!target) return 0;
  return ForTarget(target->Id(), [](TweenData& d) {
    const uint32_t gen = d.Generation;
    CompleteNow(d);
    if (Still(d, gen) && d.Complete && d.AutoKill) Release(d, true);
  });
}

int Tweens::Pause(const Object* target) {
  return target ? ForTarget(target->Id(), [](TweenData& d) { d.Paused = true; }) : 0;
}

int Tweens::Play(const Object* target) {
  return target ? ForTarget(target->Id(), [](TweenData& d) { d.Paused = false; }) : 0;
}

bool Tweens::IsTweening(const Object* target) {
  // The empty visitor changes nothing; only the number of matches matters.
  return target && ForTarget(target->Id(), [](TweenData&) {}) > 0;
}

void Tweens::KillAll(bool complete) {
  // Works on a copy because callbacks may change Active. Tweens they create aren't in it and
  // survive.
  const auto snapshot = P().Active;
  for (const Slot& s : snapshot) {
    TweenData* d = Get(s.Index, s.Generation);
    if (!d || d->Nested) continue;
    if (complete) CompleteNow(*d);
    if ((d = Get(s.Index, s.Generation))) Release(*d, true);
  }
  CompactActive();
}

void Tweens::PauseAll() {
  // Runs no callbacks, so it can walk the list directly. Nested tweens are paused too, and PlayAll
  // resumes them the same way.
  for (const Slot& s : P().Active)
    if (TweenData* d = Get(s.Index, s.Generation)) d->Paused = true;
}

void Tweens::PlayAll() {
  for (const Slot& s : P().Active)
    if (TweenData* d = Get(s.Index, s.Generation)) d->Paused = false;
}

int Tweens::ActiveCount() { return P().Live; }
// Counts all slots, both in use and free.
int Tweens::PooledCount() { return static_cast<int>(P().Slots.size()); }

void Tweens::Clear() {
  Pool& p = P();
  // Ends everything without running kill callbacks. The slots stay allocated, but dropping the
  // drivers and callbacks frees what they captured.
  for (auto& slot : p.Slots) {
    if (slot->Alive) {
      slot->Alive = false;
      // A new generation turns old handles to this slot stale; 0 is skipped when the counter
      // wraps.
      if (++slot->Generation == 0) slot->Generation = 1;
    }
    slot->Driver = nullptr;
    slot->StartCallback = slot->UpdateCallback = slot->CompleteCallback = slot->KillCallback = nullptr;
    slot->Items.clear();
  }
  p.Free.clear();
  // Every slot is free now, so the list is rebuilt whole, which avoids listing a slot twice.
  for (uint32_t i = 0; i < p.Slots.size(); ++i) p.Free.push_back(i);
  p.Active.clear();
  p.Live = 0;
}

}  // namespace Engine

