#pragma once
// One collectible item the player owns (a vidling, a business or a gear
// item): its cards, its rank, and what its next rank costs and gives.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "backend/call_layer/default_parameters.h"
#include "backend/config/item_definition.h"
#include "backend/config/config_tables.h"
#include "backend/wire/purchase_manager_wire.h"  // the card purchase records, formerly declared here
#include "engine/fields/fields.h"

namespace Scripts {

class ItemInstance {
 public:
  // The item's configuration row, copied when the instance is registered so
  // that a configuration reload never leaves the instance pointing at freed rows.
  Configs::ItemDefinition Definition;
  std::string ItemId;
  int32_t Rank = 0;       // reached rank; 0 for a fresh item
  int32_t ItemCount = 0;  // cards held, the first copy included

  // Spare cards that can be spent on rank-ups.
  int32_t Count() const { return ItemCount - 1; }

  // (cards, price in the active world's secondary currency) of the rank-up from `rank`.
  std::optional<Configs::RankCost> GetRankCosts(std::optional<int32_t> rank = std::nullopt) const;
  // (spare cards, cards needed); none needed when there is no cost or it needs 0 cards.
  std::pair<int32_t, std::optional<int32_t>> GetRankProgress() const;
  // The next rank-up can be paid now (reading the secondary balance inserts a 0 entry).
  bool Purchasable() const;
  double GetSoftMultiplier(std::optional<int32_t> rank = std::nullopt) const;
  double GetTimeMultiplier(std::optional<int32_t> rank = std::nullopt) const;

  struct AffectChange {
    std::string IconTag;  // in-text sprite tag of what changed
    double Before = 1;
    double After = 1;
  };
  // Which multiplier the last rank-up changed, for the rank-up celebration.
  AffectChange GetDefinitionAffectChange() const;

  // Applies backend custom data. Only "Rank" may be set there, and only to a
  // rank the item's cost list can hold (0 to its length); anything else is
  // refused with a warning and changes nothing.
  void OverrideWithCustomData(const std::map<std::string, std::string>& data);

  // The rank costs of the active world (nullptr without configuration or world).
  static const Configs::ConfigTables* Tables();
  static std::string ActiveConfigWorldId();
};

}  // namespace Scripts
