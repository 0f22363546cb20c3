#pragma once
// Where the missions meet the rest of the world: the game events that move
// event kinds, the world's state that frame kinds read, the idle estimate an
// EarnSoftCurrency goal's target comes from, and item names for objectives.
// Each source is settable so the services that own the data fill it in;
// until they do, it answers "nothing known".
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/sprite.h"
#include "meta/mission_progress.h"

namespace Scripts {

class Missions;

struct MissionHookupsCalls {
  // Copies the active generators and owned items into `state` (cleared first).
  std::function<void(MissionWorldState& state)> FillWorldState;
  // The world currency the generators would earn in `seconds` with the booster
  // off (by default the idle-earnings estimate).
  std::function<double(double seconds, bool forceAutomated)> SimulateTimeAway;
  // (icon, display name) of an item, when the item rules know it (by
  // default the loaded world's vidlings, game cards and gear).
  std::function<std::optional<std::pair<Engine::SpritePtr, std::string>>(const std::string& itemId)> ItemObjective;
  // Event sources beyond the ledger and the inventory (generator payouts,
  // rank-ups, house taps) subscribe here; each returns its unsubscribe.
  std::vector<std::function<std::function<void()>(Missions&)>> ExtraEventSources;

  // The defaults above.
  MissionHookupsCalls();
};

struct MissionHookups {
  static MissionHookupsCalls& Calls();

  // Subscribes the progress listeners; the returned actions remove them.
  static std::vector<std::function<void()>> Subscribe(Missions& missions);
  // Refreshes the missions' copy of the world's state.
  static void Refresh(Missions& missions);
};

}  // namespace Scripts
