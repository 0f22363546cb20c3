#pragma once
// The seed of a room's milestone reward. A contract with the server: the game
// predicts the reward with it and the local backend opens the reward with the
// same seed, so the player, world, run and milestone fix the draw and neither
// side's clock does. Two milestones crossed in one purchase get two seeds.
//
// Pure code: the game and the server both link it.
#include <cstdint>
#include <string_view>

namespace Scripts {

// The stable hash of "<player>|<world>|<prestige>|<slot>|<level>", where the
// world is the world's own id (not its configuration id), the slot is the
// room's slot number in the run's rows and the level the milestone's level.
uint32_t MilestoneSeed(std::string_view playerId, std::string_view worldId, int32_t prestige, int32_t slot,
                       uint32_t level);

}  // namespace Scripts
