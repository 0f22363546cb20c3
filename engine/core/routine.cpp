/*
 * Keeps started coroutines in one list and resumes those whose wait has ended. Start takes the
 * frame from the Routine, records its owner and id, and runs it to its first suspension; an
 * awaiter then leaves a WaitState in the promise, which Tick tests later. Stopping, finishing or
 * losing the owner marks an entry as ended, and its frame is freed later by Compact, or by Start
 * if it ended at once.
 */
#include "engine/core/routine.h"

#include <exception>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace Engine {
namespace {

struct Entry {
  Routine::CoHandle Handle;
  ObjectId Owner;
  RoutineId Id;
  bool Ended = false;  // finished or stopped; the frame is freed at the next compaction
};

struct Scheduler {
  std::vector<Entry> Entries;
  RoutineId NextId = 1;
  // Above zero while Tick runs; Start and Clear then leave ended entries in place so that Tick's
  // indexes stay valid.
  int TickDepth = 0;
};

Scheduler& TheScheduler() {
  static Scheduler s;
  return s;
}

Entry* FindEntry(RoutineId id) {
  for (Entry& e : TheScheduler().Entries)
    if (e.Id == id) return &e;
  return nullptr;
}

// A NextFrame wait noted at frame 10 is over at frame 11.
bool WaitIsOver(const WaitState& w) {
  switch (w.WaitKind) {
    case WaitState::Kind::None: return true;
    case WaitState::Kind::NextFrame: return Time::FrameCount() > w.Frame;
    case WaitState::Kind::ScaledUntil: return Time::TimeSinceStart() >= w.Until;
    case WaitState::Kind::RealUntil: return Time::UnscaledTime() >= w.Until;
    case WaitState::Kind::Predicate: return w.Predicate(w.PredicateContext);
    case WaitState::Kind::Routine: return !Routines::IsRunning(w.Other);
  }
  return true;
}

// Resumes the routine at `index`; re-reads the entry afterwards because the
// routine may start others, which can grow the vector.
void ResumeAt(size_t index) {
  Routine::CoHandle h = TheScheduler().Entries[index].Handle;
  // The old wait is cleared first because the body writes its next one while it runs.
  h.promise().Wait = WaitState{};
  h.resume();
  if (h.done()) TheScheduler().Entries[index].Ended = true;
}

// Keeps the order of the survivors: A, ended B, C becomes A, C.
void Compact() {
  Scheduler& s = TheScheduler();
  size_t out = 0;
  for (size_t i = 0; i < s.Entries.size(); ++i) {
    if (s.Entries[i].Ended) {
      s.Entries[i].Handle.destroy();
    } else {
      s.Entries[out++] = s.Entries[i];
    }
  }
  s.Entries.resize(out);
}

}  // namespace

// Rethrows to learn the type. Returning normally takes the coroutine to its final suspend, so it
// counts as ended and a routine waiting for it goes on.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Exception(std::string("A routine stopped on an exception: ") + e.what());
  } catch (...) {
    Log::Exception("A routine stopped on an unknown exception");
  }
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = std::exchange(o.h_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();  // never started
}

bool Routine::await_suspend(CoHandle parent) {
  // A destroyed owner resolves to null; Start then refuses the child, and the parent carries on
  // without it.
  Component* owner = static_cast<Component*>(ObjectTable::Resolve(parent.promise().Owner));
  RoutineHandle child = Routines::Start(owner, std::move(*this));
  if (!child.IsRunning()) return false;  // finished synchronously: carry on at once
  auto& w = parent.promise().Wait;
  w.WaitKind = WaitState::Kind::Routine;
  w.Other = child.Id();
  return true;
}

bool RoutineHandle::IsRunning() const { return Routines::IsRunning(id_); }
void RoutineHandle::Stop() const { Routines::Stop(id_); }

