/*
 * Turns an old and a new multiplier into the growth factor shown to the player, using 1 when no
 * valid ratio exists.
 */
#include "screens/games/milestones_crossed.h"

#include <cmath>

#include "toolkit/multiplier_text.h"

namespace Scripts::UI {

std::string MultiplierText(double oldMultiplier, double newMultiplier) {
  double x = 1;
  if (oldMultiplier > 0 && std::isfinite(oldMultiplier) && std::isfinite(newMultiplier)) x = newMultiplier / oldMultiplier;
  if (!std::isfinite(x) || x <= 0) x = 1;
  return "x" + Orrindale::Orr::FormatMultiplier(x);
}

}  // namespace Scripts::UI
