/*
 * Builds and checks the saved colour text; whatever GearColorText writes passes IsGearColorText.
 */
#include "backend/records/gear_slot_data.h"

#include <algorithm>

#include <fmt/format.h>

namespace Scripts {

bool IsGearColorText(const std::string& color) {
  if (color.size() != 7 || color[0] != '#') return false;
  return std::all_of(color.begin() + 1, color.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

std::string GearColorText(int r, int g, int b) {
  // Clamping holds each channel to two digits: (300, -5, 16) gives "#FF0010".
  auto channel = [](int v) { return std::clamp(v, 0, 255); };
  return fmt::format("#{:02X}{:02X}{:02X}", channel(r), channel(g), channel(b));
}

}  // namespace Scripts
