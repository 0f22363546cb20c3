#pragma once
// The device as analytics events and the network log name it: a salted
// SHA-256 of the device id, never the id itself. The device id logs the
// player in (and with a forced link takes an account over), so it must not
// travel with every event or sit in the server's telemetry rows. The hash is
// stable per device, so events of one device still group together.
//
// The salt is not a secret (it only keeps the hash from matching a plain
// SHA-256 of the id made elsewhere); what protects the id is that the hash
// cannot be turned back into it.
#include <string>
#include <string_view>

namespace Backend {

inline constexpr std::string_view AnalyticsDeviceIdSalt = "vidhouse-analytics-device-id:1:";

// 64 lower-case hex digits; "" for an empty id (no device id yet).
std::string AnalyticsDeviceId(std::string_view deviceId);

// True for text in the form AnalyticsDeviceId gives (64 lower-case hex digits).
bool IsAnalyticsDeviceId(std::string_view text);

}  // namespace Backend
