/*
 * Plays queues of animations on several tracks and poses a skeleton from them. Setting or adding
 * an animation takes an entry from a pool and links it into its track; Update moves the current
 * entry's time forward, fires callbacks for the span crossed and hands over to the next entry.
 * Callbacks may change the tracks while this runs, so the code checks after them that the entry is
 * still current. Ended entries wait in a list until the next Update before reuse. Apply reads the
 * current entries and writes local bone and slot values, so world transforms must be updated after
 * it.
 */
#include "engine/skeleton/animation_state.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace Engine::Skeletal {

namespace {
const std::string kNoName;

// Needs keys sorted by time, and callers check that the list isn't empty. With keys at 0, 0.5 and
// 1, t = 0.7 gives index 1.
template <class Key>
size_t KeyAt(const std::vector<Key>& keys, float t) {
  // The last key at or before t (the first key when t is earlier).
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float time, const Key& k) { return time < k.Time; });
  return it == keys.begin() ? 0 : static_cast<size_t>(it - keys.begin() - 1);
}

// How far t lies from key i to the next, from 0 to 1: keys at 1 and 3 with t = 1.5 give 0.25. It
// is 0 for the last key, a stepped key or a time before the first key, and the Sample functions
// read key i + 1 only when it is above 0.
template <class Key>
float Mix(const std::vector<Key>& keys, size_t i, float t) {
  if (i + 1 >= keys.size() || keys[i].Curve == CurveType::Stepped || t <= keys[i].Time) return 0;
  const float span = keys[i + 1].Time - keys[i].Time;
  return span > 0 ? std::clamp((t - keys[i].Time) / span, 0.f, 1.f) : 1.f;
}

float Sample(const std::vector<FloatKey>& keys, float t) {
  const size_t i = KeyAt(keys, t);
  const float f = Mix(keys, i, t);
  return f > 0 ? keys[i].Value + (keys[i + 1].Value - keys[i].Value) * f : keys[i].Value;
}

Vector2 Sample(const std::vector<Vector2Key>& keys, float t) {
  const size_t i = KeyAt(keys, t);
  const float f = Mix(keys, i, t);
  if (f <= 0) return {keys[i].X, keys[i].Y};
  return {keys[i].X + (keys[i + 1].X - keys[i].X) * f, keys[i].Y + (keys[i + 1].Y - keys[i].Y) * f};
}

Color Sample(const std::vector<ColorKey>& keys, float t) {
  const size_t i = KeyAt(keys, t);
  const float f = Mix(keys, i, t);
  return f > 0 ? Color::Lerp(keys[i].Value, keys[i + 1].Value, f) : keys[i].Value;
}
}  // namespace

const std::string& TrackEntry::Name() const { return Anim ? Anim->Name : kNoName; }

// With a duration of 2 and a track time of 5, a looping entry poses time 1 and any other holds the
// end at 2.
float TrackEntry::AnimationTime() const {
  const float d = Duration();
  if (d <= 0) return 0;
  if (Loop) return std::fmod(TrackTime, d);
  return std::min(TrackTime, d);
}

AnimationState::AnimationState(SkeletonDataPtr data) : data_(std::move(data)) {}

// The pool owns the entries; the free and ended lists and the tracks merely point into it. No End
// callbacks run here.
AnimationState::~AnimationState() {
  for (TrackEntry* e : pool_) delete e;
}

const Animation* AnimationState::Find(std::string_view name) {
  if (const Animation* a = data_->FindAnimation(name)) return a;
  if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
    warned_.emplace_back(name);
    Log::WarningF("Skeleton {}: no animation named \"{}\"", data_->Name, name);
  }
  return nullptr;
}

// Takes a released entry before allocating a new one. Its callbacks were already cleared by
// ReleaseEnded; the other fields are reset here.
TrackEntry* AnimationState::NewEntry(int track, const Animation* anim, bool loop, float delay) {
  TrackEntry* e;
  if (!free_.empty()) {
    e = free_.back();
    free_.pop_back();
  } else {
    e = new TrackEntry();
    pool_.push_back(e);
  }
  e->Anim = anim;
  e->Track = track;
  e->Loop = loop;
  e->Delay = delay;
  e->TrackTime = 0;
  e->TimeScale = 1;
  e->next_ = nullptr;
  e->started_ = false;
  e->completed_ = false;
  e->live_ = true;
  return e;
}

void AnimationState::EndEntry(TrackEntry* entry) {
  if (!entry || !entry->live_) return;
  // Cleared before the callback, so a nested call for the same entry returns at once and End can't
  // fire twice.
  entry->live_ = false;
  if (entry->started_ && entry->End) entry->End(*entry);
  ended_.push_back(entry);
}

void AnimationState::ReleaseEnded() {
  for (TrackEntry* e : ended_) {
    e->Start = nullptr;
    e->Complete = nullptr;
    e->End = nullptr;
    e->Event = nullptr;
    e->Anim = nullptr;
    free_.push_back(e);
  }
  ended_.clear();
}

