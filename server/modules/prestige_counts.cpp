#include "server/modules/prestige_counts.h"

#include <algorithm>

#include "server/core/outside_json.h"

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

std::map<std::string, int> TrustedPrestigeCounts(RequestContext&, const Scripts::GlobalData& accountRecord,
                                                 const LastPrestigeRows& bounds) {
  std::map<std::string, int> counts;
  for (const auto& [world, count] : accountRecord.WorldIdToPrestigeCount) {
    auto last = bounds.find(world);
    if (last == bounds.end()) continue;
    counts[world] = std::clamp(count, 0, last->second);
  }
  return counts;
}

}  // namespace Server
