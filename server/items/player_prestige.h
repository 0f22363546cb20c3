#pragma once
// The prestige count the server opens a player's bundles with.
//
// The server's own record (world_prestige, written by the prestige function
// through Set) wins. Until a world has such a record, the count comes from
// the player's account record, which the client writes itself: it is bounded
// to 0 .. the world's last prestige row, so a forged count can at most pick
// the best drop rates the world really has.
#include <optional>
#include <string>

#include "backend/config/config_tables.h"
#include "server/server_module.h"

namespace Server::PlayerPrestige {

inline constexpr const char* CreateTableSql =
    "CREATE TABLE world_prestige ("
    "  player_id TEXT NOT NULL, world_id TEXT NOT NULL, prestige INTEGER NOT NULL,"
    "  PRIMARY KEY (player_id, world_id));";

// None when `worldId` names no world of the tables.
std::optional<int> Count(RequestContext& ctx, const Scripts::Configs::ConfigTables& tables, const std::string& worldId);

// Records the server's count for a world (the prestige function calls it).
bool Set(RequestContext& ctx, const std::string& worldId, int prestige);

}  // namespace Server::PlayerPrestige
