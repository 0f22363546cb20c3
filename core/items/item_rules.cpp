/*
 * Finds rank-up costs and multipliers in the configuration tables. A cost is a direct index into a
 * list, while a multiplier comes from scanning the tiers, which relies on their keys being in
 * ascending order.
 */
#include "core/items/item_rules.h"

#include <cmath>

#include "engine/core/log.h"

namespace Scripts::ItemRules {

std::optional<Configs::RankCost> RankCosts(const Configs::ConfigTables& tables, const std::string& configWorldId,
                                           ItemType type, Rarity rarity, int32_t rank) {
  const auto it = tables.Costs.find(Configs::CostKey{configWorldId, type, rarity});
  if (it == tables.Costs.end()) {
    Engine::Log::Assert("Key not found in dictionary: rank costs of " + configWorldId);
    return std::nullopt;
  }
  // The list is indexed from rank 0, so five entries price ranks 0 to 4 and rank 5 has no cost.
  if (rank < 0 || static_cast<size_t>(rank) >= it->second.size()) return std::nullopt;
  return it->second[static_cast<size_t>(rank)];
}

std::optional<double> Multiplier(const Configs::ItemDefinition& definition, int32_t rank, bool soft) {
  const Configs::ItemMultipliers* found = nullptr;
  int32_t foundKey = 0;
  for (const auto& [key, values] : definition.Multipliers) {
    if (key > rank) break;
    found = &values;
    foundKey = key;
  }
  if (!found) return std::nullopt;
  // A tier at rank 5 with base 2 and growth 1.5 gives 2 * 1.5^2 = 4.5 at rank 7.
  const int32_t steps = rank - foundKey;
  const double base = soft ? std::get<0>(*found) : std::get<2>(*found);
  const double growth = soft ? std::get<1>(*found) : std::get<3>(*found);
  return base * std::pow(growth, static_cast<double>(steps));
}

}  // namespace Scripts::ItemRules
