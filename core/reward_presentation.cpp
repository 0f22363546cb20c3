/*
 * Keeps the current presentation in a function-local static that starts as the default and is
 * never null, since Install swaps a null argument for a new default.
 */
#include "core/reward_presentation.h"

namespace Scripts {
namespace {

std::unique_ptr<RewardPresentation>& Slot() {
  static std::unique_ptr<RewardPresentation> current = std::make_unique<RewardPresentation>();
  return current;
}

}  // namespace

RewardPresentation& RewardPresentation::Current() { return *Slot(); }

void RewardPresentation::Install(std::unique_ptr<RewardPresentation> presentation) {
  Slot() = presentation ? std::move(presentation) : std::make_unique<RewardPresentation>();
}

}  // namespace Scripts
