#pragma once
// The configuration side of the local backend:
//   "GetConfigs"                      the configuration tables of the version the client asks for
//   "getEntityVersionedGameSettings"  the game settings for an app version and platform
//   "migrateUser"                     the one-time migration reward of an old account:
//                                     500 HA per prestige the server itself counted in
//                                     the player's best world, granted once per player
// The tables come from the configuration folder (tables/ and staged/); every
// version the server has served stays in its database, so a client still on
// an older version keeps getting that version's tables.
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "server/server_module.h"

namespace Server {

class ConfigModule final : public ServerModule {
 public:
  std::string_view Name() const override { return "config"; }
  std::vector<Migration> Migrations() const override;
  void Register(ModuleRegistry& registry) override;

  static constexpr int64_t MigrationRewardPerPrestige = 500;
  static constexpr const char* MigrationCurrency = "HA";
};

}  // namespace Server
