/*
 * Picks the rooms a ranked-up card affects and animates them one after another on the games page.
 * Play is the entry point: it collects the rooms, reads the card's new multipliers and starts the
 * routine. The caller must save the old multipliers before the rank-up.
 */
#include "screens/vidlings/rank_up_rooms.h"

#include <algorithm>

#include "core/generators.h"
#include "screens/games/generators_panel.h"
#include "screens/pages/panel.h"
#include "toolkit/ui/canvas_extensions.h"

namespace Scripts::UI::RankUpRooms {

std::vector<std::shared_ptr<GeneratorDisplay>> Rooms(const GeneratorsPanel& panel, const Configs::ItemDefinition& card,
                                                     bool isGame) {
  std::vector<std::shared_ptr<GeneratorDisplay>> rooms;
  auto bought = [](const GeneratorDisplay& gd) { return gd.ActiveGeneratorSlot->SaveData->Level > 0; };
  // Production treats exactly "global" as every room, so the celebration does too.
  const bool everyRoom = !isGame && card.AffectId == "global";
  for (const auto& gd : panel.Displays) {
    // This check must come before the bought test, which reads the save data without looking.
    if (!gd || !gd->ActiveGeneratorSlot || !gd->ActiveGeneratorSlot->SaveData) continue;
    if (!everyRoom && gd->ActiveGeneratorSlot->Id() != card.AffectId) continue;
    if (!isGame && !bought(*gd)) continue;
    rooms.push_back(gd);
    // A card tied to one room is done at its first accepted match.
    if (!everyRoom) break;
  }
  return rooms;
}

size_t ComputerSpriteIndex(int rank, size_t spriteCount) {
  // The zero check keeps the subtraction below from wrapping round. With four sprites, rank 2
  // gives index 2 and rank 9 gives 3.
  if (spriteCount == 0 || rank <= 0) return 0;
  return std::min(static_cast<size_t>(rank), spriteCount - 1);
}

Engine::Routine Celebrate(GeneratorsPanel* panel, std::vector<std::shared_ptr<GeneratorDisplay>> rooms,
                          double oldTime, double newTime, double oldView, double newView) {
  for (const auto& room : rooms) {
    GeneratorDisplay* gd = room.get();
    if (!gd->Parent) continue;
    // The scroll is started but not awaited, so it overlaps the first animation; the next room
    // waits for both animations.
    if (panel->ScrollView)
      Engine::Routines::Start(panel, Orrindale::CanvasExtensions::ScrollToTrue(panel->ScrollView, gd->Parent));
    if (oldTime != newTime) co_await panel->LevelUpAnimation(gd, oldTime, newTime, {}, {}, true, true);
    if (oldView != newView) co_await panel->LevelUpAnimation(gd, oldView, newView, {}, {}, false, true);
  }
}

bool Play(const ItemInstance& card, double oldTime, double oldView, bool isGame) {
  auto* panel = Panel::FindPanel<GeneratorsPanel>();
  if (!panel) return false;
  auto rooms = Rooms(*panel, card.Definition, isGame);
  // False tells the caller that no celebration was started.
  if (rooms.empty()) return false;
  Engine::Routines::Start(panel, Celebrate(panel, std::move(rooms), oldTime, card.GetTimeMultiplier(), oldView,
                                           card.GetSoftMultiplier()));
  return true;
}

}  // namespace Scripts::UI::RankUpRooms
