#pragma once
// Where the run's rewards are opened and granted: through the bundle
// opening the game uses, so the device's prediction and the grant agree.
#include <cstdint>
#include <string>

#include "backend/call_layer/grant_items_response.h"
#include "backend/config/config_tables.h"
#include "server/server_module.h"

namespace Server::RunGrant {

// Opens the catalog bundle `bundleId` with `seed` at `prestige` and grants
// the cards (as item instances) and the server-held currencies inside the
// request's transaction; `out` lists every card and currency the opening
// gave, as the device's opening will. False with `error` set when the grant
// could not be written; the caller then refuses the request.
bool OpenAndGrant(RequestContext& ctx, const Scripts::Configs::ConfigTables& tables, const std::string& mainWorldId,
                  const std::string& bundleId, int32_t prestige, uint32_t seed, Backend::GrantItemsResponse& out,
                  std::string& error);

// Adds `amount` of a currency to the player's balance (inside the transaction).
bool DepositCurrency(RequestContext& ctx, const std::string& currency, int64_t amount);

}  // namespace Server::RunGrant
