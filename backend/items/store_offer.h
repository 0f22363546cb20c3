#pragma once
// The offer data designers put into a store entry's custom data, read the
// same way by the shop and by the server that sells the entry. A member that
// is absent keeps its default; one of the wrong type makes the whole offer
// unreadable (an entry read with defaults could turn a dated sale permanent).
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/fields/fields.h"

namespace Backend {

struct StoreOffer {
  int32_t Value = 0;
  std::string SaleId;  // empty: tracked under the entry's item id
  std::string ItemSize;
  std::string Background;
  std::string SecondaryText;
  bool OneTime = false;        // gone once bought in a world
  std::string World;           // world Id the offer is limited to; empty = every world
  int32_t Prestige = -1;       // prestige count the offer is limited to; -1 = any
  double Expiration = 0;       // end (Unix seconds), or length for a player-time offer; <= 0 never ends
  bool DoesExpirePlayerTime = false;
  bool ShowSaleWidget = false;
  int32_t PercentOff = 0;
  bool ShowSaleWindow = false;

  VH_FIELDS(StoreOffer, Value, SaleId, ItemSize, Background, SecondaryText, OneTime, World, Prestige, Expiration,
            DoesExpirePlayerTime, ShowSaleWidget, PercentOff, ShowSaleWindow)
};

// The offer of an entry's custom data (null or absent: every default). None,
// with the reason in `error`, for custom data that is not an object or has a
// member of the wrong type.
std::optional<StoreOffer> ReadStoreOffer(const nlohmann::json& customData, std::string* error = nullptr);

// The id purchases of the offer are tracked under: its SaleId, else the item id.
// "{event}" stands for the running event's id + "_" + the item id.
std::string SaleIdOf(const StoreOffer& offer, std::string_view itemId, std::string_view runningEventId);

inline constexpr std::string_view kEventSaleId = "{event}";

// Whether a dated offer (a fixed Expiration, not one on the player's clock)
// has ended at `nowSeconds`.
inline bool HasEnded(const StoreOffer& offer, double nowSeconds) {
  return offer.Expiration > 0 && !offer.DoesExpirePlayerTime && offer.Expiration <= nowSeconds;
}

}  // namespace Backend
