#pragma once
// The tween pool: every tween and sequence lives in a reused slot, addressed
// by index and generation so a handle to a finished tween reads as gone. The
// stepping of time, sequences and loops lives here too. Internal to engine/tween.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

namespace Engine::TweenPool {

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

Pool& P();
TweenData* Get(uint32_t index, uint32_t generation);
Slot Allocate();
uint32_t IndexOf(const TweenData& d);
void Release(TweenData& d, bool fireKill);
void ReleaseChildren(TweenData& d);
bool TargetAlive(const TweenData& d);
float SequenceLength(TweenData& d);
float LoopDuration(TweenData& d);
float TotalDuration(TweenData& d);
bool Still(const TweenData& d, uint32_t generation);
void ApplySequence(TweenData& d, float seqTime, int loop);
void ApplyTime(TweenData& d, double time);
void CompleteNow(TweenData& d);
// Drops finished tweens from the active list.
void CompactActive();

// Runs `fn` on every live top-level tween of `target`; the count.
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

}  // namespace Engine::TweenPool
