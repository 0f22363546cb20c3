/*
 * Decides how far a mission has come, without keeping any state of its own. Event kinds are only
 * sorted and matched here: a report counts when Matches accepts it. Frame kinds are computed
 * afresh by FrameProgress from the world state handed in, and an empty result tells the caller to
 * leave the stored progress alone.
 */
#include "meta/mission_progress.h"

#include <algorithm>
#include <charconv>

namespace Scripts::MissionProgress {
namespace {

std::optional<int> ParseInt(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text has to be a number: "12" gives 12, but "12a" stops before the end and is
  // refused.
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

// Null means either a target that is not a number or a slot that is not in the state;
// FrameProgress counts both as 0.
const MissionGeneratorState* GeneratorWithSlot(const MissionWorldState& state, const std::string& target) {
  const auto slot = ParseInt(target);
  if (!slot) return nullptr;
  for (const auto& g : state.Generators)
    if (g.Slot == *slot) return &g;
  return nullptr;
}

// Goals count one above the stored rank: rank 0 gives 1, rank 2 gives 3.
std::optional<double> RankOf(const std::vector<std::pair<std::string, int>>& owned, const std::string& id) {
  for (const auto& [itemId, rank] : owned)
    if (itemId == id) return static_cast<double>(rank + 1);
  return std::nullopt;  // not owned: the goal keeps its progress
}

}  // namespace

bool IsEventType(MissionType type) {
  switch (type) {
    case MissionType::EarnViewsFromGenerator:
    case MissionType::EarnCurrency:
    case MissionType::SpendCurrency:
    case MissionType::CollectItem:
    case MissionType::RankUpManager:
    case MissionType::RankUpBusiness:
    case MissionType::RankUpGear:
    case MissionType::InteractWithVidling:
    case MissionType::EarnSoftCurrency:
      return true;
    default:
      return false;
  }
}

bool IsFrameType(MissionType type) {
  switch (type) {
    case MissionType::GeneratorMilestoneReached:
    case MissionType::ReachLevelWithGenerators:
    case MissionType::PurchaseGeneratorLevel:
    case MissionType::UpgradeBusinessToLevel:
    case MissionType::UpgradeManagerToLevel:
    case MissionType::AutomateGenerator:
      return true;
    default:
      return false;
  }
}

bool Matches(const Configs::MissionConfig& row, MissionType type, const std::string& data) {
  // A row without a target accepts any data of its kind.
  return row.MissionType == type && (row.StringData.empty() || row.StringData == data);
}

std::optional<double> FrameProgress(const Configs::MissionConfig& row, double amountRequired,
                                    const MissionWorldState& state) {
  switch (row.MissionType) {
    case MissionType::GeneratorMilestoneReached: {
      // Counts milestones, not generators: level 30 with milestones at 10, 25 and 50 adds 2.
      double reached = 0;
      for (const auto& g : state.Generators)
        for (unsigned int level : g.MilestoneLevels)
          if (g.Level >= level) reached += 1;
      return reached;
    }
    case MissionType::ReachLevelWithGenerators: {
      // A target that is not a level counts no generator.
      const auto level = ParseInt(row.StringData);
      double count = 0;
      // Both levels are compared as signed 64-bit values; in a plain unsigned comparison a
      // negative target would turn into a huge one.
      if (level)
        for (const auto& g : state.Generators)
          if (static_cast<int64_t>(g.Level) >= *level) count += 1;
      return std::min(amountRequired, count);
    }
    case MissionType::PurchaseGeneratorLevel: {
      // Without a target the levels of all generators are added up, as a double so that the sum
      // cannot wrap.
      if (row.StringData.empty()) {
        double sum = 0;
        for (const auto& g : state.Generators) sum += g.Level;
        return sum;
      }
      const auto* g = GeneratorWithSlot(state, row.StringData);
      return g ? static_cast<double>(g->Level) : 0.0;
    }
    case MissionType::UpgradeBusinessToLevel:
      return RankOf(state.OwnedBusinesses, row.StringData);
    case MissionType::UpgradeManagerToLevel:
      return RankOf(state.OwnedManagers, row.StringData);
    case MissionType::AutomateGenerator: {
      if (row.StringData.empty()) {
        double automated = 0;
        for (const auto& g : state.Generators)
          if (g.Automated) automated += 1;
        return automated;
      }
      const auto* g = GeneratorWithSlot(state, row.StringData);
      return g && g->Automated ? 1.0 : 0.0;
    }
    default:
      return std::nullopt;  // event kinds, and gear upgrades, which nothing feeds
  }
}

}  // namespace Scripts::MissionProgress
