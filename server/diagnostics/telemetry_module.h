#pragma once
// The game's telemetry: "WriteTelemetryEvents" stores a batch of events for
// the signed-in player and answers with the ids it assigned. Payload values
// are stored as the texts sent (a locale-formatted "game_time" stays "123,5"),
// except a "device_id" that is not already its salted hash: that is stored
// hashed (backend/analytics/analytics_device_id.h), never in the clear.
#include "server/server_module.h"

namespace Server {

class TelemetryModule final : public ServerModule {
 public:
  // Bounds of one request and of what is kept per player.
  static constexpr size_t MaxEventsPerRequest = 200;
  static constexpr size_t MaxNameLength = 64;
  static constexpr size_t MaxPayloadMembers = 64;
  static constexpr size_t MaxPayloadBytes = 16 * 1024;  // one event's payload as JSON
  static constexpr int64_t MaxEventsPerPlayer = 20000;  // older ones are dropped

  std::string_view Name() const override { return "telemetry"; }
  std::vector<Migration> Migrations() const override;
  void Register(ModuleRegistry& registry) override;
};

}  // namespace Server
