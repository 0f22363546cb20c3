#include "server/run/run_grant.h"

#include <fmt/format.h>

#include "core/items/gacha_opening.h"
#include "engine/core/log.h"
#include "engine/fields/json_fields.h"
#include "server/inventory/inventory_module.h"
#include "server/items/item_grants.h"
#include "server/items/server_catalog.h"
#include "server/items/server_tables.h"

namespace Server::RunGrant {

bool OpenAndGrant(RequestContext& ctx, const Scripts::Configs::ConfigTables& tables, const std::string& mainWorldId,
                  const std::string& bundleId, int32_t prestige, uint32_t seed, Backend::GrantItemsResponse& out,
                  std::string& error) {
  out = {};
  if (!InventoryModule::EnsureStartingBalances(ctx)) {
    error = "Could not read the inventory";
    return false;
  }
  if (bundleId.empty()) return true;  // a row without a reward grants nothing
  const auto result = Scripts::GachaOpening::LocalGrantBundleItemToPlayer(
      tables, mainWorldId, bundleId, prestige, ItemGrants::OwnedCardIds(ctx, tables), seed);
  const auto catalog = ServerCatalog::For(ctx.Settings);
  for (const auto& [id, count] : result.Items) {
    const Backend::CatalogItem* item = catalog->Find(id);
    if (!item || count <= 0) {
      Engine::Log::Error(fmt::format("Bundle {} drew {} x{}, which the catalog has no card for: not granted", bundleId,
                                     id, count));
      continue;
    }
    auto granted = ItemGrants::AddCards(ctx, *item, count);
    if (!granted) {
      error = "Could not grant the cards";
      return false;
    }
    Backend::ItemInstance instance;
    Engine::Fields::ReadContext read;
    read.What = "granted card";
    Engine::Fields::FromJson(*granted, instance, read);
    out.ItemGrantResults.push_back(std::move(instance));
  }
  for (const auto& [code, amount] : result.Currencies) {
    out.Currencies[code] += amount;
    // Views and seconds of production belong to the device: reported, not stored.
    if (IsDeviceHeldCurrency(&tables, code)) continue;
    if (!ItemGrants::AddCurrency(ctx, code, amount)) {
      error = "Could not grant the currencies";
      return false;
    }
  }
  return true;
}

bool DepositCurrency(RequestContext& ctx, const std::string& currency, int64_t amount) {
  if (!InventoryModule::EnsureStartingBalances(ctx)) return false;
  return ItemGrants::AddCurrency(ctx, currency, amount);
}

}  // namespace Server::RunGrant
