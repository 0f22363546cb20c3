#pragma once
// Bug-report snapshots are written as player data under "Snapshot-<id>", one
// new key per report. Only the latest few are kept per player, so repeated
// reports cannot pile up without bound.
#include <string>

#include "engine/core/sqlite_db.h"

namespace Server {

inline constexpr const char* SnapshotKeyPrefix = "Snapshot-";
inline constexpr int MaxSnapshotKeysPerPlayer = 5;

// Removes the player's oldest snapshot keys beyond the cap (inside the
// request's transaction). False when the database refused.
bool PruneSnapshotKeys(Engine::Sql::Database& db, const std::string& playerId);

}  // namespace Server
