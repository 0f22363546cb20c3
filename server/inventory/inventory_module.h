#pragma once
// Currencies, owned item instances and world characters of each player.
//   "FetchInventory"       -> {Inventory: [item instances], Currencies: {code: balance}}
//   "GrantWorldCharacter"  -> {CharacterId}; one character per player and world
//                              (server/inventory/world_characters.h).
// A player's starting balances (the catalog's InitialDeposit of each currency)
// are deposited once, the first time the player's inventory is read.
#include <map>
#include <string>

#include "server/server_module.h"

namespace Server {

class InventoryModule final : public ServerModule {
 public:
  std::string_view Name() const override { return "inventory"; }
  std::vector<Migration> Migrations() const override;
  void Register(ModuleRegistry& registry) override;

  // Starting balances: <config folder>/../catalog/currencies.json, read once.
  static std::map<std::string, int64_t> StartingBalances(const ServerSettings& settings);
  // Deposits the starting balances once per player (inside the request's transaction).
  static bool EnsureStartingBalances(RequestContext& ctx);
};

}  // namespace Server
