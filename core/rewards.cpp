/*
 * Classifies an id as a single item, a currency, a bundle or nothing, and passes parts of a
 * product to registered handlers. GetRewards answers from the cache and calls GetItemRewards on a
 * miss. Only results built from a catalog item are stored, so a failed lookup is tried again on
 * the next call. The handler registry is separate and shares no state with the classification.
 */
#include "core/rewards.h"

#include <fmt/format.h>

#include "backend/config/config.h"
#include "core/catalog.h"
#include "engine/core/log.h"

std::map<std::string, std::shared_ptr<const Reward>>& Rewards::RewardDictionary() {
  static std::map<std::string, std::shared_ptr<const Reward>> cache;
  return cache;
}

std::shared_ptr<const Reward> Rewards::GetRewards(const std::string& id, bool unsafe) {
  auto& cache = RewardDictionary();
  if (auto it = cache.find(id); it != cache.end()) return it->second;
  const Scripts::Catalog* catalog = Scripts::Catalog::Instance();
  // `unsafe` only skips the catalog check here. GetItemRewards still needs the item in
  // CatalogItems, so an id missing there comes back as an uncached, empty INVALID reward.
  if ((catalog && catalog->Has(id)) || unsafe) {
    std::shared_ptr<Reward> r = GetItemRewards(id, unsafe);
    if (!r) return std::make_shared<Reward>();
    r->ItemId = id;
    cache[id] = r;
    return r;
  }
  Engine::Log::Error("Tried to get reward for something that is not a drop table nor an item. Id: " + id);
  return std::make_shared<Reward>();
}

std::shared_ptr<Reward> Rewards::GetItemRewards(const std::string& itemId, bool /*unsafe*/) {
  const Scripts::Catalog* catalog = Scripts::Catalog::Instance();
  const Backend::CatalogItem* item = nullptr;
  if (catalog) {
    auto it = catalog->CatalogItems.find(itemId);
    if (it != catalog->CatalogItems.end()) item = &it->second;
  }
  if (!item) {
    Engine::Log::Error("Item with id: " + itemId + " could not be found for rewards");
    return nullptr;
  }
  auto reward = std::make_shared<Reward>();
  // Data starts out holding an empty value, not nothing, so without this reset the test for
  // missing bundle data below would never be true.
  reward->Data.reset();
  if (const Scripts::Configs::Config* config = Scripts::Configs::Config::Instance()) {
    if (const auto* bundles = config->BundleData()) {
      auto it = bundles->find(itemId);
      if (it != bundles->end()) reward->Data = it->second;  // a copy: the cache outlives a reload's tables
    }
  }
  if (!reward->Data) {
    reward->Type = item->ItemId == "nothing" ? RewardType::Nothing : RewardType::SingleItem;
    return reward;
  }
  // An item that has bundle data but another class keeps the type INVALID, and GetRewards caches
  // that answer too.
  if (item->ItemClass != Backend::ItemClasses::Bundle) return reward;  // INVALID
  const auto& lines = reward->Data->Rewards;
  // The order of the tests decides. One line without "Cards" is VC; one line with it, or exactly
  // one hardcoded drop, is SingleItem; the rest is Bundle. Two lines with one hardcoded drop thus
  // give SingleItem, two lines with none give Bundle.
  if (lines.size() == 1 && lines[0].Drop.find("Cards") == std::string::npos)
    reward->Type = RewardType::VC;
  else if (lines.size() == 1 || reward->Data->HardcodedDrops.size() == 1)
    reward->Type = RewardType::SingleItem;
  else
    reward->Type = RewardType::Bundle;
  return reward;
}

Reward::OneItem Reward::IsOneItem() const {
  if (!Data || !Data->ChanceDrops.empty() || Data->HardcodedDrops.size() != 1) return {};
  const auto& drop = Data->HardcodedDrops[0];
  // A range such as 1 to 3 has no fixed count to report, so it does not count as one item.
  if (drop.Min != drop.Max) return {};
  const Scripts::Catalog* catalog = Scripts::Catalog::Instance();
  const Backend::CatalogItem* item = catalog ? catalog->Find(drop.Drop) : nullptr;
  if (!item) return {};
  return {true, item, drop.Min};
}

namespace Scripts {

RewardHandlers& RewardHandlers::Instance() {
  static RewardHandlers handlers;
  return handlers;
}

void RewardHandlers::RegisterHandler(HandlerType type, std::shared_ptr<IRewardHandler> handler) {
  if (Handlers.count(type)) Engine::Log::Assert("Duplicate purchase handler callback registered");
  Handlers[type] = std::move(handler);
}

// True only when a handler exists for the type and accepts the part; a null handler counts as
// missing.
bool RewardHandlers::HandleReward(HandlerType type, const std::string& productId, const std::string& data) {
  const int typeValue = static_cast<int>(type);
  auto it = Handlers.find(type);
  if (it == Handlers.end() || !it->second) {
    Engine::Log::Error(fmt::format(
        "Failed to award to player, unhandled product handler type: [Product: {0}] [Part: {1}-{2}]", productId,
        typeValue, data));
    return false;
  }
  // The handler takes the data first and the product id second, the reverse of this method. Both
  // are strings, so the compiler would not notice a swap.
  if (it->second->HandlePurchase(data, productId)) {
    Engine::Log::Info(fmt::format("Rewarded with handler {0}, {1}", typeValue, data));
    return true;
  }
  Engine::Log::Error(
      fmt::format("Failed to award to player: [Product: {0}] [Part: {1}-{2}]", productId, typeValue, data));
  return false;
}

}  // namespace Scripts
