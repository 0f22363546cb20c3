#pragma once
// The run of a world, as the server keeps it: per player and world the
// prestige count and the missions collected in the current run.
//   "CompleteAndCollectMission" {MissionId, MissionProgress} -> RunGrantResponse
//   "Prestige"                  {Seed, TotalViews}           -> RunGrantResponse
// Both use only the server's own count and configuration; what the client
// states in DefaultParameters (Prestige, IsEditor, Bucket) is never trusted:
// a goal of a test bucket counts only for a player the server put in it
// (server/run/player_bucket.h), and TotalViews counts up to what the run can
// have earned (server/run/views_bound.h). A repeat of a handled request
// answers its stored reply and grants nothing.
#include <optional>
#include <string>

#include "server/server_module.h"

namespace Server {

class RunModule final : public ServerModule {
 public:
  std::string_view Name() const override { return "run"; }
  std::vector<Migration> Migrations() const override;
  void Register(ModuleRegistry& registry) override;

  // The server's prestige count of a player's world (0 for a world never prestiged).
  static std::optional<int> PrestigeCount(Engine::Sql::Database& db, const std::string& playerId,
                                          const std::string& worldId);
  // The highest prestige count over the player's worlds (0 without any).
  static std::optional<int> HighestPrestigeCount(Engine::Sql::Database& db, const std::string& playerId);
};

}  // namespace Server
