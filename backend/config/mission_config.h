/*
 * Declares the plain data of one mission: what the player must do, how much of it, and which
 * reward follows, with three enums for the fields that take a fixed set of values. Each enum is
 * repeated in a VH_ENUM_NAMES list and the struct's members in VH_FIELDS, so a new enumerator or
 * member has to be added in both places. The MissionType field shares its enum's name, which is
 * why its type is written with the full namespace.
 */
#pragma once
// Rows of "Missions".
#include <cstdint>
#include <string>

#include "engine/fields/enum_names.h"
#include "engine/fields/fields.h"

namespace Scripts::Configs {

// INVALID is zero and the field's default, so a mission whose type was never set stays distinct
// from every real kind.
enum class MissionType {
  INVALID = 0,
  EarnViewsFromGenerator = 1,
  EarnCurrency = 2,
  SpendCurrency = 3,
  GeneratorMilestoneReached = 4,
  ReachLevelWithGenerators = 5,
  PurchaseGeneratorLevel = 6,
  UpgradeBusinessToLevel = 7,
  UpgradeManagerToLevel = 8,
  UpgradeGearToLevel = 9,
  CollectItem = 10,
  RankUpManager = 11,
  RankUpBusiness = 12,
  RankUpGear = 13,
  AutomateGenerator = 14,
  InteractWithVidling = 15,
  EarnSoftCurrency = 16,
};
VH_ENUM_NAMES(MissionType, INVALID, EarnViewsFromGenerator, EarnCurrency, SpendCurrency, GeneratorMilestoneReached,
              ReachLevelWithGenerators, PurchaseGeneratorLevel, UpgradeBusinessToLevel, UpgradeManagerToLevel,
              UpgradeGearToLevel, CollectItem, RankUpManager, RankUpBusiness, RankUpGear, AutomateGenerator,
              InteractWithVidling, EarnSoftCurrency)

enum class MissionRewardType { PACK = 0, SECONDARY = 1, HARD = 2, SOFT = 3, SUBS = 4, MANAGER = 5 };
VH_ENUM_NAMES(MissionRewardType, PACK, SECONDARY, HARD, SOFT, SUBS, MANAGER)

enum class MissionPosition { ANY = 0, LEFT = 1, MIDDLE = 2, RIGHT = 3 };
VH_ENUM_NAMES(MissionPosition, ANY, LEFT, MIDDLE, RIGHT)

struct MissionConfig {
  std::string Id;
  std::string World;
  int32_t Prestige = 0;
  std::string Description;
  std::string DisplayName;
  ::Scripts::Configs::MissionType MissionType = ::Scripts::Configs::MissionType::INVALID;
  double AmountRequired = 0;
  std::string StringData;
  // Unlike MissionType there is no invalid value here: an unset reward type reads as PACK.
  MissionRewardType RewardType = MissionRewardType::PACK;
  std::string RewardId;
  MissionPosition Position = MissionPosition::ANY;
  bool ProgressInactive = false;
  bool AutoCompleteIfNew = false;
  std::string Bucket;
  bool AlwaysAdd = false;

  VH_FIELDS(MissionConfig, Id, World, Prestige, Description, DisplayName, MissionType, AmountRequired, StringData,
            RewardType, RewardId, Position, ProgressInactive, AutoCompleteIfNew, Bucket, AlwaysAdd)
};

}  // namespace Scripts::Configs
