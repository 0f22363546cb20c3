#include "server/modules/prestige_counts.h"

#include <algorithm>

#include "server/core/outside_json.h"
#include "server/run/run_module.h"

namespace Server {

LastPrestigeRows ReadLastPrestigeRows(const std::string& worldPrestigeTable) {
  LastPrestigeRows last;
  Json rows;
  if (ParseOutsideJson(worldPrestigeTable, rows) != OutsideJson::Ok || !rows.is_array()) return last;
  for (const auto& row : rows) {
    if (!row.is_object()) continue;
    auto world = row.find("WorldId");
    auto prestige = row.find("Prestige");
    if (world == row.end() || !world->is_string() || prestige == row.end() || !prestige->is_number_integer()) continue;
    const int value = prestige->get<int>();
    auto [it, added] = last.try_emplace(world->get<std::string>(), value);
    if (!added) it->second = std::max(it->second, value);
  }
  return last;
}

std::map<std::string, int> TrustedPrestigeCounts(RequestContext& ctx, const Scripts::GlobalData& accountRecord,
                                                 const LastPrestigeRows& bounds) {
  std::map<std::string, int> counts;
  // Prestiges made before the server kept its own count live only in the
  // account record: those are read bounded. Once the server has counted a
  // prestige of a world, its own count is the one that holds.
  for (const auto& [world, count] : accountRecord.WorldIdToPrestigeCount) {
    auto last = bounds.find(world);
    if (last == bounds.end()) continue;
    counts[world] = std::clamp(count, 0, last->second);
  }
  for (const auto& [world, last] : bounds) {
    const std::optional<int> kept = RunModule::PrestigeCount(ctx.Db, ctx.PlayerId, world);
    if (kept && *kept > 0) counts[world] = std::clamp(*kept, 0, last);
  }
  return counts;
}

}  // namespace Server
