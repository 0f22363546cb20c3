#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace Engine {
namespace {

struct SequenceItem {
  bool IsCallback = false;
  uint32_t Index = 0, Generation = 0;
  float At = 0;
  std::function<void()> Callback;
};

struct TweenData {
  uint32_t Generation = 1;
  uint32_t SelfIndex = 0;
  bool Alive = false;
  bool IsSequence = false;
  bool HasTarget = false;
  ObjectId Target;
  float Duration = 0;
  float Delay = 0;
  int Loops = 1;
  LoopType Loop = LoopType::Restart;
  Ease EaseType = kDefaultEase;
  float Overshoot = kEaseDefault;
  float Period = kDefaultPeriod;
  bool Unscaled = false, Paused = false, Started = false, Complete = false, AutoKill = true, Nested = false;
  double Elapsed = 0;  // double: an endless pulse runs for hours without drifting
  int CompletedLoops = 0;
  int LastLoop = 0;
  float LastSequenceTime = -1;
  float IntervalEnd = 0;    // sequences: the end of every interval appended
  float LastItemStart = 0;  // sequences: where Join puts the next item
  TweenDriver Driver;
  std::function<void()> StartCallback, UpdateCallback, CompleteCallback, KillCallback;
  std::vector<SequenceItem> Items;

