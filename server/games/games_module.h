#pragma once
// The games screen's grants on the local backend:
//   "MilestoneReached"   {RewardId, Slot, Level, Seed}: RewardId must be the
//                        world's milestone reward and Level a milestone of the
//                        room at Slot in the run's rows (at the server's own
//                        prestige count); each (world, prestige, slot, level)
//                        is granted once, a room's milestones in increasing
//                        order, and Seed must be the shared milestone seed
//                        (core/items/milestone_seed.h). A repeat gets the
//                        first reply back. The levels are the device's: the
//                        server bounds the claims but cannot prove them.
//   "ClaimTimeBoxReward" {RewardId = a game card, Seed}: the card of a room of
//                        the request's world, not owned yet, once per card,
//                        and only when the cards of the rooms before it are
//                        owned (rooms open in slot order).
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
