#pragma once
// Routines: C++20 coroutines resumed once per frame by the scheduler.
//
//   Engine::Routine Blink() {
//     co_await Engine::Wait::Seconds(0.5);       // scaled game time
//     co_await Engine::Wait::Until([&] { return ready_; });  // checked from the next frame on
//     co_await OtherRoutine();                    // runs it, waits for its end
//   }
//   StartRoutine(Blink());                        // on a component: its owner
//
// A routine runs synchronously up to its first wait, and stops when its owner
// is destroyed or deactivated, or when the owner's routines are stopped. Use
// member functions (not capturing lambdas) as routines: a lambda's captures die
// with the lambda object, before the routine ends.
//
// Predicates given to Wait::Until / Wait::While should capture only plain
// values (handles, pointers, flags): g++ 12 can destroy a non-trivial capture
// such as a shared_ptr too early inside a co_await expression.
#include <type_traits>
#include <coroutine>
#include <cstdint>
#include <utility>

#include "engine/core/object.h"

namespace Engine {

class Component;
using RoutineId = uint64_t;

struct WaitState {
  enum class Kind : uint8_t { None, NextFrame, ScaledUntil, RealUntil, Predicate, Routine };
  Kind WaitKind = Kind::None;
  int64_t Frame = 0;
  double Until = 0;
  bool (*Predicate)(void*) = nullptr;
  void* PredicateContext = nullptr;
  RoutineId Other = 0;
};

class Routine {
 public:
  struct promise_type {
    WaitState Wait;
    ObjectId Owner;
    RoutineId Id = 0;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using CoHandle = std::coroutine_handle<promise_type>;

  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();

  // Awaiting a routine from another starts it on the awaiting routine's owner.
  bool await_ready() const noexcept { return false; }
  bool await_suspend(CoHandle parent);
  void await_resume() const noexcept {}

 private:
  explicit Routine(CoHandle h) : h_(h) {}
  CoHandle Release() { return std::exchange(h_, {}); }
  CoHandle h_;
  friend class Routines;
};

class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(RoutineId id) : id_(id) {}
  bool IsRunning() const;
  void Stop() const;
  RoutineId Id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }

 private:
  RoutineId id_ = 0;
};

// The scheduler. Main thread only.
class Routines {
 public:
  static RoutineHandle Start(Component* owner, Routine routine);
  static void Stop(RoutineId id);
  static void StopAllOwnedBy(ObjectId owner);
  static bool IsRunning(RoutineId id);
  // Resumes every routine whose wait is over. Called once per frame.
  static void Tick();
  static size_t Count();
  // Drops every routine (scene teardown, tests).
  static void Clear();
};

namespace Wait {

struct NextFrameAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::CoHandle h) const noexcept;
  void await_resume() const noexcept {}
};

struct SecondsAwaiter {
  double Seconds;
  bool Real;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::CoHandle h) const noexcept;
  void await_resume() const noexcept {}
};

template <class F>
struct UntilAwaiter {
  // g++ 12 can destroy a non-trivial capture (a shared_ptr, a string) too
  // early inside the co_await expression: predicates hold plain values only.
  static_assert(std::is_trivially_destructible_v<F>,
                "Wait::Until/While predicates may capture only plain values (pointers, handles, flags)");
  F Predicate;
  bool Negate = false;
  // A wait always yields: the predicate is first checked on the next frame,
  // so a routine passes through each wait in at least one frame.
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::CoHandle h) noexcept {
    auto& w = h.promise().Wait;
    w.WaitKind = WaitState::Kind::Predicate;
    w.Predicate = [](void* self) {
      auto* a = static_cast<UntilAwaiter*>(self);
      return a->Predicate() != a->Negate;
    };
    w.PredicateContext = this;
  }
  void await_resume() const noexcept {}
};

struct RoutineAwaiter {
  RoutineId Id;
  bool await_ready() const noexcept { return !Routines::IsRunning(Id); }
  void await_suspend(Routine::CoHandle h) const noexcept;
  void await_resume() const noexcept {}
};

inline NextFrameAwaiter NextFrame() { return {}; }
// Seconds of scaled game time.
inline SecondsAwaiter Seconds(double seconds) { return {seconds, false}; }
// Seconds of unscaled (real) time.
inline SecondsAwaiter RealSeconds(double seconds) { return {seconds, true}; }
template <class F>
UntilAwaiter<F> Until(F predicate) {
  return {std::move(predicate), false};
}
template <class F>
UntilAwaiter<F> While(F predicate) {
  return {std::move(predicate), true};
}
// Waits for a routine started elsewhere.
inline RoutineAwaiter For(RoutineHandle handle) { return {handle.Id()}; }

}  // namespace Wait
}  // namespace Engine
