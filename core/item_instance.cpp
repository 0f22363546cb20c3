/*
 * Answers what an owned item's rank costs and gives, by passing its definition and rank to the
 * shared item rules. Costs are looked up for the active world and compared with that world's
 * secondary balance. Custom data from the backend can change only the rank, after a check against
 * the length of the item's cost list, so Definition has to be filled in first.
 */
#include "core/item_instance.h"

#include <fmt/format.h>

#include "backend/config/config.h"
#include "core/economy.h"
#include "core/game_definitions.h"
#include "core/items/item_rules.h"
#include "core/worlds.h"
#include "engine/core/log.h"
#include "engine/fields/text_fields.h"

namespace Scripts {

const Configs::ConfigTables* ItemInstance::Tables() {
  const Configs::Config* config = Configs::Config::Instance();
  return config ? static_cast<const Configs::ConfigTables*>(config) : nullptr;
}

// Empty when no world is active; the cost lookup and Inventory's world check both compare against
// this id.
std::string ItemInstance::ActiveConfigWorldId() {
  const Worlds* worlds = Worlds::Instance();
  return worlds && worlds->ActiveWorldConfig ? worlds->ActiveWorldConfig->ConfigId : std::string();
}

// The price is that of the active world, not of Definition.World. Without an argument the current
// Rank is used.
std::optional<Configs::RankCost> ItemInstance::GetRankCosts(std::optional<int32_t> rank) const {
  const Configs::ConfigTables* tables = Tables();
  if (!tables) return std::nullopt;
  return ItemRules::RankCosts(*tables, ActiveConfigWorldId(), Definition.Type, Definition.Rarity, rank.value_or(Rank));
}

// The first copy is not spare: 5 cards held against a cost of 10 give {4, 10}.
std::pair<int32_t, std::optional<int32_t>> ItemInstance::GetRankProgress() const {
  const auto cost = GetRankCosts();
  std::optional<int32_t> needed;
  if (cost && cost->first != 0) needed = cost->first;
  return {ItemCount - 1, needed};
}

// Both parts must be covered, the price by the balance and the cards by the spares. No cost row,
// such as past the last rank, means not purchasable.
bool ItemInstance::Purchasable() const {
  const auto cost = GetRankCosts();
  if (!cost) return false;
  Economy* economy = Economy::Instance();
  if (!economy) return false;
  const std::string secondary = Economy::ActiveWorldSecondaryCurrency();
  const double balance = economy->Currencies[secondary];  // an absent entry is inserted with 0
  return cost->second <= balance && ItemCount - 1 >= cost->first;
}

// A missing multiplier is logged and read as 1, which leaves a product unchanged. The last
// argument of the rule picks the soft multiplier here and the time multiplier in the next method.
double ItemInstance::GetSoftMultiplier(std::optional<int32_t> rank) const {
  if (auto m = ItemRules::Multiplier(Definition, rank.value_or(Rank), true)) return *m;
  Engine::Log::Error("Could not find multiplier for manager: " + Definition.Id);
  return 1;
}

double ItemInstance::GetTimeMultiplier(std::optional<int32_t> rank) const {
  if (auto m = ItemRules::Multiplier(Definition, rank.value_or(Rank), false)) return *m;
  Engine::Log::Error("Could not find multiplier for manager: " + Definition.Id);
  return 1;
}

ItemInstance::AffectChange ItemInstance::GetDefinitionAffectChange() const {
  double softBefore = 1, timeBefore = 1;
  // A fresh item has no earlier rank, so its "before" values stay at 1.
  if (Rank != 0) {
    softBefore = GetSoftMultiplier(Rank - 1);
    timeBefore = GetTimeMultiplier(Rank - 1);
  }
  const double softNow = GetSoftMultiplier();
  const double timeNow = GetTimeMultiplier();
  // The soft multiplier wins if both changed; the time values are also the fallback when neither
  // did.
  if (softBefore != softNow) {
    std::string tag;
    if (const auto* definitions = UI::GameDefinitions::Instance())
      if (auto def = definitions->GetCurrencyDefinition(Economy::ActiveWorldCurrency())) tag = def->GetSpriteString();
    return {tag, softBefore, softNow};
  }
  return {"<sprite name=Hourglass>", timeBefore, timeNow};
}

void ItemInstance::OverrideWithCustomData(const std::map<std::string, std::string>& data) {
  for (const auto& [key, text] : data) {
    if (key != "Rank") {
      // Only the rank is kept in custom data; anything else (a "Definition",
      // an "ItemCount") must not reach the instance from outside.
      Engine::Log::Warning(fmt::format("Failed to find field {0} in type {1}", key, "Scripts.ItemInstance"));
      continue;
    }
    int32_t rank = 0;
    if (!Engine::Fields::ParseText(text, rank)) {
      Engine::Log::Warning("Refused custom data Rank \"" + text + "\" of item " + ItemId + ": not a whole number");
      continue;
    }
    // Stays empty when the configuration or the cost list is missing, and then only negative ranks
    // are refused.
    std::optional<size_t> maxRank;
    if (const Configs::ConfigTables* tables = Tables()) {
      auto it = tables->Costs.find(Configs::CostKey{Definition.World, Definition.Type, Definition.Rarity});
      if (it != tables->Costs.end()) maxRank = it->second.size();
    }
    // The length itself is allowed, as the rank after the last paid step: with 10 costs, 10 passes
    // and 11 is refused.
    if (rank < 0 || (maxRank && static_cast<size_t>(rank) > *maxRank)) {
      Engine::Log::Warning(fmt::format("Refused custom data Rank {} of item {}: outside 0 to {}", rank, ItemId,
                                       maxRank ? std::to_string(*maxRank) : std::string("any")));
      continue;
    }
    Rank = rank;
  }
}

}  // namespace Scripts
