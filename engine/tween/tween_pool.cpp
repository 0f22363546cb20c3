/*
 * Keeps tween state in reusable slots and moves a tween to a given point of its own time. Allocate
 * hands out an index and generation, Get turns that pair back into data, and Release advances the
 * generation so old pairs stop resolving. ApplyTime turns a time into a loop and an eased position
 * for the driver, or for ApplySequence, which calls ApplyTime again on the children. User
 * callbacks can release the tween being stepped, so the stepping code checks Still before it goes
 * on using the data.
 */
#include "engine/tween/tween_pool.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace Engine::TweenPool {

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
    // Each tween has its own heap block, so a TweenData reference held across a callback still
    // points at its slot when new tweens make Slots grow.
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

// Nested sequences release their own children in turn; no child's kill callback runs.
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
  // Generation 0 means no tween, so a wrapping counter skips it.
  if (++d.Generation == 0) d.Generation = 1;
  P().Free.push_back(IndexOf(d));
  --P().Live;
  // Comes last, with the slot already free: a tween made in the callback may take this very slot,
  // so callers must not assume d is still theirs.
  if (fireKill && kill) kill();
}

bool TargetAlive(const TweenData& d) { return !d.HasTarget || ObjectTable::Resolve(d.Target) != nullptr; }

float TotalDuration(TweenData& d);

// The latest end among intervals, callbacks and children: an interval ending at 1 and a child at
// 0.5 lasting 0.8 give 1.3. Children already released add nothing.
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
  // Measured afresh until the start, then frozen, so the loop arithmetic keeps one fixed length.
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
    // Yoyo keeps its last time, because the next pass runs back from there; the other types
    // rewind, and -1 lets callbacks at time 0 fire again.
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
      // Only one side of each range is inclusive, so stopping exactly on a callback fires it once:
      // with At 0.5, the step 0.4 to 0.5 fires and 0.5 to 0.6 does not.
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
    // Elapsed was set from such a float, so exact comparison works; it keeps a finished child from
    // being applied again every step.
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
    // With dur 0.5 and 3 loops, t 1.25 gives loop 2 at local 0.5, t 1.0 shows loop 1 at its end,
    // and t 1.5 is done, held at the end of loop 2.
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
    // Runs before the driver captures, so a start callback can still change the value the tween
    // begins from.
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
  // Complete stays set, so the callback does not repeat on later steps; ApplySequence clears it
  // for a new pass.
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

// Shifts the entries of Active, so it must not run while a loop such as ForTarget walks the list
// by index.
void CompactActive() {
  auto& a = P().Active;
  a.erase(std::remove_if(a.begin(), a.end(),
                         [](const Slot& s) {
                           TweenData* d = Get(s.Index, s.Generation);
                           return !d || d->Nested;
                         }),
          a.end());
}

}  // namespace Engine::TweenPool
