#include "core/prestige_grant.h"

#include "core/economy.h"
#include "core/inventory.h"
#include "engine/core/log.h"
#include "toolkit/action_extensions.h"

namespace Scripts::RunGrants {

std::map<std::string, int> GrantedCards(const Backend::GrantItemsResponse& reply) {
  std::map<std::string, int> cards;
  for (const auto& item : reply.ItemGrantResults) cards[item.ItemId] += item.UsesIncrementedBy.value_or(1);
  return cards;
}

void ApplyServerGrant(const Backend::GrantItemsResponse& reply, const std::string& source) {
  if (Economy* economy = Economy::Instance())
    for (const auto& [currency, amount] : reply.Currencies) economy->Deposit(currency, amount, source);
  Inventory* inventory = Inventory::Instance();
  if (!inventory) {
    if (!reply.ItemGrantResults.empty()) Engine::Log::Error("No inventory to put the granted items in");
    return;
  }
  for (const auto& item : reply.ItemGrantResults) {
    inventory->PlayerInventory.push_back(item);
    inventory->ItemAddedToInventory.Invoke(item.ItemId, item.UsesIncrementedBy.value_or(1));
  }
  if (!reply.ItemGrantResults.empty()) inventory->InventoryUpdated.Invoke();
}

}  // namespace Scripts::RunGrants
