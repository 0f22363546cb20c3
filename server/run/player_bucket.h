#pragma once
// The test bucket the server put a player in: the "BucketName" of the game
// settings it last served the player ("getEntityVersionedGameSettings", with
// its version and platform overrides), else the settings table's own. Goals
// of another bucket are not the player's; the bucket the client states in its
// requests is never read.
#include <string>

#include "server/server_module.h"

namespace Server::PlayerBucket {

inline constexpr const char* CreateTableSql =
    "CREATE TABLE player_buckets (player_id TEXT PRIMARY KEY NOT NULL, bucket TEXT NOT NULL);";

// Records the bucket of the settings just served to the player.
bool RecordServed(RequestContext& ctx, const std::string& bucket);

// The player's bucket ("" for none).
std::string Of(RequestContext& ctx);

}  // namespace Server::PlayerBucket
