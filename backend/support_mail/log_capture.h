#pragma once
// Keeps the latest log lines in memory from the first moments of start-up,
// for the bug-report snapshot and mail. Everything runs on the main thread.
#include <deque>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace Scripts {

class LogCapture {
 public:
  struct Logs {
    std::string Msg;
    std::string Type;        // "Log", "Warning", "Error", "Assert" or "Exception"
    std::string Time;        // device local time, "MM/dd/yyyy HH:mm:ss"
    std::string StackTrace;
  };
  struct SerializedLogs {
    std::deque<Logs> LogList;  // oldest first
    // {"LogList": [{"Msg","Type","Time","StackTrace"}, ...]} with the members in this order.
    nlohmann::ordered_json ToJson() const;
  };

  static constexpr size_t MaxLogs = 74;
  static inline SerializedLogs LogList;
  static inline bool Initted = false;

  // Installs the listener once per process; later calls do nothing.
  static void StartLogging();
  static void LogCallback(std::string_view condition, std::string_view stackTrace, Engine::LogLevel type);
  static void ResetForTests();

  // Local time as the captured entries write it.
  static std::string FormatTime(double localSeconds);
};

}  // namespace Scripts