  void Reset() {
    Alive = true;
    IsSequence = HasTarget = false;
    Target = {};
    Duration = Delay = 0;
    Loops = 1;
    Loop = LoopType::Restart;
    EaseType = kDefaultEase;
    Overshoot = kEaseDefault;
    Period = kDefaultPeriod;
    Unscaled = Paused = Started = Complete = Nested = false;
    AutoKill = true;
    Elapsed = 0;
    CompletedLoops = LastLoop = 0;
    LastSequenceTime = -1;
    IntervalEnd = LastItemStart = 0;
    Driver = nullptr;
    StartCallback = UpdateCallback = CompleteCallback = KillCallback = nullptr;
    Items.clear();  // keeps its capacity for the next sequence
  }
};

struct Slot {
  uint32_t Index, Generation;
};

struct Pool {
  std::vector<std::unique_ptr<TweenData>> Slots;
  std::vector<uint32_t> Free;
  std::vector<Slot> Active;  // top-level tweens in creation order
  int Live = 0;
};

Pool& P() {
  static Pool p;
  return p;
}

TweenData* Get(uint32_t index, uint32_t generation) {
  auto& slots = P().Slots;
  if (generation == 0 || index >= slots.size()) return nullptr;
  TweenData* d = slots[index].get();
  return d->Alive && d->Generation == generation ? d : nullptr;
}

Slot Allocate() {
  Pool& p = P();
  uint32_t index;
  if (!p.Free.empty()) {
    index = p.Free.back();
    p.Free.pop_back();
  } else {
    index = static_cast<uint32_t>(p.Slots.size());
    p.Slots.push_back(std::make_unique<TweenData>());
    p.Slots.back()->SelfIndex = index;
  }
  TweenData& d = *p.Slots[index];
  d.Reset();
  ++p.Live;
  p.Active.push_back({index, d.Generation});
  return {index, d.Generation};
}

uint32_t IndexOf(const TweenData& d) { return d.SelfIndex; }

void Release(TweenData& d, bool fireKill);

void ReleaseChildren(TweenData& d) {
  for (auto& item : d.Items)
    if (!item.IsCallback)
      if (TweenData* child = Get(item.Index, item.Generation)) Release(*child, false);
}

void Release(TweenData& d, bool fireKill) {
  if (!d.Alive) return;
  d.Alive = false;  // first, so callbacks that kill again do nothing
  auto kill = std::move(d.KillCallback);
  d.KillCallback = nullptr;
  ReleaseChildren(d);
  d.Driver = nullptr;
  d.StartCallback = d.UpdateCallback = d.CompleteCallback = nullptr;
  for (auto& item : d.Items) item.Callback = nullptr;
  d.Items.clear();
  if (++d.Generation == 0) d.Generation = 1;
  P().Free.push_back(IndexOf(d));
  --P().Live;
  if (fireKill && kill) kill();
}

bool TargetAlive(const TweenData& d) { return !d.HasTarget || ObjectTable::Resolve(d.Target) != nullptr; }

float TotalDuration(TweenData& d);

float SequenceLength(TweenData& d) {
  float end = d.IntervalEnd;
  for (auto& item : d.Items) {
    if (item.IsCallback) {
      end = std::max(end, item.At);
    } else if (TweenData* child = Get(item.Index, item.Generation)) {
      end = std::max(end, item.At + TotalDuration(*child));
    }
  }
  return end;
}

float LoopDuration(TweenData& d) {
  if (d.IsSequence && !d.Started) d.Duration = SequenceLength(d);
  return d.Duration;
}

float TotalDuration(TweenData& d) {
  const float loop = LoopDuration(d);
  return d.Delay + loop * static_cast<float>(d.Loops < 0 ? 1 : d.Loops);
}

// A callback may kill the tween it belongs to: true while `d` is still that tween.
bool Still(const TweenData& d, uint32_t generation) { return d.Alive && d.Generation == generation; }

void ApplyTime(TweenData& d, double time);

void ApplySequence(TweenData& d, float seqTime, int loop) {
  const uint32_t gen = d.Generation;
  if (loop != d.LastLoop) {
    if (d.Loop != LoopType::Yoyo) {
      // A new pass: the children play again from their start.
      for (auto& item : d.Items) {
        if (item.IsCallback) continue;
        if (TweenData* child = Get(item.Index, item.Generation)) {
          child->Complete = false;
          ApplyTime(*child, 0);
          if (!Still(d, gen)) return;
        }
      }
      d.LastSequenceTime = -1;
    }
    d.LastLoop = loop;
  }
  const float last = d.LastSequenceTime;
  for (size_t i = 0; i < d.Items.size(); ++i) {
    SequenceItem& item = d.Items[i];
    if (item.IsCallback) {
      const bool forward = last < item.At && seqTime >= item.At;
      const bool backward = last > item.At && seqTime <= item.At && last >= 0;
      if ((forward || backward) && item.Callback) {
        auto cb = item.Callback;  // the list may change under it
        cb();
        if (!Still(d, gen)) return;
      }
      continue;
    }
    TweenData* child = Get(item.Index, item.Generation);
    if (!child || !TargetAlive(*child)) continue;
    const float total = TotalDuration(*child);
    float childTime = seqTime - item.At;
    if (childTime < 0) {
      if (!child->Started || child->Elapsed <= 0) continue;
      childTime = 0;
    }
    childTime = std::min(childTime, total);
    if (child->Started && static_cast<double>(childTime) == child->Elapsed) continue;
    if (!child->Started && childTime < child->Delay) continue;
    ApplyTime(*child, childTime);
    if (!Still(d, gen)) return;
  }
  d.LastSequenceTime = seqTime;
}

void ApplyTime(TweenData& d, double time) {
  const uint32_t gen = d.Generation;
  d.Elapsed = time;
  if (!d.Started && time < d.Delay) return;
  if (d.IsSequence && !d.Started) d.Duration = SequenceLength(d);
  const double t = std::max(0.0, time - d.Delay);
  const float dur = d.Duration;
  int loop = 0;
  float local = 1;
  bool done = false;
  if (dur <= 0) {
    loop = d.Loops < 0 ? 0 : std::max(0, d.Loops - 1);
    done = d.Loops >= 0;
  } else {
    const double loops = std::floor(t / dur);
    loop = loops > 2e9 ? 2000000000 : static_cast<int>(loops);
    local = static_cast<float>((t - loops * dur) / dur);
    if (d.Loops >= 0 && loop >= d.Loops) {
      loop = d.Loops - 1;
      local = 1;
      done = true;
    } else if (local < 1e-5f && loop > 0) {
      // At a loop boundary (within float noise): show the end of the pass just finished.
      --loop;
      local = 1;
    }
  }
  const bool capture = !d.Started;
  if (capture) {
    d.Started = true;
    if (d.StartCallback) {
      auto cb = d.StartCallback;
      cb();
      if (!Still(d, gen)) return;
    }
  }
  const bool reverse = d.Loop == LoopType::Yoyo && loop % 2 == 1;
  const float position = reverse ? 1 - local : local;
  d.CompletedLoops = done ? d.Loops : loop;
  if (d.IsSequence) {
    ApplySequence(d, EaseValue(d.EaseType, position, d.Overshoot, d.Period) * dur, loop);
    if (!Still(d, gen)) return;
  } else if (d.Driver) {
    if (!TargetAlive(d)) return;
    d.Driver(EaseValue(d.EaseType, position, d.Overshoot, d.Period), d.Loop == LoopType::Incremental ? loop : 0, capture);
    if (!Still(d, gen)) return;
  }
  if (d.UpdateCallback) {
    auto cb = d.UpdateCallback;
    cb();
    if (!Still(d, gen)) return;
  }
  if (done && !d.Complete) {
    d.Complete = true;
    if (d.CompleteCallback) {
      auto cb = d.CompleteCallback;
      cb();
    }
  }
}

void CompleteNow(TweenData& d) {
  if (d.Loops < 0 || d.Complete) return;
  ApplyTime(d, TotalDuration(d));
}

void CompactActive() {
  auto& a = P().Active;
  a.erase(std::remove_if(a.begin(), a.end(),
                         [](const Slot& s) {
                           TweenData* d = Get(s.Index, s.Generation);
                           return !d || d->Nested;
                         }),
          a.end());
}

template <class Fn>
int ForTarget(ObjectId target, Fn fn) {
  int n = 0;
  const auto snapshot = P().Active.size();
  for (size_t i = 0; i < snapshot && i < P().Active.size(); ++i) {
    const Slot s = P().Active[i];
    TweenData* d = Get(s.Index, s.Generation);
    if (!d || d->Nested || !d->HasTarget || !(d->Target == target)) continue;
    fn(*d);
    ++n;
  }
  return n;
}

}  // namespace

