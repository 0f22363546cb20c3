#pragma once
// The item functions of the local backend:
//   "GetCatalog"            -> {Items: [catalog items]} of the server's catalog
//   "/Client/PurchaseItem"  {ItemId, VirtualCurrency, Price, StoreId, WorldId}: priced by
//                           the server's own store or catalog; never real money ("RM" or
//                           an "IAP" item); a store entry's world, prestige, end and
//                           one-time terms checked against the server's records; a
//                           free-crate currency buys only the world's crate at the
//                           server's prestige and comes back by the server clock; debits,
//                           then creates the instance (a bundle with its purchase date, a
//                           card stack, a time warp) -> {Items: [granted instances]}
//   "/Client/ConsumeItem"   {ItemInstanceId, ConsumeCount}: the caller's consumable
//                           instance, never below zero -> {ItemInstanceId, RemainingUses}
//   "ProcessItems"          {ItemInstanceIds: [one id], Seed}: opens one of the caller's
//                           unopened bundles with the shared opening, from the server's
//                           own purchase date, prestige count and owned cards; grants
//                           it once (a repeat returns the stored reply)
// Granting and spending functions refuse with ShouldClientReload, so the game
// reloads rather than waiting behind a pop-up; so does a request made against
// other configuration or catalog versions than the server's.
#include "server/server_module.h"

namespace Server {

class ItemsModule final : public ServerModule {
 public:
  std::string_view Name() const override { return "items"; }
  std::vector<Migration> Migrations() const override;
  void Register(ModuleRegistry& registry) override;
};

}  // namespace Server
