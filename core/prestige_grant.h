#pragma once
// Puts on the device what a run's server function granted: the item
// instances into the inventory and the currencies into the ledger, exactly
// as the server wrote them. Used when the device cannot predict the grant
// (a prestige reward, a collection confirmed after a restart).
#include <map>
#include <string>

#include "backend/call_layer/grant_items_response.h"

namespace Scripts::RunGrants {

void ApplyServerGrant(const Backend::GrantItemsResponse& reply, const std::string& source);

// Card counts by item id, as the reply check and the logs write them.
std::map<std::string, int> GrantedCards(const Backend::GrantItemsResponse& reply);

}  // namespace Scripts::RunGrants
