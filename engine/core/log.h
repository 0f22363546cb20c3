#pragma once
// The engine log: plain, warning, error, assert and exception lines.
//
// Listeners are either main-thread listeners (a line logged on another thread
// reaches them through the main-thread queue) or threaded listeners (called on
// whichever thread logged, so they must lock what they touch). A listener that
// logs does not reach the listeners again: its line goes to the console only,
// which rules out endless recursion, and no lock is held while listeners run.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace Engine {

// Debug lines reach listeners (tests, log capture) but not the console by default.
enum class LogLevel { Debug, Log, Warning, Error, Assert, Exception };

std::string_view LogLevelName(LogLevel level);

class Log {
 public:
  using Listener = std::function<void(LogLevel level, std::string_view message)>;
  using ListenerId = uint64_t;

  static void Debug(std::string_view message) { Write(LogLevel::Debug, message); }
  static void Info(std::string_view message) { Write(LogLevel::Log, message); }
  static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
  static void Error(std::string_view message) { Write(LogLevel::Error, message); }
  static void Assert(std::string_view message) { Write(LogLevel::Assert, message); }
  static void Exception(std::string_view message) { Write(LogLevel::Exception, message); }

  template <class... A>
  static void DebugF(fmt::format_string<A...> f, A&&... a) { Debug(fmt::format(f, std::forward<A>(a)...)); }
  template <class... A>
  static void InfoF(fmt::format_string<A...> f, A&&... a) { Info(fmt::format(f, std::forward<A>(a)...)); }
  template <class... A>
  static void WarningF(fmt::format_string<A...> f, A&&... a) { Warning(fmt::format(f, std::forward<A>(a)...)); }
  template <class... A>
  static void ErrorF(fmt::format_string<A...> f, A&&... a) { Error(fmt::format(f, std::forward<A>(a)...)); }

  static void Write(LogLevel level, std::string_view message);

  // Called on the main thread (lines from other threads are queued).
  static ListenerId AddListener(Listener listener);
  // Called on the logging thread, immediately.
  static ListenerId AddThreadedListener(Listener listener);
  static void RemoveListener(ListenerId id);

  // Console echo of every line (stderr). On by default; tests may quieten it.
  static void SetConsoleEnabled(bool enabled);
  // Lowest level echoed to the console.
  static void SetConsoleLevel(LogLevel level);
};

}  // namespace Engine
