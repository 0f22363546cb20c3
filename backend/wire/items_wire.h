#pragma once
// Request and reply records of the item functions, shared by the game and the
// local backend: the catalog, the inventory fetch, the queued purchase and
// consume requests and the opening of a server-owned bundle.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backend/call_layer/default_parameters.h"
#include "backend/call_layer/grant_items_response.h"
#include "engine/fields/fields.h"

namespace Backend {

// What a bundle the backend expands itself would hold. The game opens only
// its own bundles; a catalog item with any of these is not granted.
struct CatalogItemBundleInfo {
  std::vector<std::string> BundledItems;
  std::vector<std::string> BundledResultTables;
  std::map<std::string, uint32_t> BundledVirtualCurrencies;

  VH_FIELDS(CatalogItemBundleInfo, BundledItems, BundledResultTables, BundledVirtualCurrencies)
};

struct CatalogItemConsumableInfo {
  std::optional<uint32_t> UsageCount;
  std::optional<uint32_t> UsagePeriod;

  VH_FIELDS(CatalogItemConsumableInfo, UsageCount, UsagePeriod)
};

// One item of the backend's catalog.
struct CatalogItem {
  std::string ItemId;
  std::string ItemClass;  // "Manager", "Business", "Gear", "Bundle", "PlayfabBundle", "timewarp"
  std::string CatalogVersion;
  std::string DisplayName;
  std::string Description;
  std::map<std::string, uint32_t> VirtualCurrencyPrices;  // "FC" marks a free crate
  std::map<std::string, uint32_t> RealCurrencyPrices;
  std::vector<std::string> Tags;
  std::optional<std::string> CustomData;  // JSON text, e.g. a time warp's {"TimewarpTime": 3600}
  std::optional<CatalogItemConsumableInfo> Consumable;
  std::optional<CatalogItemBundleInfo> Bundle;
  bool IsStackable = false;
  std::optional<std::string> ItemImageUrl;  // a bundle's crate id

  VH_FIELDS(CatalogItem, ItemId, ItemClass, CatalogVersion, DisplayName, Description, VirtualCurrencyPrices,
            RealCurrencyPrices, Tags, CustomData, Consumable, Bundle, IsStackable, ItemImageUrl)
};

// "GetCatalog": the catalog of the requested catalog version.
struct CatalogRequest : DefaultParameters {
  VH_FIELDS_EXTENDS(CatalogRequest, DefaultParameters)
};

struct CatalogResponse {
  std::vector<CatalogItem> Items;

  VH_FIELDS(CatalogResponse, Items)
};

// "FetchInventory": every instance the player owns and the server-held
// balances (never a world's soft currency: the device keeps that one).
struct FetchInventoryRequest : DefaultParameters {
  VH_FIELDS_EXTENDS(FetchInventoryRequest, DefaultParameters)
};

struct FetchInventoryResult {
  std::vector<ItemInstance> Inventory;
  std::map<std::string, int32_t> Currencies;

  VH_FIELDS(FetchInventoryResult, Inventory, Currencies)
};

// "ProcessItems": opens one server-owned bundle instance. The server
// recomputes the seed from its own record and refuses a different one.
struct AzureProcessItemsRequest : DefaultParameters {
  std::vector<std::string> ItemInstanceIds;
  uint32_t Seed = 0;

  VH_FIELDS_EXTENDS(AzureProcessItemsRequest, DefaultParameters, ItemInstanceIds, Seed)
};

// "/Client/PurchaseItem" and "/Client/ConsumeItem" (client requests, not functions).
struct PurchaseItemWireRequest {
  std::string ItemId;
  std::string VirtualCurrency;
  int32_t Price = 0;
  std::string StoreId;
  std::string CatalogVersion;
  // The world Id the shop is open in (its configuration id is read too); a
  // store entry limited to a world, or sold once per world, is checked
  // against it. Empty: the main world.
  std::string WorldId;

  VH_FIELDS(PurchaseItemWireRequest, ItemId, VirtualCurrency, Price, StoreId, CatalogVersion, WorldId)
};

struct PurchaseItemWireResult {
  std::vector<ItemInstance> Items;

  VH_FIELDS(PurchaseItemWireResult, Items)
};

struct ConsumeItemWireRequest {
  std::string ItemInstanceId;
  int32_t ConsumeCount = 1;

  VH_FIELDS(ConsumeItemWireRequest, ItemInstanceId, ConsumeCount)
};

struct ConsumeItemWireResult {
  std::string ItemInstanceId;
  int32_t RemainingUses = 0;

  VH_FIELDS(ConsumeItemWireResult, ItemInstanceId, RemainingUses)
};

// Item classes the game and the server both branch on.
namespace ItemClasses {
inline constexpr const char* Bundle = "Bundle";
inline constexpr const char* BackendBundle = "PlayfabBundle";
inline constexpr const char* Timewarp = "timewarp";
inline constexpr const char* Manager = "Manager";
inline constexpr const char* Business = "Business";
inline constexpr const char* Gear = "Gear";
inline bool IsCard(const std::string& itemClass) {
  return itemClass == Manager || itemClass == Business || itemClass == Gear;
}
}  // namespace ItemClasses

}  // namespace Backend
