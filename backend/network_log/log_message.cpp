#include "backend/network_log/log_message.h"

#include <charconv>

#include <nlohmann/json.hpp>

namespace Orrindale {
namespace {

nlohmann::ordered_json Text(const std::optional<std::string>& text) {
  return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

// The float's shortest text read back as a double, so 0.1f is written 0.1.
double Shortest(float value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) return value;
  double out = value;
  std::from_chars(buffer, end, out);
  return out;
}

}  // namespace

std::string LogMessage::ToJson() const {
  nlohmann::ordered_json j;
  j["ABTestBucket"] = ABTestBucket;
  j["Application"] = Application;
  j["PlayFabId"] = Text(PlayFabId);
  j["Version"] = Version;
  j["Platform"] = Platform;
  j["Device"] = Device;
  j["DeviceId"] = DeviceId;
  j["Debug"] = Debug;
  j["EventID"] = Text(EventID);
  j["counter"] = counter;
  j["TotalEvents"] = TotalEvents;
  j["message"] = Text(message);
  j["Stack"] = Text(Stack);
  j["Level"] = Text(Level);
  j["GameTime"] = Shortest(GameTime);
  // Invalid UTF-8 in a log line is replaced, never a reason to lose the record.
  return j.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace Orrindale
