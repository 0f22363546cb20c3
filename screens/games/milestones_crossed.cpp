#include "screens/games/milestones_crossed.h"

#include <cmath>

#include <fmt/format.h>

#include "toolkit/orr_format.h"

namespace Scripts::UI {

std::string MultiplierText(double oldMultiplier, double newMultiplier) {
  double x = 1;
  if (oldMultiplier > 0 && std::isfinite(oldMultiplier) && std::isfinite(newMultiplier)) x = newMultiplier / oldMultiplier;
  if (!std::isfinite(x) || x <= 0) x = 1;
  if (x < 2) return fmt::format("x{:.15g}", x);
  return "x" + Orrindale::Orr::FormatDouble(x, 4, 1, " ", false);
}

}  // namespace Scripts::UI
