#pragma once
// How each kind of mission moves. Event kinds add what game events report;
// frame kinds are worked out each frame from the world's state, which the
// hookups (meta/mission_hookups.cpp) copy into a MissionWorldState.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backend/config/mission_config.h"
#include "engine/ui/sprite.h"

namespace Scripts {

struct MissionGeneratorState {
  int Slot = 0;             // the slot number goals name as their target
  unsigned int Level = 0;   // 0 = not bought
  bool Automated = false;
  bool Clicked = false;
  std::vector<unsigned int> MilestoneLevels;  // of the slot's prestige definition
  std::string DisplayName;
  Engine::SpritePtr Icon;
};

struct MissionWorldState {
  std::vector<MissionGeneratorState> Generators;  // the active generators, in slot order
  std::vector<std::pair<std::string, int>> OwnedBusinesses;  // (item id, rank), inventory order
  std::vector<std::pair<std::string, int>> OwnedManagers;    // (vidling id, rank), inventory order

  void Clear() {
    Generators.clear();
    OwnedBusinesses.clear();
    OwnedManagers.clear();
  }
};

namespace MissionProgress {

using Configs::MissionType;

// Kinds that move only through reports (and record their completion).
bool IsEventType(MissionType type);
// Kinds worked out from the world's state each frame.
bool IsFrameType(MissionType type);
// A report of (type, data) applies to a mission of this row.
bool Matches(const Configs::MissionConfig& row, MissionType type, const std::string& data);
// The progress a frame kind has now, or nothing to keep the current one.
std::optional<double> FrameProgress(const Configs::MissionConfig& row, double amountRequired,
                                    const MissionWorldState& state);

}  // namespace MissionProgress
}  // namespace Scripts
