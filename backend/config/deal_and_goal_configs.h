#pragma once
// Rows of "DailyDeals", "SubRewards" (the trophy road) and "Leaderboards".
#include <cstdint>
#include <string>

#include "backend/config/item_types.h"
#include "engine/fields/fields.h"

namespace Scripts::Configs {

struct DailyDealDefinition {
  ::Scripts::Rarity Rarity = ::Scripts::Rarity::INVALID;
  int32_t StartCost = 0;
  int32_t AddCost = 0;  // added per earlier purchase of the same deal

  VH_FIELDS(DailyDealDefinition, Rarity, StartCost, AddCost)
};

struct SubRewardDefinition {
  std::string Id;
  int32_t SubCount = 0;
  std::string RewardName;
  std::string RewardId;  // containing "House": a house move; else a bundle id

  VH_FIELDS(SubRewardDefinition, Id, SubCount, RewardName, RewardId)

  bool IsHouse() const { return RewardId.find("House") != std::string::npos; }
};

struct LeaderboardDefinition {
  std::string Name;
  int32_t SubscriberCount = 0;

  VH_FIELDS(LeaderboardDefinition, Name, SubscriberCount)
};

}  // namespace Scripts::Configs
