#pragma once
// Item progression rules that the game and the server share: the cost of a
// rank-up and the multipliers an item gives at a rank. Pure code.
#include <cstdint>
#include <optional>
#include <string>

#include "backend/config/config_tables.h"

namespace Scripts::ItemRules {

// The cost of ranking up from `rank` in a configuration world; none at or past
// the end of the cost list (the highest rank), for a negative rank, or when
// the list is missing (which logs the lookup's assertion).
std::optional<Configs::RankCost> RankCosts(const Configs::ConfigTables& tables, const std::string& configWorldId,
                                           ItemType type, Rarity rarity, int32_t rank);

// Soft (revenue) or time multiplier at `rank`: the last table step at or below
// the rank, its base times its growth to the power of the ranks past the step.
// None when no step is at or below the rank.
std::optional<double> Multiplier(const Configs::ItemDefinition& definition, int32_t rank, bool soft);

}  // namespace Scripts::ItemRules
