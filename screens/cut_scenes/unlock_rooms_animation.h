#pragma once
// After a new vidling or gear item's unlock cut-scene, the games page shows
// what it does: each room it boosts scrolls into view and plays the speed-up
// and then the revenue celebration, one room after the other.
#include <memory>
#include <vector>

#include "core/item_instance.h"
#include "engine/core/routine.h"

namespace Scripts::UI {

class GeneratorsPanel;
struct GeneratorDisplay;

namespace UnlockRooms {

// The rooms an item boosts, in the page's order: every opened room for a
// "global" item, else the opened room of the game it names (none when that
// game has no room or is not opened yet).
std::vector<std::shared_ptr<GeneratorDisplay>> RoomsFor(const GeneratorsPanel& panel, const ItemInstance& item);

// The celebration, as a routine of the games page.
Engine::Routine Play(GeneratorsPanel* panel, ItemInstance item);

// Starts it on the world's games page; false when there is none.
bool Start(const ItemInstance& item);

}  // namespace UnlockRooms
}  // namespace Scripts::UI
