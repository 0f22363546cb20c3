#pragma once
// One record of the network log, also its wire format: one JSON object per
// record with the members in this order (an absent text is null).
#include <cstdint>
#include <optional>
#include <string>

namespace Orrindale {

struct LogMessage {
  std::string ABTestBucket;
  std::string Application;
  std::optional<std::string> PlayFabId;
  std::string Version;
  std::string Platform;
  std::string Device;
  std::string DeviceId;  // the salted hash of the device id (backend/analytics/analytics_device_id.h)
  bool Debug = false;
  std::optional<std::string> EventID;
  int32_t counter = 0;
  int32_t TotalEvents = 0;
  std::optional<std::string> message;
  std::optional<std::string> Stack;
  std::optional<std::string> Level;
  float GameTime = 0;

  std::string ToJson() const;
};

}  // namespace Orrindale