// --- Tween ---

bool Tween::DonePredicate::operator()() const {
  TweenData* d = Get(Index, Generation);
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
  for (auto& item : d->Items)
    if (!item.IsCallback)
      if (TweenData* child = Get(item.Index, item.Generation)) child->Complete = false;
  if (d->Started) ApplyTime(*d, d->Delay);
  d->Elapsed = 0;
}
void Tween::Goto(float seconds) {
  if (TweenData* d = Get(index_, generation_)) ApplyTime(*d, std::max(0.f, seconds));
}

float Tween::Duration(bool includeLoops) const {
  TweenData* d = Get(index_, generation_);
  if (!d) return 0;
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

// --- Sequence ---

namespace {
TweenData* ChildOf(const Tween& t, uint32_t generation) { return Get(t.Index(), generation); }
}  // namespace

Sequence& Sequence::Append(Tween t) {
  TweenData* seq = Get(index_, generation_);
  TweenData* child = ChildOf(t, t.Generation());
  if (!seq || !child || child == seq || child->Nested || child->Started) {
    if (seq && child && child != seq) Log::Warning("A tween can join one sequence, before it starts");
    return *this;
  }
  const float at = SequenceLength(*seq);
  return Insert(at, t);
}

Sequence& Sequence::Join(Tween t) {
  TweenData* seq = Get(index_, generation_);
  if (!seq) return *this;
  return Insert(seq->LastItemStart, t);
}

Sequence& Sequence::Insert(float atSeconds, Tween t) {
  TweenData* seq = Get(index_, generation_);
  TweenData* child = ChildOf(t, t.Generation());
  if (!seq || !child || child == seq || child->Nested || child->Started || seq->Started) return *this;
  child->Nested = true;
  if (child->Loops < 0) child->Loops = 1;
  SequenceItem item;
  item.Index = t.Index();
  item.Generation = t.Generation();
  item.At = std::max(0.f, atSeconds);
  seq->Items.push_back(std::move(item));
  seq->LastItemStart = std::max(0.f, atSeconds);
  return *this;
}

Sequence& Sequence::Prepend(Tween t) {
  TweenData* seq = Get(index_, generation_);
  TweenData* child = ChildOf(t, t.Generation());
  if (!seq || !child || child == seq || child->Nested || child->Started || seq->Started) return *this;
  const float shift = TotalDuration(*child);
  for (auto& item : seq->Items) item.At += shift;
  seq->IntervalEnd += shift;
  return Insert(0, t);
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (TweenData* seq = Get(index_, generation_)) seq->IntervalEnd = SequenceLength(*seq) + std::max(0.f, seconds);
  return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
  TweenData* seq = Get(index_, generation_);
  if (!seq || seq->Started) return *this;
  seconds = std::max(0.f, seconds);
  for (auto& item : seq->Items) item.At += seconds;
  seq->IntervalEnd = SequenceLength(*seq) + 0;
  seq->IntervalEnd = std::max(seq->IntervalEnd, seconds);
  seq->LastItemStart += seconds;
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  TweenData* seq = Get(index_, generation_);
  if (!seq) return *this;
  return InsertCallback(SequenceLength(*seq), std::move(callback));
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> callback) {
  TweenData* seq = Get(index_, generation_);
  if (!seq || seq->Started) return *this;
  SequenceItem item;
  item.IsCallback = true;
  item.At = std::max(0.f, atSeconds);
  item.Callback = std::move(callback);
  seq->Items.push_back(std::move(item));
  return *this;
}

Sequence& Sequence::JoinCallback(std::function<void()> callback) {
  TweenData* seq = Get(index_, generation_);
  if (!seq) return *this;
  return InsertCallback(seq->LastItemStart, std::move(callback));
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
  auto state = std::make_shared<State>();
  return Custom(duration, [getter = std::move(getter), setter = std::move(setter), end, state](float e, int loop, bool capture) {
    if (capture && getter) state->Start = getter();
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

Tween Tweens::Delay(float seconds) { return Custom(seconds, nullptr); }

void Tweens::Update(float scaledDelta, float unscaledDelta) {
  Pool& p = P();
  const size_t count = p.Active.size();  // tweens made during the update start next time
  for (size_t i = 0; i < count; ++i) {
    const Slot s = p.Active[i];
    TweenData* d = Get(s.Index, s.Generation);
    if (!d || d->Nested) continue;
    if (!TargetAlive(*d)) {
      Release(*d, false);  // its target is gone: nothing left to animate or report
      continue;
    }
    if (d->Paused || d->Complete) continue;
    const float dt = d->Unscaled ? unscaledDelta : scaledDelta;
    ApplyTime(*d, d->Elapsed + dt);
    d = Get(s.Index, s.Generation);
    if (d && d->Complete && d->AutoKill) Release(*d, true);
  }
  CompactActive();
}

void Tweens::InstallSystem() {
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
  return target && ForTarget(target->Id(), [](TweenData&) {}) > 0;
}

void Tweens::KillAll(bool complete) {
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
  for (const Slot& s : P().Active)
    if (TweenData* d = Get(s.Index, s.Generation)) d->Paused = true;
}

void Tweens::PlayAll() {
  for (const Slot& s : P().Active)
    if (TweenData* d = Get(s.Index, s.Generation)) d->Paused = false;
}

int Tweens::ActiveCount() { return P().Live; }
int Tweens::PooledCount() { return static_cast<int>(P().Slots.size()); }

void Tweens::Clear() {
  Pool& p = P();
  for (auto& slot : p.Slots) {
    if (slot->Alive) {
      slot->Alive = false;
      if (++slot->Generation == 0) slot->Generation = 1;
    }
    slot->Driver = nullptr;
    slot->StartCallback = slot->UpdateCallback = slot->CompleteCallback = slot->KillCallback = nullptr;
    slot->Items.clear();
  }
  p.Free.clear();
  for (uint32_t i = 0; i < p.Slots.size(); ++i) p.Free.push_back(i);
  p.Active.clear();
  p.Live = 0;
}

}  // namespace Engine
