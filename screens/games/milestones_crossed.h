#pragma once
// The milestone levels a purchase crossed: every level in (oldLevel, newLevel]
// of the milestone list, in order. Buying several levels in one tap can jump
// over more than one milestone; each counts once.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Scripts::UI {

template <class MilestoneList>
std::vector<uint32_t> MilestonesCrossed(const MilestoneList& milestones, uint32_t oldLevel, uint32_t newLevel) {
  std::vector<uint32_t> crossed;
  if (newLevel <= oldLevel) return crossed;
  for (const auto& m : milestones) {
    const uint32_t level = m.first;
    if (level > oldLevel && level <= newLevel) crossed.push_back(level);
  }
  return crossed;
}

// "x1.5" below 2, else the big-number format with one decimal; a ratio from
// a zero multiplier shows as "x1" rather than an infinite one.
std::string MultiplierText(double oldMultiplier, double newMultiplier);

}  // namespace Scripts::UI
