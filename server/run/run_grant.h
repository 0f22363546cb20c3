#pragma once
// Where the run's rewards are opened and granted. Missions and prestige
// call only this, so the bundle opening shared with the game plugs in here.
#include <cstdint>
#include <string>

#include "backend/call_layer/grant_items_response.h"
#include "server/server_module.h"

namespace Server::RunGrant {

// Opens the catalog bundle `bundleId` with `seed` and grants what it gives
// (cards as item instances, currencies) inside the request's transaction,
// writing the granted cards and currencies to `out`. False with `error` set
// when nothing could be granted; the caller then refuses the request.
bool OpenAndGrant(RequestContext& ctx, const std::string& bundleId, uint32_t seed, const std::string& source,
                  Backend::GrantItemsResponse& out, std::string& error);

// Adds `amount` of a currency to the player's balance (inside the transaction).
bool DepositCurrency(RequestContext& ctx, const std::string& currency, int64_t amount);

}  // namespace Server::RunGrant
