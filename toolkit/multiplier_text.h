#pragma once
// How every screen writes a multiplier (a card's view or time bonus, a rank's
// gain, a milestone's boost), so a cut-scene and the details window never
// disagree: below 1000 up to two cut decimals with trailing zeros dropped
// (2.5 -> "2.5", 1.13 -> "1.13", 2 -> "2"), from 1000 on the big-number format
// (1500 -> "1.50 K"). The "x" is the caller's, before or after as its text has it.
#include <string>

namespace Scripts::Orrindale::Orr {

std::string FormatMultiplier(double value);

}  // namespace Scripts::Orrindale::Orr
