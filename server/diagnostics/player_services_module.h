#pragma once
// Stand-ins for the hosted backend's player segments and push registration:
// "GetPlayerSegments" answers the segments a player belongs to (everyone is
// in "All Players"; accounts made in the last day also in "New Players"),
// and "AndroidDevicePushNotificationRegistration" keeps the player's device
// token (one per player, the latest wins). "WritePlayerEvent" keeps the
// player events the game writes (names from a fixed list, a bounded body).
#include "server/server_module.h"

namespace Server {

class PlayerServicesModule final : public ServerModule {
 public:
  static constexpr const char* AllPlayersSegment = "all-players";
  static constexpr const char* NewPlayersSegment = "new-players";
  static constexpr size_t MaxTokenLength = 4096;

  std::string_view Name() const override { return "player_services"; }
  std::vector<Migration> Migrations() const override;
  void Register(ModuleRegistry& registry) override;
};

}  // namespace Server
