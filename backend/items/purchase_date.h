#pragma once
// The purchase date of an owned item instance: ISO 8601 text in UTC, as the
// backend sends it, read exactly into 100-ns ticks since 0001-01-01 (the seed
// of a server-owned bundle depends on every tick).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "backend/call_layer/grant_items_response.h"

namespace Scripts::Orrindale::BackendExtensions {

// Reads "yyyy-MM-ddTHH:mm:ss[.fffffff](Z|+hh:mm|-hh:mm)" (a space may stand for
// the "T"; up to seven fraction digits; without a zone the text is UTC).
// None for any other text or a moment outside years 1 to 9999.
std::optional<int64_t> ParsePurchaseDateTicks(std::string_view text);

// "yyyy-MM-ddTHH:mm:ss.fffffffZ": the form the local backend stores, read back
// to the same ticks.
std::string FormatPurchaseDate(int64_t ticks);

// The seed of a server-owned bundle instance for the signed-in player. An
// instance whose date does not parse seeds as one without a date (and logs).
uint32_t GetStableHashcode(const Backend::ItemInstance& instance, std::string_view backendId);

}  // namespace Scripts::Orrindale::BackendExtensions
