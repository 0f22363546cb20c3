#pragma once
// Every typed table the configuration parses into. `Config` holds one of
// these; readers use the fields directly once `Config.Ready` is set.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "backend/config/bundle_data.h"
#include "backend/config/deal_and_goal_configs.h"
#include "backend/config/event_config.h"
#include "backend/config/generator_configs.h"
#include "backend/config/item_definition.h"
#include "backend/config/item_types.h"
#include "backend/config/mission_config.h"
#include "backend/config/tutorial_step_config.h"
#include "backend/config/update_configs.h"
#include "backend/config/world_config.h"

namespace Scripts::Configs {

// (world id, prestige count)
using PrestigeKey = std::pair<std::string, int32_t>;
// (world id, item kind, rarity)
using CostKey = std::tuple<std::string, ItemType, ::Scripts::Rarity>;
// (cards needed, price)
using RankCost = std::pair<int32_t, int32_t>;

struct ConfigTables {
  std::vector<WorldPrestigeConfigs> WorldPrestige;
  std::map<PrestigeKey, std::vector<GeneratorSlotDefinition>> Prestiges;
  std::map<std::string, ItemDefinition> Managers;
  std::map<std::string, ItemDefinition> Businesses;
  std::map<std::string, ItemDefinition> Gear;
  // Gear ids in the order the definitions were added (the map is sorted).
  std::vector<std::string> GearOrder;
  std::map<CostKey, std::vector<RankCost>> Costs;
  std::vector<GeneratorStatConfig> GeneratorSlots;
  std::vector<DailyDealDefinition> DailyDealsDefinitions;
  std::vector<WorldConfig> Worlds;
  std::vector<MissionConfig> Missions;
  std::vector<TutorialStepConfig> TutorialSteps;
  std::vector<SubRewardDefinition> SubRewards;
  ::Scripts::Configs::UpdateConfigs UpdateConfigs;
  std::map<std::string, EventConfig> Events;
  std::vector<std::string> EventRowOrder;  // ids of Events in the order of their header rows
  std::vector<::Scripts::Configs::LeaderboardDefinition> LeaderboardDefinition;
  std::map<std::string, ::Scripts::Configs::VidlingStats> VidlingStats;
  PrestigeDropRatesTable PrestigeDropRates;
  BundleDataTable ConfigBundleData;
};

}  // namespace Scripts::Configs
