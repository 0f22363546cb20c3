#include "server/items/player_prestige.h"

#include <algorithm>

#include "backend/records/global_data.h"
#include "backend/records/record_reader.h"
#include "server/core/player_store.h"

namespace Server::PlayerPrestige {

std::optional<int> Count(RequestContext& ctx, const Scripts::Configs::ConfigTables& tables, const std::string& worldId) {
  const Scripts::Configs::WorldConfig* world = nullptr;
  for (const auto& row : tables.Worlds)
    if (row.Id == worldId) {
      world = &row;
      break;
    }
  if (!world) return std::nullopt;
  auto q = ctx.Db.Prepare("SELECT prestige FROM world_prestige WHERE player_id = ?1 AND world_id = ?2");
  q.Bind(1, ctx.PlayerId).Bind(2, worldId);
  if (q.Step()) return static_cast<int>(q.Int(0));

  int last = 0;
  for (const auto& row : tables.WorldPrestige)
    if (row.WorldId == world->ConfigId || row.WorldId == world->Id) last = std::max(last, row.Prestige);
  int count = 0;
  if (auto text = PlayerStore::GetValue(ctx.Db, ctx.PlayerId, PlayerStore::DataKind::Player, "Global_Data")) {
    Scripts::GlobalData data;
    if (Scripts::Records::Read(*text, data, "GlobalData")) {
      auto it = data.WorldIdToPrestigeCount.find(worldId);
      if (it != data.WorldIdToPrestigeCount.end()) count = it->second;
    }
  }
  return std::clamp(count, 0, last);
}

bool Set(RequestContext& ctx, const std::string& worldId, int prestige) {
  auto upsert = ctx.Db.Prepare(
      "INSERT INTO world_prestige (player_id, world_id, prestige) VALUES (?1, ?2, ?3) "
      "ON CONFLICT (player_id, world_id) DO UPDATE SET prestige = excluded.prestige");
  return upsert.Bind(1, ctx.PlayerId).Bind(2, worldId).Bind(3, static_cast<int64_t>(prestige)).Run();
}

}  // namespace Server::PlayerPrestige
