#pragma once
// Inventory: which vidlings, businesses and gear the player owns and how many
// cards of each. Loaded from the backend through "FetchInventory" whenever a
// different world loads; between fetches it is the local truth (grants add
// cards through AddLocalItems before the server confirms them).
#include <map>
#include <set>
#include <string>
#include <vector>

#include "backend/wire/items_wire.h"
#include "core/item_instance.h"
#include "engine/core/routine.h"
#include "toolkit/event.h"
#include "toolkit/singleton.h"

namespace Scripts {

using FetchInventoryRequest = Backend::FetchInventoryRequest;
using FetchInventoryResult = Backend::FetchInventoryResult;

class Inventory : public Orrindale::Singleton<Inventory> {
 public:
  static constexpr std::string_view StaticTypeName = "Inventory";
  std::string_view TypeName() const override { return StaticTypeName; }
  static constexpr const char* FunctionName = "FetchInventory";

  bool InventoryReady = false;
  std::vector<ItemInstance> PlayerManagerInventory;
  std::vector<ItemInstance> PlayerBusinessInventory;
  std::vector<ItemInstance> PlayerGearInventory;
  // The raw instances of the latest fetch (bundles and time warps included);
  // time warps granted later are appended.
  std::vector<Backend::ItemInstance> PlayerInventory;
  Orrindale::Event<> InventoryUpdated;
  Orrindale::Event<std::string, int> ItemAddedToInventory;

  void Initialize() {}
  void FetchInventory();
  void OnFetchResult(const FetchInventoryResult& result);

  bool IsOwned(const std::string& id) const;
  // The first match in vidlings, then gear, then businesses; nullptr when not owned.
  ItemInstance* GetItem(const std::string& id);
  // Every owned card id in every world: the "owned" of the bundle opening.
  std::set<std::string> getAllItems() const;
  // Adds cards locally; returns the ids that were not owned before, in the order added.
  std::vector<std::string> AddLocalItems(const std::vector<std::pair<std::string, int32_t>>& itemsToAdd, bool doRefresh);
  std::vector<std::string> AddLocalItems(const std::map<std::string, int32_t>& itemsToAdd, bool doRefresh);
  // A card another world's lists leave out (the loaded world shows only its
  // own cards): still owned, so openings keep counting it.
  void KeepOwnedElsewhere(const std::string& id) { ownedElsewhere_.insert(id); }
  // An owned-item record from a backend instance; none for a bundle's contents.
  static std::optional<ItemInstance> CreateItemInstance(const Backend::ItemInstance& instance);

  // Bundles the server reported as owned but unopened, waiting for start-up to finish.
  const std::vector<Backend::ItemInstance>& PendingBundles() const { return pendingBundles_; }

 private:
  // Where an id's instance lives; nullptr when no table defines it.
  std::vector<ItemInstance>* ListFor(const std::string& id, const Configs::ItemDefinition** definition);
  Engine::Routine ProcessPendingBundles();
  // Hands the pending bundles to the reward service (core/gacha.cpp).
  void GrantPendingBundles();

  std::vector<Backend::ItemInstance> pendingBundles_;
  // Cards the world check kept out of the lists (granted since the last
  // fetch, or another world's cards the loaded world set aside): still owned
  // (the server holds them), so openings count them.
  std::set<std::string> ownedElsewhere_;
  bool pendingRoutineRunning_ = false;
};

}  // namespace Scripts
