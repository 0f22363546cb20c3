/*
 * Finds the opened rooms an item boosts and celebrates them one at a time. Start needs an active
 * games page and runs Play there as a routine; Play asks RoomsFor for its list once, then walks
 * through it.
 */
#include "screens/cut_scenes/unlock_rooms_animation.h"

#include "core/generators.h"
#include "screens/games/generators_panel.h"
#include "screens/pages/panel.h"
#include "toolkit/ui/canvas_extensions.h"

namespace Scripts::UI::UnlockRooms {

namespace {

// Opened means level 1 or higher. A true result also proves the slot is there, which RoomsFor
// relies on when it reads the slot's Id.
bool Opened(const GeneratorDisplay& gd) {
  const GeneratorSlot* slot = gd.ActiveGeneratorSlot;
  return slot && slot->SaveData && slot->SaveData->Level > 0;
}

}  // namespace

std::vector<std::shared_ptr<GeneratorDisplay>> RoomsFor(const GeneratorsPanel& panel, const ItemInstance& item) {
  std::vector<std::shared_ptr<GeneratorDisplay>> rooms;
  const std::string& affect = item.Definition.AffectId;
  const bool global = affect == "global";
  for (const auto& gd : panel.Displays) {
    if (!gd || !Opened(*gd)) continue;
    if (global) {
      rooms.push_back(gd);
    } else if (gd->ActiveGeneratorSlot->Id() == affect) {
      rooms.push_back(gd);
      break;
    }
  }
  return rooms;
}

Engine::Routine Play(GeneratorsPanel* panel, ItemInstance item) {
  const double newTime = item.GetTimeMultiplier();
  const double newView = item.GetSoftMultiplier();
  // Shared ownership keeps each room alive while its celebration runs.
  const std::vector<std::shared_ptr<GeneratorDisplay>> rooms = RoomsFor(*panel, item);
  for (const auto& room : rooms) {
    // The scroll is started but not awaited, so it runs alongside the celebration.
    if (panel->ScrollView && room->Parent)
      panel->StartRoutine(Orrindale::CanvasExtensions::ScrollToTrue(panel->ScrollView, room->Parent));
    // A multiplier of 1 changes nothing and is skipped: with time 1 and revenue 2, only the second
    // celebration plays.
    if (newTime != 1) co_await panel->LevelUpAnimation(room.get(), 1, newTime, {}, {}, true, true);
    if (newView != 1) co_await panel->LevelUpAnimation(room.get(), 1, newView, {}, {}, false, true);
  }
}

bool Start(const ItemInstance& item) {
  GeneratorsPanel* panel = Panel::FindPanel<GeneratorsPanel>();
  if (!panel || !panel->GetSceneObject()->ActiveInHierarchy()) return false;
  panel->StartRoutine(Play(panel, item));
  return true;
}

}  // namespace Scripts::UI::UnlockRooms
