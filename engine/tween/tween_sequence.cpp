// Sequences: appending, joining and inserting tweens, intervals and callbacks.
#include "engine/tween/tween.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/tween/tween_pool.h"

namespace Engine {

using namespace TweenPool;

namespace {
TweenData* ChildOf(const Tween& t, uint32_t generation) { return Get(t.Index(), generation); }
}  // namespace

// The place is fixed from the length at this moment: after a 0.2 second tween and a 0.5 second
// interval, the child starts at 0.7. Lengthening an earlier child later does not move it.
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

// Intervals and callbacks leave LastItemStart alone, so a tween joined after them still starts
// beside the last tween. In an empty sequence that is time 0.
Sequence& Sequence::Join(Tween t) {
  TweenData* seq = Get(index_, generation_);
  if (!seq) return *this;
  return Insert(seq->LastItemStart, t);
}

Sequence& Sequence::Insert(float atSeconds, Tween t) {
  TweenData* seq = Get(index_, generation_);
  TweenData* child = ChildOf(t, t.Generation());
  if (!seq || !child || child == seq || child->Nested || child->Started || seq->Started) return *this;
  // From here on the sequence steps the child: CompactActive drops it from the top-level list and
  // ForTarget passes over it.
  child->Nested = true;
  // ApplySequence holds a child within its total, which counts one pass for endless loops, so an
  // endless child would never be marked complete.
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
  // With a 0.3 second child, items at 0 and 0.2 move to 0.3 and 0.5, leaving room for it at 0.
  const float shift = TotalDuration(*child);
  for (auto& item : seq->Items) item.At += shift;
  seq->IntervalEnd += shift;
  return Insert(0, t);
}

// An interval has no item, only an end mark, so intervals in a row add up; negative seconds count
// as 0.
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
  // With no items to move, the interval itself gives the sequence its length.
  seq->IntervalEnd = std::max(seq->IntervalEnd, seconds);
  seq->LastItemStart += seconds;
  return *this;
}

// A callback takes no time, so a tween appended next starts at the same moment.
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

}  // namespace Engine
