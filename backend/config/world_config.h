#pragma once
// Rows of "Worlds" and "WorldPrestige".
#include <cstdint>
#include <string>

#include "engine/fields/fields.h"

namespace Scripts::Configs {

struct WorldConfig {
  std::string Id;  // the world's own id and the key of its save record
  double UnlockCost = 0;
  std::string SecondaryCurrency;
  std::string SoftCurrencyDefinition;  // empty: Id + "_Soft"
  std::string WorldToLoad;             // world template; package = lower-cased + "-world"
  std::string FreeCrateCurrency;
  double FreeCrateTime = 0;
  bool RequiresCharacter = false;
  std::string ConfigId;  // key of this world's rows in the other tables
  bool AutoPrestige = false;
  std::string CatalogId;
  std::string StartingHouse;
  std::string MilestoneReward;

  VH_FIELDS(WorldConfig, Id, UnlockCost, SecondaryCurrency, SoftCurrencyDefinition, WorldToLoad, FreeCrateCurrency,
            FreeCrateTime, RequiresCharacter, ConfigId, AutoPrestige, CatalogId, StartingHouse, MilestoneReward)
};

// The rules of a world from a prestige count on; the last row of the world
// whose Prestige is at most the current count applies.
struct WorldPrestigeConfigs {
  std::string WorldId;
  int32_t Prestige = 0;
  int32_t PrestigeCost = 0;
  std::string PrestigeReward;
  std::string FreeCrateBundleId;
  int32_t MaxActiveMissions = 0;
  int32_t MinSubs = 0;
  float SubModifier = 0;

  VH_FIELDS(WorldPrestigeConfigs, WorldId, Prestige, PrestigeCost, PrestigeReward, FreeCrateBundleId,
            MaxActiveMissions, MinSubs, SubModifier)
};

}  // namespace Scripts::Configs
