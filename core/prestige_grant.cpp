#include "core/prestige_grant.h"

#include "core/economy.h"
#include "core/gacha.h"
#include "core/inventory.h"
#include "engine/core/log.h"
#include "toolkit/action_extensions.h"

namespace Scripts::RunGrants {

std::map<std::string, int> GrantedCards(const Backend::GrantItemsResponse& reply) {
  std::map<std::string, int> cards;
  for (const auto& item : reply.ItemGrantResults) cards[item.ItemId] += item.UsesIncrementedBy.value_or(1);
  return cards;
}

void RevealServerGrant(const Backend::GrantItemsResponse& reply, const std::vector<std::string>& newItems) {
  Gacha* gacha = Gacha::Instance();
  // Only a grant whose caller started a crate is revealed; the crate waits for it.
  if (!gacha || !gacha->AnimationInProgress) return;
  if (reply.ItemGrantResults.empty() && reply.Currencies.empty()) {
    gacha->CancelRewardAnimation();  // nothing came: the crate closes unopened
    return;
  }
  RevealedRewards rewards;
  for (const auto& [id, count] : GrantedCards(reply)) rewards.Items.emplace_back(id, count);
  for (const auto& [code, amount] : reply.Currencies) rewards.Currencies.emplace_back(code, amount);
  rewards.NewItems = newItems;
  RewardPresentation::Current().DisplayRewards(rewards);
}

void ApplyServerGrant(const Backend::GrantItemsResponse& granted, const std::string& source, bool showOnly) {
  // A "SOFT" line is seconds of production: the world's views, as in every grant.
  Backend::GrantItemsResponse reply = granted;
  Gacha::CurrencyList currencies(granted.Currencies.begin(), granted.Currencies.end());
  Gacha::ConvertSoftSeconds(currencies);
  reply.Currencies.clear();
  for (const auto& [code, amount] : currencies) reply.Currencies[code] += amount;
  std::vector<std::string> newItems;
  if (showOnly) {
    // The device holds it already (fetched at this start): shown, never added again.
    RevealServerGrant(reply, newItems);
    return;
  }
  if (Economy* economy = Economy::Instance())
    for (const auto& [currency, amount] : reply.Currencies) economy->Deposit(currency, amount, source);
  Inventory* inventory = Inventory::Instance();
  if (!inventory) {
    if (!reply.ItemGrantResults.empty()) Engine::Log::Error("No inventory to put the granted items in");
    RevealServerGrant(reply, newItems);
    return;
  }
  // The cards join the owned lists now (as a local grant's do), so the
  // screens and the reveal see them before the next inventory fetch.
  std::vector<std::pair<std::string, int32_t>> cards;
  for (const auto& [id, count] : GrantedCards(reply)) cards.emplace_back(id, count);
  if (!cards.empty()) newItems = inventory->AddLocalItems(cards, false);
  for (const auto& item : reply.ItemGrantResults) {
    inventory->PlayerInventory.push_back(item);
    inventory->ItemAddedToInventory.Invoke(item.ItemId, item.UsesIncrementedBy.value_or(1));
  }
  if (!reply.ItemGrantResults.empty()) inventory->InventoryUpdated.Invoke();
  RevealServerGrant(reply, newItems);
}

}  // namespace Scripts::RunGrants
