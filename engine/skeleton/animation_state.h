#pragma once
// AnimationState: tracks of queued animations over one skeleton's data.
// Update(dt) advances time and fires callbacks (start, named events,
// completion, end) in time order; Apply(skeleton) poses the skeleton. Track
// entries come from a pool that only grows, so steady play allocates nothing
// and an entry pointer stays safe to touch (it may be reused once ended).
//
// Queueing: AddAnimation's delay counts in the previous entry's track time; a
// delay of zero or less means "when the previous entry ends" (its duration,
// or the end of its current loop when it loops).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/skeleton/skeleton.h"

namespace Engine::Skeletal {

class AnimationState;

struct TrackEntry {
  const Animation* Anim = nullptr;
  int Track = 0;
  bool Loop = false;
  float Delay = 0;      // when it starts, in the previous entry's track time
  float TrackTime = 0;  // seconds since it started
  float TimeScale = 1;

  // Per-entry callbacks, cleared when the entry is reused.
  std::function<void(TrackEntry&)> Start;
  std::function<void(TrackEntry&)> Complete;  // each time the end is reached (each loop)
  std::function<void(TrackEntry&)> End;       // replaced, cleared or followed by the next entry
  std::function<void(TrackEntry&, const EventKey&, std::string_view name)> Event;

  const std::string& Name() const;
  float Duration() const { return Anim ? Anim->Duration : 0; }
  // The time within the animation that Apply poses.
  float AnimationTime() const;
  bool IsComplete() const { return completed_; }

 private:
  friend class AnimationState;
  TrackEntry* next_ = nullptr;
  bool started_ = false;
  bool completed_ = false;
  bool live_ = false;
};

class AnimationState {
 public:
  explicit AnimationState(SkeletonDataPtr data);
  AnimationState(const AnimationState&) = delete;
  AnimationState& operator=(const AnimationState&) = delete;
  ~AnimationState();

  // Replaces what the track plays (and its queue). Unknown names are logged
  // once and leave the track as it was: nullptr.
  TrackEntry* SetAnimation(int track, std::string_view name, bool loop);
  // Queues after the track's last entry; plays at once on an empty track
  // (after `delay` seconds when positive).
  TrackEntry* AddAnimation(int track, std::string_view name, bool loop, float delay);
  TrackEntry* GetCurrent(int track) const;
  void ClearTrack(int track);
  void ClearTracks();

  void Update(float dt);
  // Poses the skeleton for the current entries, lower tracks first.
  void Apply(Skeleton& skeleton) const;

  float TimeScale = 1;
  // State-wide listeners, called after the entry's own.
  std::function<void(TrackEntry&, const EventKey&, std::string_view name)> Event;
  std::function<void(TrackEntry&)> Complete;

  const SkeletonData& Data() const { return *data_; }
  size_t PooledEntries() const { return pool_.size(); }

  static constexpr int MaxTracks = 8;

 private:
  struct Track {
    TrackEntry* Current = nullptr;
  };
  const Animation* Find(std::string_view name);
  TrackEntry* NewEntry(int track, const Animation* anim, bool loop, float delay);
  void EndEntry(TrackEntry* entry);
  void ReleaseEnded();
  // Fires events and completion for `entry` between track times t0 and t1.
  // False when a callback replaced the entry.
  bool Fire(TrackEntry* entry, float t0, float t1);
  void FireEvent(TrackEntry* entry, const EventKey& key);
  void FireComplete(TrackEntry* entry);
  bool StillCurrent(const TrackEntry* entry) const;
  static float EndTime(const TrackEntry& e);

  SkeletonDataPtr data_;
  Track tracks_[MaxTracks];
  std::vector<TrackEntry*> pool_;   // every entry ever made (owned)
  std::vector<TrackEntry*> free_;
  std::vector<TrackEntry*> ended_;  // freed at the next update, never while a callback may run
  std::vector<std::string> warned_;
  int updating_ = 0;
};

}  // namespace Engine::Skeletal
