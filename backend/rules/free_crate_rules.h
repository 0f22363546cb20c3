#pragma once
// Which crate a world's free-crate currency buys and how long it takes to
// come back: the rules the game and the local backend both read from the
// "Worlds" and "WorldPrestige" tables.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/config/config_tables.h"

namespace Scripts::FreeCrateRules {

// The prestige row of a world (by its ConfigId) that applies at `prestige`:
// the last row of that world whose Prestige is at most the count; null when none.
const Configs::WorldPrestigeConfigs* PrestigeRow(const std::vector<Configs::WorldPrestigeConfigs>& rows,
                                                 std::string_view configId, int prestige);

// The free crate of `world` at `prestige`; empty when no row applies.
std::string BundleId(const Configs::ConfigTables& tables, const Configs::WorldConfig& world, int prestige);

// Seconds a spent unit of `currency` takes to come back: the FreeCrateTime of
// the first world that uses it; none when no world uses it. Worlds sharing a
// currency must share the time (the sample content is checked for it).
std::optional<double> RechargeSeconds(const Configs::ConfigTables& tables, std::string_view currency);

}  // namespace Scripts::FreeCrateRules
