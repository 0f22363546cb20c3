#pragma once
// The rules of a world's run that the game and the local backend must agree
// on: the subscribers a prestige gives and the seeds of the mission and
// prestige rewards. Pure code, linked by both sides.
#include <cstdint>
#include <optional>
#include <string_view>

namespace Scripts::RunRules {

// Subscribers for a run's lifetime views:
//   max(0, (int)(log10(max(views, 1)) * subModifier + minSubs))
// computed in double precision and truncated toward zero. Fewer than one view
// counts as one, so an empty run still earns the row's minimum. A total that
// is not finite has no answer; an answer beyond the int range is clamped.
std::optional<int32_t> SubscribersForViews(double totalViews, float subModifier, int32_t minSubs);

// Seed of a mission's reward: prestige + hash(mission id) + hash(player id),
// added with 32-bit wrap-around.
uint32_t MissionSeed(int32_t prestige, std::string_view missionId, std::string_view playerId);

// Seed of a prestige's reward: the prestige count + hash(player id), wrapping.
// The server call sends the count before the prestige; the replayed opening
// of the reward uses the count after it.
uint32_t PrestigeSeed(int32_t prestigeCount, std::string_view playerId);

}  // namespace Scripts::RunRules
