#pragma once
// The games screen's grant requests. Both are seeded openings the device did
// first; the server repeats them from its own state and grants at most once.
//
// "MilestoneReached": a room reached a milestone level; RewardId is the
// world's milestone reward bundle, Slot and Level name the milestone (the
// room's slot number and the milestone's level) and Seed is the shared
// milestone seed of it (core/items/milestone_seed.h).
// "ClaimTimeBoxReward": for a room unlock, RewardId is the game's card.
#include <cstdint>
#include <string>

#include "backend/call_layer/default_parameters.h"
#include "engine/fields/fields.h"

namespace Scripts {

inline constexpr const char* MilestoneReachedFunction = "MilestoneReached";
inline constexpr const char* ClaimTimeBoxRewardFunction = "ClaimTimeBoxReward";

struct MilestoneHitRequest : Backend::DefaultParameters {
  std::string RewardId;
  uint32_t Seed = 0;
  int32_t Slot = 0;
  uint32_t Level = 0;

  VH_FIELDS_EXTENDS(MilestoneHitRequest, Backend::DefaultParameters, RewardId, Seed, Slot, Level)
};

struct TimeBoxRewardRequest : Backend::DefaultParameters {
  std::string RewardId;
  uint32_t Seed = 0;

  VH_FIELDS_EXTENDS(TimeBoxRewardRequest, Backend::DefaultParameters, RewardId, Seed)
};

}  // namespace Scripts
