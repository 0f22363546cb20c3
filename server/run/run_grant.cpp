#include "server/run/run_grant.h"

#include "engine/core/log.h"
#include "server/inventory/inventory_module.h"

namespace Server::RunGrant {

bool OpenAndGrant(RequestContext& ctx, const std::string& bundleId, uint32_t /*seed*/, const std::string& source,
                  Backend::GrantItemsResponse& out, std::string& error) {
  out = {};
  if (bundleId.empty()) {
    error = "The reward has no bundle";
    return false;
  }
  if (!InventoryModule::EnsureStartingBalances(ctx)) {
    error = "Could not read the inventory";
    return false;
  }
  // The server has no catalog of bundles to open yet: the reward grants
  // nothing (and the game, opening the same bundle, predicts nothing).
  Engine::Log::Warning("Reward bundle " + bundleId + " (" + source + ") is not opened on this server yet");
  return true;
}

bool DepositCurrency(RequestContext& ctx, const std::string& currency, int64_t amount) {
  if (!InventoryModule::EnsureStartingBalances(ctx)) return false;
  auto deposit = ctx.Db.Prepare(
      "INSERT INTO inventory_currencies (player_id, currency, amount) VALUES (?1, ?2, ?3) "
      "ON CONFLICT(player_id, currency) DO UPDATE SET amount = amount + excluded.amount");
  return deposit.Bind(1, ctx.PlayerId).Bind(2, currency).Bind(3, amount).Run();
}

}  // namespace Server::RunGrant
