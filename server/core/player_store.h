#pragma once
// A player's key/value records: player data (the client may write it) and
// read-only data (only server code writes it). Values are JSON text, kept verbatim.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/sqlite_db.h"

namespace Server::PlayerStore {

enum class DataKind { Player = 0, ReadOnly = 1 };

struct Entry {
  std::string Value;
  int64_t LastUpdatedMs = 0;
};

// Every key of `playerId` when `keys` is empty, else those of `keys` that exist.
std::map<std::string, Entry> Get(Engine::Sql::Database& db, const std::string& playerId, DataKind kind,
                                 const std::vector<std::string>& keys);
std::optional<std::string> GetValue(Engine::Sql::Database& db, const std::string& playerId, DataKind kind,
                                    const std::string& key);
// Sets (value) or removes (no value) keys and bumps the data version once.
bool Update(Engine::Sql::Database& db, const std::string& playerId, DataKind kind,
            const std::map<std::string, std::optional<std::string>>& changes, int64_t nowMs);
int64_t KeyCount(Engine::Sql::Database& db, const std::string& playerId, DataKind kind);
int64_t Version(Engine::Sql::Database& db, const std::string& playerId, DataKind kind);

}  // namespace Server::PlayerStore
