/*
 * Rebuilds the player's item lists from a server reply and adds cards to them locally between
 * replies. FetchInventory sends the request, and OnFetchResult sorts the returned instances into
 * the lists through ListFor and CreateItemInstance. Bundles wait in pendingBundles_ until
 * ProcessPendingBundles hands them on after start-up. Ids that AddLocalItems refuses for their
 * world go to ownedElsewhere_, which getAllItems merges back in.
 */
#include "core/inventory.h"

#include "backend/call_layer/backend_wrappers.h"
#include "backend/config/config.h"
#include "core/economy.h"
#include "core/game.h"
#include "core/worlds.h"
#include "engine/core/log.h"
#include "toolkit/action_extensions.h"

namespace Scripts {
namespace {

// On a match, *out points into the vector, so a later push_back or clear on that list can leave it
// dangling. Without a match *out is left untouched.
std::vector<ItemInstance>* FindInstance(std::vector<ItemInstance>& list, const std::string& id, ItemInstance** out) {
  for (auto& instance : list)
    if (instance.ItemId == id) {
      *out = &instance;
      return &list;
    }
  return nullptr;
}

}  // namespace

void Inventory::FetchInventory() {
  // Stays false until OnFetchResult has rebuilt the lists, so it also stays false when there is no
  // call layer to send through.
  InventoryReady = false;
  Backend::BackendWrappers* wrappers = Backend::BackendWrappers::Instance();
  if (!wrappers) {
    Engine::Log::Error("Cannot fetch the inventory: no server-call layer");
    return;
  }
  Backend::ServerScriptRequest<FetchInventoryRequest> request;
  request.FunctionName = FunctionName;
  // The reply comes later, so the lambda holds a handle and drops the result if the inventory no
  // longer exists.
  wrappers->ExecuteAzureFunction<FetchInventoryResult>(
      std::move(request), [handle = Engine::Handle<Inventory>(this)](const FetchInventoryResult& result) {
        if (Inventory* self = handle.Get()) self->OnFetchResult(result);
      });
}

std::optional<ItemInstance> Inventory::CreateItemInstance(const Backend::ItemInstance& instance,
                                                        const Configs::ItemDefinition* definition) {
  if (instance.BundleContents && !instance.BundleContents->empty()) {
    Engine::Log::Error("Tried to create item instance from bundle");
    return std::nullopt;
  }
  ItemInstance item;
  // The definition first: the stored rank is checked against its rank costs.
  if (definition) item.Definition = *definition;
  // Set before the custom data is applied, because the refusal warnings in OverrideWithCustomData
  // name the item by this id.
  item.ItemId = instance.ItemId;
  // An instance without a use count stands for one card.
  const int32_t count = instance.RemainingUses.value_or(1);
  if (instance.CustomData) item.OverrideWithCustomData(*instance.CustomData);
  item.ItemCount = count;
  item.ItemId = instance.ItemId;
  return item;
}

void Inventory::OnFetchResult(const FetchInventoryResult& result) {
  if (Economy* economy = Economy::Instance()) {
    // Empty while no world is active; the loop then holds back only the literal "SOFT".
    const std::string worldSoft = Worlds::Instance() && Worlds::Instance()->ActiveWorldConfig
                                      ? Economy::ActiveWorldCurrency()
                                      : std::string();
    for (const auto& [currency, amount] : result.Currencies) {
      // The device keeps the world's soft currency; a server-held balance
      // must never replace the player's views.
      if (currency == "SOFT" || (!worldSoft.empty() && currency == worldSoft)) {
        Engine::Log::Warning("Ignored the server's balance of " + currency);
        continue;
      }
      economy->SetBalance(currency, amount);
    }
    economy->UpdateEconomyStrings();
  }
  PlayerManagerInventory.clear();
  PlayerBusinessInventory.clear();
  PlayerGearInventory.clear();
  PlayerInventory = result.Inventory;
  // Both are rebuilt from scratch: bundles still unopened come back in this reply, and
  // ownedElsewhere_ only covers grants and set-aside cards since the last fetch.
  pendingBundles_.clear();
  ownedElsewhere_.clear();
  for (const auto& backendInstance : result.Inventory) {
    if (backendInstance.ItemClass == Backend::ItemClasses::Bundle) {
      pendingBundles_.push_back(backendInstance);
      continue;
    }
    // Time warps belong to no card list; they stay reachable through the raw copy in
    // PlayerInventory.
    if (backendInstance.ItemClass == Backend::ItemClasses::Timewarp) continue;
    // Only a count that is present and spent is skipped; an absent one passes and becomes one
    // card.
    if (backendInstance.RemainingUses && *backendInstance.RemainingUses <= 0) {
      Engine::Log::Warning("Skipped item instance " + backendInstance.ItemInstanceId + " of " + backendInstance.ItemId +
                           " with no remaining uses");
      continue;
    }
    const Configs::ItemDefinition* definition = nullptr;
    std::vector<ItemInstance>* list = ListFor(backendInstance.ItemId, &definition);
    if (!list) continue;  // no table defines it: dropped without a message
    std::optional<ItemInstance> item = CreateItemInstance(backendInstance, definition);
    if (!item) {
      Engine::Log::Error("Null item instance, " + backendInstance.ItemId);
      continue;
    }
    item->Definition = *definition;
    item->ItemId = definition->Id;
    ItemInstance* existing = nullptr;
    if (FindInstance(*list, item->ItemId, &existing)) {
      // Two stacks of one card would be counted twice by production: merge them.
      Engine::Log::Warning("Merged a second item instance of " + item->ItemId);
      // Stacks of 3 cards at rank 1 and 2 cards at rank 4 become 5 cards at rank 4.
      existing->ItemCount += item->ItemCount;
      existing->Rank = std::max(existing->Rank, item->Rank);
      continue;
    }
    list->push_back(std::move(*item));
  }
  // One routine at a time: a fetch that lands while it waits just replaces pendingBundles_, which
  // the routine reads only after its waits.
  if (!pendingBundles_.empty() && !pendingRoutineRunning_) {
    pendingRoutineRunning_ = true;
    StartRoutine(ProcessPendingBundles());
  }
  // Set before the event fires, so listeners that check the flag see the finished lists.
  InventoryReady = true;
  Orrindale::ActionExtensions::SafeFire(InventoryUpdated);
}

// Looks in managers, then businesses, then gear, and the first table holding the id decides.
// *definition points at the configuration's own row and is written only on a match, so callers
// copy the row into the item.
std::vector<ItemInstance>* Inventory::ListFor(const std::string& id, const Configs::ItemDefinition** definition) {
  const Configs::Config* config = Configs::Config::Instance();
  if (!config) return nullptr;
  if (auto it = config->Managers.find(id); it != config->Managers.end()) {
    *definition = &it->second;
    return &PlayerManagerInventory;
  }
  if (auto it = config->Businesses.find(id); it != config->Businesses.end()) {
    *definition = &it->second;
    return &PlayerBusinessInventory;
  }
  if (auto it = config->Gear.find(id); it != config->Gear.end()) {
    *definition = &it->second;
    return &PlayerGearInventory;
  }
  return nullptr;
}

// The cast is sound because GetItem only searches; it changes nothing in the lists.
bool Inventory::IsOwned(const std::string& id) const { return const_cast<Inventory*>(this)->GetItem(id) != nullptr; }

ItemInstance* Inventory::GetItem(const std::string& id) {
  ItemInstance* found = nullptr;
  if (FindInstance(PlayerManagerInventory, id, &found) || FindInstance(PlayerGearInventory, id, &found) ||
      FindInstance(PlayerBusinessInventory, id, &found))
    return found;
  return nullptr;
}

std::set<std::string> Inventory::getAllItems() const {
  std::set<std::string> ids = ownedElsewhere_;
  for (const auto* list : {&PlayerManagerInventory, &PlayerBusinessInventory, &PlayerGearInventory})
    for (const auto& item : *list) ids.insert(item.ItemId);
  return ids;
}

// A map iterates by key, so this overload adds, and reports new ids, in sorted id order.
std::vector<std::string> Inventory::AddLocalItems(const std::map<std::string, int32_t>& itemsToAdd, bool doRefresh) {
  return AddLocalItems(std::vector<std::pair<std::string, int32_t>>(itemsToAdd.begin(), itemsToAdd.end()), doRefresh);
}

std::vector<std::string> Inventory::AddLocalItems(const std::vector<std::pair<std::string, int32_t>>& itemsToAdd,
                                                  bool doRefresh) {
  std::vector<std::string> added;
  const Configs::Config* config = Configs::Config::Instance();
  const std::string activeWorld = ItemInstance::ActiveConfigWorldId();
  for (const auto& [id, count] : itemsToAdd) {
    struct Table {
      const std::map<std::string, Configs::ItemDefinition>* Rows;
      std::vector<ItemInstance>* List;
      // Managers and businesses must belong to the active world; gear is accepted in any world.
      bool WorldCheck;
    };
    const Table tables[] = {{config ? &config->Managers : nullptr, &PlayerManagerInventory, true},
                            {config ? &config->Businesses : nullptr, &PlayerBusinessInventory, true},
                            {config ? &config->Gear : nullptr, &PlayerGearInventory, false}};
    bool handled = false;
    for (const Table& table : tables) {
      // Without a configuration every Rows is null, so each id ends in the "Could not find
      // definition" error.
      if (!table.Rows) continue;
      auto row = table.Rows->find(id);
      if (row == table.Rows->end()) continue;
      handled = true;
      if (table.WorldCheck && row->second.World != activeWorld) {
        Engine::Log::Error("Config does not match world for item " + id + "!");
        // The card still counts as owned for getAllItems, but its count is not kept and the id is
        // not reported as added.
        ownedElsewhere_.insert(id);
        break;
      }
      ItemInstance* existing = nullptr;
      if (FindInstance(*table.List, id, &existing)) {
        // Summed in 64 bits and clamped: 2147483647 cards plus 1 stay at 2147483647 instead of
        // overflowing. The rank is left alone.
        const int64_t sum = static_cast<int64_t>(existing->ItemCount) + count;
        existing->ItemCount = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
      } else {
        ItemInstance item;
        item.Definition = row->second;
        item.ItemId = row->second.Id;
        item.Rank = 0;
        item.ItemCount = count;
        table.List->push_back(std::move(item));
        // An id listed twice is reported once, since its second entry finds the instance just
        // pushed.
        added.push_back(id);
      }
      break;
    }
    if (!handled) Engine::Log::Error("Could not find definition for item " + id);
  }
  if (doRefresh) Orrindale::ActionExtensions::SafeFire(InventoryUpdated);
  return added;
}

Engine::Routine Inventory::ProcessPendingBundles() {
  // A missing Game counts as not finished, so the wait goes on; a missing Worlds below counts as
  // not loading.
  co_await Engine::Wait::Until([] {
    const Game* game = Game::Instance();
    return game && game->FinishedEverything;
  });
  co_await Engine::Wait::While([] {
    const Worlds* worlds = Worlds::Instance();
    return worlds && worlds->WorldLoading;
  });
  // Cleared before the grant, so a fetch arriving from here on can start a new routine for its own
  // bundles.
  pendingRoutineRunning_ = false;
  // A later fetch may have emptied the list during the waits, and GrantPendingBundles reads the
  // front element unchecked.
  if (pendingBundles_.empty()) co_return;
  Engine::Log::Info("Had unprocessed bundles, processing now");
  GrantPendingBundles();
}

}  // namespace Scripts
