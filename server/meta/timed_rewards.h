#pragma once
// Rewards the server grants on its own records:
//   "GrantVIPReward" {RewardId, Seed}: only while the server-held VIP period
//     runs (server/store/vip_subscription.h), only the setting VIPReward, at
//     most once per 86400 s of the server's clock; the seed is the device's
//     local time and must lie within the world's time zones of the server's
//     clock. A repeat of the same claim gets the first reply.
//   "GetSubReward" {RewardId = goal id, Seed}: the goal is a row of
//     "SubRewards" whose SubCount the server's SU balance reaches, not yet in
//     the player's read-only "SubReward" record; a bundle goal opens its
//     configured bundle with the goal's seed (SubRewardSeed), a house goal
//     grants nothing; the goal joins "RewardsGiven" in the same transaction.
// Both open bundles at the main world's server-held prestige count and
// refuse with ShouldClientReload.
#include <cstdint>
#include <string_view>

#include "server/server_module.h"

namespace Server::TimedRewards {

inline constexpr const char* CreateTablesSql =
    "CREATE TABLE vip_rewards (player_id TEXT PRIMARY KEY, last_ms INTEGER NOT NULL);";

FunctionResult GrantVIPReward(RequestContext& ctx, const Json& args);
FunctionResult GetSubReward(RequestContext& ctx, const Json& args);

// The seed of a bundle goal: the stable hash of player id + goal id.
uint32_t SubRewardSeed(std::string_view playerId, std::string_view goalId);
// Whether a seed taken from the device's local clock fits the server's clock.
bool VipSeedWithinClock(uint32_t seed, int64_t nowSeconds);

}  // namespace Server::TimedRewards
