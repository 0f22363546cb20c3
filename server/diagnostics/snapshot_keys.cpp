#include "server/diagnostics/snapshot_keys.h"

namespace Server {

bool PruneSnapshotKeys(Engine::Sql::Database& db, const std::string& playerId) {
  // Keys are matched by prefix with substr, not LIKE, so "_" and "%" in a key mean nothing special.
  auto st = db.Prepare(
      "DELETE FROM player_data WHERE player_id = ?1 AND kind = 0 AND substr(key, 1, ?2) = ?3 AND key NOT IN ("
      "  SELECT key FROM player_data WHERE player_id = ?1 AND kind = 0 AND substr(key, 1, ?2) = ?3"
      "  ORDER BY updated_ms DESC, rowid DESC LIMIT ?4)");
  const std::string prefix = SnapshotKeyPrefix;
  st.Bind(1, playerId)
      .Bind(2, static_cast<int64_t>(prefix.size()))
      .Bind(3, prefix)
      .Bind(4, static_cast<int64_t>(MaxSnapshotKeysPerPlayer));
  return st.Run();
}

}  // namespace Server
