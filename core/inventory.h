#pragma once
// Inventory: what the player owns, loaded from the backend through
// "FetchInventory" whenever a different world loads. The reply's balances
// overwrite the ledger's server-held currencies; the raw instances are kept.
// Turning instances into owned cards, local additions and pending bundles
// come with the items work.
#include <map>
#include <string>
#include <vector>

#include "backend/call_layer/default_parameters.h"
#include "backend/call_layer/grant_items_response.h"
#include "toolkit/event.h"
#include "toolkit/singleton.h"

namespace Scripts {

struct FetchInventoryRequest : Backend::DefaultParameters {
  VH_FIELDS_EXTENDS(FetchInventoryRequest, Backend::DefaultParameters)
};

struct FetchInventoryResult {
  std::vector<Backend::ItemInstance> Inventory;
  std::map<std::string, int> Currencies;
  VH_FIELDS(FetchInventoryResult, Inventory, Currencies)
};

class Inventory : public Orrindale::Singleton<Inventory> {
 public:
  static constexpr const char* FunctionName = "FetchInventory";

  bool InventoryReady = false;
  std::vector<Backend::ItemInstance> PlayerInventory;
  Orrindale::Event<> InventoryUpdated;
  Orrindale::Event<std::string, int> ItemAddedToInventory;

  void Initialize() {}
  void FetchInventory();
  void OnFetchResult(const FetchInventoryResult& result);
};

}  // namespace Scripts
