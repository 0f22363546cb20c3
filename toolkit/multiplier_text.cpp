#include "toolkit/multiplier_text.h"

#include <cmath>

#include <fmt/format.h>

#include "toolkit/orr_format.h"

namespace Scripts::Orrindale::Orr {

std::string FormatMultiplier(double value) {
  if (!(std::abs(value) < 1000)) return FormatDouble(value, 4, 2, " ", false);
  // Decimals are cut as the big-number format cuts them; the slack keeps a
  // product such as 1.29 stored as 1.2899999999999998 at "1.29".
  const double hundredths = std::floor(value * 100 + 1e-6);
  std::string text = fmt::format("{:.2f}", hundredths / 100);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  if (text == "-0") text = "0";
  return text;
}

}  // namespace Scripts::Orrindale::Orr
