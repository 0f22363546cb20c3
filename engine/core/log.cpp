/*
 * Sends each log line to stderr and then to the registered listeners. Write calls threaded
 * listeners at once on the logging thread; main-thread listeners run directly when the caller is
 * on the main thread, and otherwise through MainThread::Post. The listener list is shared by all
 * threads and replaced as a whole on each change, so a dispatch works on a fixed snapshot without
 * holding a lock.
 */
#include "engine/core/log.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/main_thread.h"

namespace Engine {
namespace {

struct Entry {
  Log::ListenerId Id;
  bool Threaded;
  Log::Listener Fn;
};

using ListenerList = std::vector<Entry>;

struct State {
  std::mutex Mutex;
  // The list behind this pointer is not modified once published. Add and RemoveListener build a
  // new one and swap the pointer under Mutex, while running dispatches keep the old list alive
  // through their own shared_ptr.
  std::shared_ptr<const ListenerList> Listeners = std::make_shared<ListenerList>();
  Log::ListenerId NextId = 1;
  std::atomic<bool> Console{true};
  std::atomic<int> ConsoleLevel{static_cast<int>(LogLevel::Log)};
  std::mutex ConsoleMutex;
};

State& TheState() {
  static State s;
  return s;
}

// Depth of listener calls on this thread: a listener that logs reaches only the console.
thread_local int t_dispatchDepth = 0;

std::shared_ptr<const ListenerList> Snapshot() {
  State& s = TheState();
  std::lock_guard lock(s.Mutex);
  return s.Listeners;
}

void WriteConsole(LogLevel level, std::string_view message) {
  State& s = TheState();
  // Levels compare by their order in the enum, so the default of Log drops Debug and lets the rest
  // through.
  if (!s.Console.load() || static_cast<int>(level) < s.ConsoleLevel.load()) return;
  // A mutex of its own keeps console output apart from changes to the listener list.
  std::lock_guard lock(s.ConsoleMutex);
  std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(LogLevelName(level).size()), LogLevelName(level).data(),
               static_cast<int>(message.size()), message.data());
}

void Dispatch(const ListenerList& list, bool threaded, LogLevel level, std::string_view message) {
  ++t_dispatchDepth;
  for (const Entry& e : list) {
    if (e.Threaded != threaded) continue;
    // Catching here lets the remaining listeners run and makes sure the depth count is lowered
    // again. Without that, this thread's later lines would stop at the console.
    try {
      e.Fn(level, message);
    } catch (...) {
      WriteConsole(LogLevel::Error, "A log listener threw; the line above was not fully delivered.");
    }
  }
  --t_dispatchDepth;
}

Log::ListenerId Add(Log::Listener fn, bool threaded) {
  State& s = TheState();
  std::lock_guard lock(s.Mutex);
  auto next = std::make_shared<ListenerList>(*s.Listeners);
  Log::ListenerId id = s.NextId++;
  next->push_back(Entry{id, threaded, std::move(fn)});
  s.Listeners = std::move(next);
  return id;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "Debug";
    case LogLevel::Log: return "Log";
    case LogLevel::Warning: return "Warning";
    case LogLevel::Error: return "Error";
    case LogLevel::Assert: return "Assert";
    case LogLevel::Exception: return "Exception";
  }
  // Reached only for a value outside the enumerators.
  return "Log";
}

void Log::Write(LogLevel level, std::string_view message) {
  WriteConsole(level, message);
  if (t_dispatchDepth > 0) return;
  auto list = Snapshot();
  if (list->empty()) return;
  Dispatch(*list, true, level, message);
  bool anyMain = false;
  // Looking for a main-thread listener first avoids copying the text and queuing an action that
  // would call nobody.
  for (const Entry& e : *list) anyMain |= !e.Threaded;
  if (!anyMain) return;
  if (MainThread::IsCurrent()) {
    Dispatch(*list, false, level, message);
  } else {
    // The text is copied because the caller's view may be gone when the queue is drained. The
    // snapshot is taken again at that time, so listeners removed meanwhile are skipped and ones
    // added meanwhile get the line.
    MainThread::Post([level, text = std::string(message)] {
      auto current = Snapshot();
      Dispatch(*current, false, level, text);
    });
  }
}

Log::ListenerId Log::AddListener(Listener listener) { return Add(std::move(listener), false); }
Log::ListenerId Log::AddThreadedListener(Listener listener) { return Add(std::move(listener), true); }

void Log::RemoveListener(ListenerId id) {
  // A dispatch already under way on another thread still uses the old list, so a removed listener
  // may be called once more after this returns. An unknown id changes nothing.
  State& s = TheState();
  std::lock_guard lock(s.Mutex);
  auto next = std::make_shared<ListenerList>();
  for (const Entry& e : *s.Listeners)
    if (e.Id != id) next->push_back(e);
  s.Listeners = std::move(next);
}

void Log::SetConsoleEnabled(bool enabled) { TheState().Console = enabled; }
void Log::SetConsoleLevel(LogLevel level) { TheState().ConsoleLevel = static_cast<int>(level); }

}  // namespace Engine
