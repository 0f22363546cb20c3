/*
 * Hashes the device id for analytics and checks whether a text has the shape of such a hash.
 */
#include "backend/analytics/analytics_device_id.h"

#include <algorithm>

#include "engine/net/crypto.h"

namespace Backend {

std::string AnalyticsDeviceId(std::string_view deviceId) {
  if (deviceId.empty()) return {};
  std::string salted(AnalyticsDeviceIdSalt);
  salted += deviceId;
  return Engine::Net::Sha256Hex(salted);
}

bool IsAnalyticsDeviceId(std::string_view text) {
  // Checks the form alone, so upper-case hex digits fail and the hash of something else passes.
  return text.size() == 64 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace Backend