// The name is looked up before the track is cleared, which is what leaves the track untouched when
// it is unknown.
TrackEntry* AnimationState::SetAnimation(int track, std::string_view name, bool loop) {
  if (track < 0 || track >= MaxTracks) return nullptr;
  const Animation* anim = Find(name);
  if (!anim) return nullptr;
  ClearTrack(track);
  TrackEntry* e = NewEntry(track, anim, loop, 0);
  tracks_[track].Current = e;
  return e;
}

TrackEntry* AnimationState::AddAnimation(int track, std::string_view name, bool loop, float delay) {
  if (track < 0 || track >= MaxTracks) return nullptr;
  const Animation* anim = Find(name);
  if (!anim) return nullptr;
  TrackEntry* last = tracks_[track].Current;
  if (!last) {
    // Nothing to follow: wait out a positive delay as an empty lead-in.
    TrackEntry* e = NewEntry(track, anim, loop, 0);
    // A negative track time is the lead-in: a delay of 0.5 starts at -0.5, and Update counts it up
    // to 0 before the entry starts.
    e->TrackTime = delay > 0 ? -delay : 0;
    tracks_[track].Current = e;
    return e;
  }
  while (last->next_) last = last->next_;
  if (delay <= 0) delay = EndTime(*last);
  TrackEntry* e = NewEntry(track, anim, loop, delay);
  last->next_ = e;
  return e;
}

// The track time at which a follower takes over. With a duration of 2, a looping entry at 5 ends
// at 2 * (2 + 1) = 6; a non-looping one already at 3.5 gives 3.5, never a time in the past.
float AnimationState::EndTime(const TrackEntry& e) {
  const float d = e.Duration();
  if (!e.Loop || d <= 0) return std::max(d, e.TrackTime);
  // A looping entry hands over at the end of the loop it is in.
  return d * (std::floor(std::max(e.TrackTime, 0.f) / d) + 1);
}

TrackEntry* AnimationState::GetCurrent(int track) const {
  return track >= 0 && track < MaxTracks ? tracks_[track].Current : nullptr;
}

void AnimationState::ClearTrack(int track) {
  if (track < 0 || track >= MaxTracks) return;
  TrackEntry* e = tracks_[track].Current;
  // The track is emptied before any End callback runs, so GetCurrent no longer returns an entry
  // being ended. Queued entries that never started go back without an End call.
  tracks_[track].Current = nullptr;
  while (e) {
    TrackEntry* next = e->next_;
    e->next_ = nullptr;
    EndEntry(e);
    e = next;
  }
}

void AnimationState::ClearTracks() {
  for (int t = 0; t < MaxTracks; ++t) ClearTrack(t);
}

// Entries stay allocated for the life of the state, so this can be asked even after a callback has
// ended the entry.
bool AnimationState::StillCurrent(const TrackEntry* entry) const {
  return entry->live_ && tracks_[entry->Track].Current == entry;
}

void AnimationState::FireEvent(TrackEntry* entry, const EventKey& key) {
  const std::string& name = data_->Events[static_cast<size_t>(key.Event)].Name;
  if (entry->Event) entry->Event(*entry, key, name);
  // The entry's own callback may have replaced it, in which case the state-wide listener isn't
  // told.
  if (Event && StillCurrent(entry)) Event(*entry, key, name);
}

void AnimationState::FireComplete(TrackEntry* entry) {
  entry->completed_ = true;
  if (entry->Complete) entry->Complete(*entry);
  if (Complete && StillCurrent(entry)) Complete(*entry);
}

// Events fire when t0 <= time < t1, so one lying on the border of two updates fires once. Events
// at or after the duration fire with completion, when the end is reached. With a looping duration
// of 1, going from 0.8 to 1.3 fires an event at 0.9, then completion, then an event at 0.1 of the
// next loop.
bool AnimationState::Fire(TrackEntry* entry, float t0, float t1) {
  if (t1 <= t0 || t1 <= 0) return true;
  t0 = std::max(t0, 0.f);
  const Animation& a = *entry->Anim;
  const float d = a.Duration;
  if (entry->Loop && d > 0) {
    // Each loop: its events, then (when its end is crossed) the events at the end and completion.
    int64_t k = static_cast<int64_t>(std::floor(t0 / d));
    // The cap bounds the work when a very short animation meets a very long step.
    for (int guard = 0; guard < 1000 && static_cast<float>(k) * d < t1; ++k, ++guard) {
      const float base = static_cast<float>(k) * d;
      for (const EventKey& key : a.Events) {
        const float at = base + key.Time;
        if (key.Time < d && at >= t0 && at < t1) {
          FireEvent(entry, key);
          if (!StillCurrent(entry)) return false;
        }
      }
      const float end = base + d;
      if (t0 < end && end <= t1) {
        for (const EventKey& key : a.Events) {
          if (key.Time >= d) {
            FireEvent(entry, key);
            if (!StillCurrent(entry)) return false;
          }
        }
        FireComplete(entry);
        if (!StillCurrent(entry)) return false;
      }
    }
    return true;
  }
  for (const EventKey& key : a.Events) {
    if (key.Time < d && key.Time >= t0 && key.Time < t1) {
      FireEvent(entry, key);
      if (!StillCurrent(entry)) return false;
    }
  }
  // The second case completes a zero-length animation once, on its first step; completed_ stops it
  // from repeating. Looping entries without a duration come through here too.
  if (t0 < d ? d <= t1 : (d <= 0 && t0 <= 0 && !entry->completed_)) {
    for (const EventKey& key : a.Events) {
      if (key.Time >= d) {
        FireEvent(entry, key);
        if (!StillCurrent(entry)) return false;
      }
    }
    FireComplete(entry);
    if (!StillCurrent(entry)) return false;
  }
  return true;
}