namespace Wait {

void NextFrameAwaiter::await_suspend(Routine::CoHandle h) const noexcept {
  auto& w = h.promise().Wait;
  w.WaitKind = WaitState::Kind::NextFrame;
  w.Frame = Time::FrameCount();
}

void SecondsAwaiter::await_suspend(Routine::CoHandle h) const noexcept {
  auto& w = h.promise().Wait;
  w.WaitKind = Real ? WaitState::Kind::RealUntil : WaitState::Kind::ScaledUntil;
  // At time 12.0, Seconds(0.5) stores 12.5, and the routine resumes on the first Tick at or after
  // that.
  w.Until = (Real ? Time::UnscaledTime() : Time::TimeSinceStart()) + Seconds;
}

void RoutineAwaiter::await_suspend(Routine::CoHandle h) const noexcept {
  auto& w = h.promise().Wait;
  w.WaitKind = WaitState::Kind::Routine;
  w.Other = Id;
}

}  // namespace Wait

RoutineHandle Routines::Start(Component* owner, Routine routine) {
  Routine::CoHandle h = routine.Release();
  if (!h) return {};
  if (!owner) {
    Log::Error("Cannot start a routine without an owner");
    h.destroy();
    return {};
  }
  if (!owner->GetSceneObject() || !owner->GetSceneObject()->ActiveInHierarchy()) {
    Log::Error("Cannot start a routine on an inactive object: " +
               (owner->GetSceneObject() ? owner->GetSceneObject()->Name() : std::string("(detached)")));
    h.destroy();
    return {};
  }
  Scheduler& s = TheScheduler();
  const RoutineId id = s.NextId++;
  h.promise().Owner = owner->Id();
  h.promise().Id = id;
  // Added before the first resume so that code called from the body can already find the routine
  // by its id.
  s.Entries.push_back(Entry{h, owner->Id(), id});
  ResumeAt(s.Entries.size() - 1);
  // A routine that ended at once is freed here, unless a Tick is running or the body left entries
  // after it; a later Compact then frees it.
  if (s.TickDepth == 0 && s.Entries.back().Ended && s.Entries.back().Id == id) {
    s.Entries.back().Handle.destroy();
    s.Entries.pop_back();
  }
  return RoutineHandle(id);
}

void Routines::Stop(RoutineId id) {
  // Marking is enough: a routine may stop itself, and its frame cannot be destroyed while it runs.
  if (Entry* e = FindEntry(id)) e->Ended = true;
}

void Routines::StopAllOwnedBy(ObjectId owner) {
  for (Entry& e : TheScheduler().Entries)
    if (e.Owner == owner) e.Ended = true;
}

bool Routines::IsRunning(RoutineId id) {
  if (id == 0) return false;
  const Entry* e = FindEntry(id);
  return e && !e->Ended;
}

void Routines::Tick() {
  Scheduler& s = TheScheduler();
  ++s.TickDepth;
  const size_t count = s.Entries.size();  // routines started during the tick wait for the next one
  for (size_t i = 0; i < count; ++i) {
    Entry& e = s.Entries[i];
    if (e.Ended) continue;
    auto* owner = static_cast<Component*>(ObjectTable::Resolve(e.Owner));
    if (!owner || !owner->GetSceneObject() || !owner->GetSceneObject()->ActiveInHierarchy()) {
      e.Ended = true;
      continue;
    }
    // A parent sits before the child it started with co_await, so when that child finishes in this
    // pass the parent resumes on the next Tick.
    if (!WaitIsOver(e.Handle.promise().Wait)) continue;
    ResumeAt(i);
  }
  --s.TickDepth;
  Compact();
}

size_t Routines::Count() {
  size_t n = 0;
  for (const Entry& e : TheScheduler().Entries) n += e.Ended ? 0 : 1;
  return n;
}

void Routines::Clear() {
  for (Entry& e : TheScheduler().Entries) e.Ended = true;
  if (TheScheduler().TickDepth == 0) Compact();
}

}  // namespace Engine
