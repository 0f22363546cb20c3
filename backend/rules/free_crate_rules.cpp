/*
 * Looks up a world's free crate and its recharge time by scanning the configuration rows it is
 * given.
 */
#include "backend/rules/free_crate_rules.h"

namespace Scripts::FreeCrateRules {

// Scans from the back, so table order decides, not the highest Prestige. With rows at 0, 5 and 10
// in that order, prestige 7 gives the row for 5.
const Configs::WorldPrestigeConfigs* PrestigeRow(const std::vector<Configs::WorldPrestigeConfigs>& rows,
                                                 std::string_view configId, int prestige) {
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (it->WorldId == configId && it->Prestige <= prestige) return &*it;
  return nullptr;
}

std::string BundleId(const Configs::ConfigTables& tables, const Configs::WorldConfig& world, int prestige) {
  const auto* row = PrestigeRow(tables.WorldPrestige, world.ConfigId, prestige);
  return row ? row->FreeCrateBundleId : std::string();
}

std::optional<double> RechargeSeconds(const Configs::ConfigTables& tables, std::string_view currency) {
  for (const auto& world : tables.Worlds)
    if (!world.FreeCrateCurrency.empty() && world.FreeCrateCurrency == currency) return world.FreeCrateTime;
  return std::nullopt;
}

}  // namespace Scripts::FreeCrateRules
