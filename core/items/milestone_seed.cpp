/*
 * Joins the five values into one text and hashes it; another order or separator would give seeds
 * that no longer match the other side's.
 */
#include "core/items/milestone_seed.h"

#include <fmt/format.h>

#include "toolkit/string_extensions.h"

namespace Scripts {

uint32_t MilestoneSeed(std::string_view playerId, std::string_view worldId, int32_t prestige, int32_t slot,
                       uint32_t level) {
  const std::string key = fmt::format("{}|{}|{}|{}|{}", playerId, worldId, prestige, slot, level);
  return static_cast<uint32_t>(Orrindale::StringExtensions::GetStableHashCode(key));
}

}  // namespace Scripts
