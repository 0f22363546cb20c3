#pragma once
// The prestige count the server opens a player's bundles with: only its own
// record (world_prestige, written by the prestige function through Set), 0
// until it has recorded a prestige of the world. The account record's count
// is the client's own writing and is never read here.
#include <optional>
#include <string>

#include "backend/config/config_tables.h"
#include "server/server_module.h"

namespace Server::PlayerPrestige {

inline constexpr const char* CreateTableSql =
    "CREATE TABLE world_prestige ("
    "  player_id TEXT NOT NULL, world_id TEXT NOT NULL, prestige INTEGER NOT NULL,"
    "  PRIMARY KEY (player_id, world_id));";

// None when `worldId` names no world of the tables (or the record cannot be
// read); 0 for a world never prestiged.
std::optional<int> Count(RequestContext& ctx, const Scripts::Configs::ConfigTables& tables, const std::string& worldId);

// Records the server's count for a world (the prestige function calls it).
bool Set(RequestContext& ctx, const std::string& worldId, int prestige);

}  // namespace Server::PlayerPrestige
