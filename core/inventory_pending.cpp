// The pending-bundle grant of the inventory: the reward service opens each
// bundle with its own seed and confirms it with "ProcessItems", one at a time.
#include "core/catalog.h"
#include "core/gacha.h"
#include "core/inventory.h"
#include "engine/core/log.h"

namespace Scripts {

void Inventory::GrantPendingBundles() {
  Gacha* gacha = Gacha::Instance();
  if (!gacha) {
    // The bundles stay on the server unopened: nothing is granted here.
    Engine::Log::Error("Unprocessed bundles stay on the server: no reward service to open them");
    return;
  }
  std::vector<Backend::ItemInstance> bundles = std::move(pendingBundles_);
  pendingBundles_.clear();
  const Catalog* catalog = Catalog::Instance();
  const Backend::CatalogItem* first = nullptr;
  if (catalog) {
    auto it = catalog->CatalogItems.find(bundles.front().ItemId);
    if (it != catalog->CatalogItems.end()) first = &it->second;
  }
  gacha->StartRewardAnimation(first);
  gacha->LocalGrantItemInstancesToPlayer(bundles, {}, "inventory-processing", PurchaseDisplayFlags::Bundle(), true,
                                         [] { Engine::Log::Info("Finished processing inventory items"); });
}

}  // namespace Scripts
