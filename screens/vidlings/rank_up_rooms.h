#pragma once
// After a card's rank-up the games page celebrates the rooms it boosts: it
// scrolls to each in turn and plays the room's speed-up, then its views-up,
// each when that multiplier changed.
#include <cstddef>
#include <memory>
#include <vector>

#include "core/item_instance.h"
#include "engine/core/routine.h"

namespace Scripts::UI {

class GeneratorsPanel;
struct GeneratorDisplay;

namespace RankUpRooms {

// The rooms a rank-up celebrates, in list order. A vidling boosts every bought
// room when it is "global", else its own room when bought; a game boosts its
// own room whatever the room's level.
std::vector<std::shared_ptr<GeneratorDisplay>> Rooms(const GeneratorsPanel& panel, const Configs::ItemDefinition& card,
                                                     bool isGame);

// The index of the computer art shown at a game rank (rank 0 and 1 share the
// first model; past the last model the last one stays); 0 without art.
size_t ComputerSpriteIndex(int rank, size_t spriteCount);

// The celebration as a routine of the games page; the rooms are held so a
// rebuilt page cannot leave it pointing at freed ones.
Engine::Routine Celebrate(GeneratorsPanel* panel, std::vector<std::shared_ptr<GeneratorDisplay>> rooms,
                          double oldTime, double newTime, double oldView, double newView);

// Starts the celebration for `card` (its multipliers now against the old
// ones) on the games page; false when there is no page or no room to show.
bool Play(const ItemInstance& card, double oldTime, double oldView, bool isGame);

}  // namespace RankUpRooms
}  // namespace Scripts::UI
