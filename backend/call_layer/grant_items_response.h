#pragma once
// What a granting server function answers, and the backend's owned item instance.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/fields/fields.h"

namespace Backend {

// An item instance the player owns, as the backend reports it.
struct ItemInstance {
  std::string ItemId;          // catalog item id
  std::string ItemInstanceId;
  std::string ItemClass;
  std::optional<std::string> PurchaseDate;  // ISO 8601 UTC
  std::optional<int32_t> RemainingUses;
  std::optional<int32_t> UsesIncrementedBy;  // how many this grant added
  std::string CatalogVersion;
  std::string DisplayName;
  std::optional<std::map<std::string, std::string>> CustomData;
  std::optional<std::vector<std::string>> BundleContents;

  VH_FIELDS(ItemInstance, ItemId, ItemInstanceId, ItemClass, PurchaseDate, RemainingUses, UsesIncrementedBy,
            CatalogVersion, DisplayName, CustomData, BundleContents)
};

struct GrantItemsResponse {
  std::vector<ItemInstance> ItemGrantResults;
  std::map<std::string, double> Currencies;

  VH_FIELDS(GrantItemsResponse, ItemGrantResults, Currencies)
};

// "GetServerTime".
struct GetTimeResponse {
  double Time = 0;

  VH_FIELDS(GetTimeResponse, Time)
};

}  // namespace Backend
