/*
 * Stores key/value records in player_data, one row per player, kind and key, with a change counter
 * per player and kind in player_data_versions. Update writes both tables on the caller's
 * connection, and the other functions read them. GetValue goes through Get, so a missing record
 * looks the same in both: it is simply absent.
 */
#include "server/core/player_store.h"

namespace Server::PlayerStore {

std::map<std::string, Entry> Get(Engine::Sql::Database& db, const std::string& playerId, DataKind kind,
                                 const std::vector<std::string>& keys) {
  std::map<std::string, Entry> out;
  if (keys.empty()) {
    auto st = db.Prepare("SELECT key, value, updated_ms FROM player_data WHERE player_id = ?1 AND kind = ?2");
    // The enum's number is what the row holds, so renumbering DataKind would detach existing rows
    // from their kind.
    st.Bind(1, playerId).Bind(2, static_cast<int64_t>(kind));
    while (st.Step()) out[st.Text(0)] = Entry{st.Text(1), st.Int(2)};
    return out;
  }
  auto st = db.Prepare("SELECT value, updated_ms FROM player_data WHERE player_id = ?1 AND kind = ?2 AND key = ?3");
  for (const auto& key : keys) {
    // SQLite refuses new bindings on a statement that has been stepped until it is reset. Missing
    // keys add no entry, and a repeated key just overwrites its own.
    st.Reset();
    st.Bind(1, playerId).Bind(2, static_cast<int64_t>(kind)).Bind(3, key);
    if (st.Step()) out[key] = Entry{st.Text(0), st.Int(1)};
  }
  return out;
}

std::optional<std::string> GetValue(Engine::Sql::Database& db, const std::string& playerId, DataKind kind,
                                    const std::string& key) {
  auto found = Get(db, playerId, kind, {key});
  if (found.empty()) return std::nullopt;
  // One key was asked for, so the first entry is the only one.
  return found.begin()->second.Value;
}

// Opens no transaction itself: when a change fails, the ones before it are undone only if the
// caller rolls back.
bool Update(Engine::Sql::Database& db, const std::string& playerId, DataKind kind,
            const std::map<std::string, std::optional<std::string>>& changes, int64_t nowMs) {
  auto put = db.Prepare(
      "INSERT INTO player_data (player_id, kind, key, value, updated_ms) VALUES (?1, ?2, ?3, ?4, ?5) "
      "ON CONFLICT(player_id, kind, key) DO UPDATE SET value = excluded.value, updated_ms = excluded.updated_ms");
  auto remove = db.Prepare("DELETE FROM player_data WHERE player_id = ?1 AND kind = ?2 AND key = ?3");
  for (const auto& [key, value] : changes) {
    if (value) {
      put.Reset();
      put.Bind(1, playerId).Bind(2, static_cast<int64_t>(kind)).Bind(3, key).Bind(4, *value).Bind(5, nowMs);
      if (!put.Run()) return false;
    } else {
      remove.Reset();
      remove.Bind(1, playerId).Bind(2, static_cast<int64_t>(kind)).Bind(3, key);
      if (!remove.Run()) return false;
    }
  }
  // Reached only after every change succeeded. The first update creates the row at 1 and the next
  // makes it 2; an empty `changes`, or removing a key that does not exist, still counts.
  auto bump = db.Prepare(
      "INSERT INTO player_data_versions (player_id, kind, version) VALUES (?1, ?2, 1) "
      "ON CONFLICT(player_id, kind) DO UPDATE SET version = version + 1");
  bump.Bind(1, playerId).Bind(2, static_cast<int64_t>(kind));
  return bump.Run();
}

int64_t KeyCount(Engine::Sql::Database& db, const std::string& playerId, DataKind kind) {
  auto st = db.Prepare("SELECT COUNT(*) FROM player_data WHERE player_id = ?1 AND kind = ?2");
  st.Bind(1, playerId).Bind(2, static_cast<int64_t>(kind));
  return st.Step() ? st.Int(0) : 0;
}

int64_t Version(Engine::Sql::Database& db, const std::string& playerId, DataKind kind) {
  auto st = db.Prepare("SELECT version FROM player_data_versions WHERE player_id = ?1 AND kind = ?2");
  st.Bind(1, playerId).Bind(2, static_cast<int64_t>(kind));
  // No row means Update has not completed for this player and kind, so 0 sorts below any version
  // it writes.
  return st.Step() ? st.Int(0) : 0;
}

}  // namespace Server::PlayerStore
