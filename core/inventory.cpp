#include "core/inventory.h"

#include "backend/call_layer/backend_wrappers.h"
#include "core/economy.h"
#include "toolkit/action_extensions.h"

namespace Scripts {

void Inventory::FetchInventory() {
  InventoryReady = false;
  Backend::BackendWrappers* wrappers = Backend::BackendWrappers::Instance();
  if (!wrappers) {
    Engine::Log::Error("Cannot fetch the inventory: no server-call layer");
    return;
  }
  Backend::ServerScriptRequest<FetchInventoryRequest> request;
  request.FunctionName = FunctionName;
  wrappers->ExecuteAzureFunction<FetchInventoryResult>(
      std::move(request), [handle = Engine::Handle<Inventory>(this)](const FetchInventoryResult& result) {
        if (Inventory* self = handle.Get()) self->OnFetchResult(result);
      });
}

void Inventory::OnFetchResult(const FetchInventoryResult& result) {
  if (Economy* economy = Economy::Instance()) {
    for (const auto& [currency, amount] : result.Currencies) economy->SetBalance(currency, amount);
    economy->UpdateEconomyStrings();
  }
  PlayerInventory = result.Inventory;
  InventoryReady = true;
  Orrindale::ActionExtensions::SafeFire(InventoryUpdated);
}

}  // namespace Scripts
