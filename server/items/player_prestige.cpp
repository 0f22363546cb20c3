/*
 * Reads and writes the calling player's prestige per world in world_prestige; both functions bind
 * ctx.PlayerId, so no other player's row is reached.
 */
#include "server/items/player_prestige.h"

namespace Server::PlayerPrestige {

std::optional<int> Count(RequestContext& ctx, const Scripts::Configs::ConfigTables& tables, const std::string& worldId) {
  // An unknown world must be told apart from a known one without a row, which counts as 0.
  bool known = false;
  for (const auto& row : tables.Worlds)
    if (row.Id == worldId) {
      known = true;
      break;
    }
  if (!known) return std::nullopt;
  auto q = ctx.Db.Prepare("SELECT prestige FROM world_prestige WHERE player_id = ?1 AND world_id = ?2");
  q.Bind(1, ctx.PlayerId).Bind(2, worldId);
  if (q.Step()) return static_cast<int>(q.Int(0));
  if (q.Failed()) return std::nullopt;  // unreadable: refused rather than taken for 0
  return 0;
}

bool Set(RequestContext& ctx, const std::string& worldId, int prestige) {
  // The first prestige of a world inserts its row, later ones overwrite it.
  auto upsert = ctx.Db.Prepare(
      "INSERT INTO world_prestige (player_id, world_id, prestige) VALUES (?1, ?2, ?3) "
      "ON CONFLICT (player_id, world_id) DO UPDATE SET prestige = excluded.prestige");
  return upsert.Bind(1, ctx.PlayerId).Bind(2, worldId).Bind(3, static_cast<int64_t>(prestige)).Run();
}

}  // namespace Server::PlayerPrestige
