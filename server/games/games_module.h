#pragma once
// The games screen's grants on the local backend:
//   "MilestoneReached"   {RewardId, Seed}: RewardId must be the world's milestone
//                        reward; opens it with the shared opening and grants it.
//                        The claims of one run (world, prestige) are counted and
//                        never exceed the milestones the run's rooms have; a seed
//                        is used once (a repeat gets the first reply back).
//   "ClaimTimeBoxReward" {RewardId = a game card, Seed}: the card of a room of the
//                        world's current slots that the player does not own yet;
//                        one card, once per card id.
// Both refuse with ShouldClientReload, so the game reloads and refetches what
// the server holds rather than keeping a grant the server did not make.
#include "server/server_module.h"

namespace Server {

class GamesModule final : public ServerModule {
 public:
  std::string_view Name() const override { return "games"; }
  std::vector<Migration> Migrations() const override;
  void Register(ModuleRegistry& registry) override;
};

}  // namespace Server
