/*
 * Turns a store entry's custom data into a StoreOffer and derives its tracking id.
 */
#include "backend/items/store_offer.h"

#include "engine/fields/json_fields.h"

namespace Backend {

std::optional<StoreOffer> ReadStoreOffer(const nlohmann::json& customData, std::string* error) {
  StoreOffer offer;
  if (customData.is_null()) return offer;
  if (!customData.is_object()) {
    if (error) *error = "the custom data is not an object";
    return std::nullopt;
  }
  // Logging is off because the caller gets the reason through `error`, if it passed one.
  Engine::Fields::ReadContext read;
  read.What = "store offer";
  read.LogErrors = false;
  if (!Engine::Fields::FromJson(customData, offer, read) || read.Errors > 0) {
    if (error) *error = "the custom data has a member of the wrong type";
    return std::nullopt;
  }
  return offer;
}

// With running event "e1" and item "pack", "{event}" gives "e1_pack"; another non-empty SaleId is
// returned unchanged.
std::string SaleIdOf(const StoreOffer& offer, std::string_view itemId, std::string_view runningEventId) {
  if (offer.SaleId.empty()) return std::string(itemId);
  if (offer.SaleId == kEventSaleId) return std::string(runningEventId) + "_" + std::string(itemId);
  return offer.SaleId;
}

}  // namespace Backend
