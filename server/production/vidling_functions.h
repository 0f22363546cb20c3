#pragma once
// "RankUpManager" and "PurchaseManager": the server's own rank-up and card
// purchase of an owned item, from its stored rank and cards, its own
// configuration and settings. Refusals reload the game.
#include "server/server_module.h"

namespace Server::Vidlings {

void Register(ModuleRegistry& registry);

}  // namespace Server::Vidlings
