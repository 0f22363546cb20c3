/*
 * Collects log lines in a bounded in-memory list and turns them into JSON. StartLogging hooks
 * LogCallback into the engine log, each message then becomes one formatted entry, and ToJson
 * copies the list out on demand. The static list and flag are shared by the whole process.
 */
#include "backend/support_mail/log_capture.h"

#include <ctime>

#include <fmt/format.h>

#include "engine/core/clock.h"

namespace Scripts {
namespace {

Engine::Log::ListenerId listener = 0;

}  // namespace

nlohmann::ordered_json LogCapture::SerializedLogs::ToJson() const {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& entry : LogList) {
    nlohmann::ordered_json e;
    e["Msg"] = entry.Msg;
    e["Type"] = entry.Type;
    e["Time"] = entry.Time;
    e["StackTrace"] = entry.StackTrace;
    list.push_back(std::move(e));
  }
  nlohmann::ordered_json j;
  j["LogList"] = std::move(list);
  return j;
}

void LogCapture::StartLogging() {
  if (Initted) return;
  Initted = true;
  if (listener) Engine::Log::RemoveListener(listener);
  listener = Engine::Log::AddListener(
      [](Engine::LogLevel level, std::string_view message) { LogCallback(message, {}, level); });
}

void LogCapture::LogCallback(std::string_view condition, std::string_view stackTrace, Engine::LogLevel type) {
  // Appending at the back and trimming at the front keeps the newest MaxLogs entries: the 75th
  // line pushes out the first.
  LogList.LogList.push_back({std::string(condition), std::string(Engine::LogLevelName(type)),
                             FormatTime(Engine::Clock::LocalNow()), std::string(stackTrace)});
  while (LogList.LogList.size() > MaxLogs) LogList.LogList.pop_front();
}

std::string LogCapture::FormatTime(double localSeconds) {
  const std::time_t t = static_cast<std::time_t>(localSeconds);
  std::tm parts{};
  gmtime_r(&t, &parts);  // the offset is already in `localSeconds`
  // tm_mon counts from 0 and tm_year from 1900, hence the corrections: 0 seconds gives "01/01/1970
  // 00:00:00".
  return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", parts.tm_mon + 1, parts.tm_mday, parts.tm_year + 1900,
                     parts.tm_hour, parts.tm_min, parts.tm_sec);
}

void LogCapture::ResetForTests() {
  if (listener) Engine::Log::RemoveListener(listener);
  listener = 0;
  Initted = false;
  LogList.LogList.clear();
}

}  // namespace Scripts