void AnimationState::Update(float dt) {
  // Runs even while paused, and before any callback of this update.
  ReleaseEnded();
  const float scaled = dt * TimeScale;
  // Written as a negation so that NaN is caught as well.
  if (!(scaled > 0)) return;  // paused (or a bad frame time): time stands still
  ++updating_;
  for (int t = 0; t < MaxTracks; ++t) {
    TrackEntry* e = tracks_[t].Current;
    float remaining = scaled;
    // A queue can hand over several times in one long frame.
    for (int guard = 0; e && guard < 64; ++guard) {
      if (!e->started_) {
        if (e->TrackTime < 0) {
          // A lead-in delay on an empty track.
          const float wait = std::min(remaining * e->TimeScale, -e->TrackTime);
          // With 0.3 left to wait and 0.5 of frame time at scale 1, the entry reaches 0 and 0.2
          // remains to play. At scale 0 the wait never shortens and the frame's time is used up.
          e->TrackTime += wait;
          remaining -= e->TimeScale > 0 ? wait / e->TimeScale : remaining;
          if (e->TrackTime < 0) break;
        }
        e->started_ = true;
        if (e->Start) e->Start(*e);
        if (!StillCurrent(e)) {
          e = tracks_[t].Current;
          continue;
        }
      }
      const float t0 = e->TrackTime;
      float t1 = t0 + remaining * e->TimeScale;
      TrackEntry* next = e->next_;
      const bool handOver = next && t1 >= next->Delay;
      // The step is cut at the hand-over, so later events of this entry don't fire. From 1.8 with
      // 0.5 left at scale 2, t1 would be 2.8; a delay of 2 cuts it there and leaves 0.8 / 2 = 0.4
      // for the next entry.
      if (handOver) t1 = std::max(t0, next->Delay);
      // Stored before firing, so callbacks read the new time.
      e->TrackTime = t1;
      if (!Fire(e, t0, t1)) {
        e = tracks_[t].Current;
        // A replacement made by a callback gets its Start call in this update, unless it has a
        // lead-in, but no time passes for it yet.
        remaining = 0;
        continue;
      }
      if (!handOver) break;
      // Leftover time carries into the next entry.
      remaining = e->TimeScale > 0 ? std::max(0.f, (t0 + remaining * e->TimeScale - t1) / e->TimeScale) : 0;
      e->next_ = nullptr;
      tracks_[t].Current = next;
      EndEntry(e);
      e = next;
    }
  }
  --updating_;
}

void AnimationState::Apply(Skeleton& skeleton) const {
  // Bone and slot indices in the timelines are valid for this data alone, so a skeleton built on
  // other data is left as it is.
  if (skeleton.DataPtr() != data_) return;
  auto& bones = skeleton.Bones();
  const auto& boneData = data_->Bones;
  for (int t = 0; t < MaxTracks; ++t) {
    const TrackEntry* e = tracks_[t].Current;
    if (!e || !e->Anim || e->TrackTime < 0) continue;  // a lead-in delay shows nothing yet
    const float time = e->AnimationTime();
    for (const BoneTimeline& tl : e->Anim->Bones) {
      Bone& b = bones[static_cast<size_t>(tl.Bone)];
      const BoneData& d = boneData[static_cast<size_t>(tl.Bone)];
      // Values are taken relative to the setup pose, not the current one, so repeated calls don't
      // add up: setup 10 and key 30 give 40 each time. A higher track overwrites what a lower one
      // set, and values without keys stay as they were.
      if (!tl.Rotate.empty()) b.Rotation = d.Rotation + Sample(tl.Rotate, time);
      if (!tl.Translate.empty()) {
        const Vector2 v = Sample(tl.Translate, time);
        b.X = d.X + v.x;
        b.Y = d.Y + v.y;
      }
      if (!tl.Scale.empty()) {
        const Vector2 v = Sample(tl.Scale, time);
        b.ScaleX = d.ScaleX * v.x;
        b.ScaleY = d.ScaleY * v.y;
      }
    }
    for (const SlotTimeline& tl : e->Anim->Slots) {
      // Attachments switch at their key without blending, and an empty name detaches.
      if (!tl.Attachment.empty()) skeleton.SetAttachment(tl.Slot, tl.Attachment[KeyAt(tl.Attachment, time)].Name);
      if (!tl.Colour.empty()) skeleton.Slots()[static_cast<size_t>(tl.Slot)].Colour = Sample(tl.Colour, time);
    }
  }
}

}  // namespace Engine::Skeletal
