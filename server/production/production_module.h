#pragma once
// The production side of the local backend:
//   "IdleEarnings"   {Amount, AwayStart}   debits the welcome-back price in the
//                    spend currency of the server's settings; one payment per away period
//   "OfferwallClaim" {NewCredits}          grants min(NewCredits, credited - claimed) hard
//                    currency and records the claimed total
//   "RankUpManager"   {ManagerId}          the server's own rank-up of an owned item
//   "PurchaseManager" {ManagerId, Count}   buys missing cards, priced by the item's own rarity
#include <cstdint>
#include <string>

#include "server/server_module.h"

namespace Server {

class ProductionModule final : public ServerModule {
 public:
  std::string_view Name() const override { return "production"; }
  std::vector<Migration> Migrations() const override;
  void Register(ModuleRegistry& registry) override;

  static constexpr const char* OfferwallCurrency = "HA";

  // The ad network's credited lifetime total for a player (it never goes
  // down). The network reports it server to server; tests and developer
  // tools set it here. False when the write failed.
  static bool CreditOfferwall(Engine::Sql::Database& db, const std::string& playerId, int64_t totalCredited);
};

}  // namespace Server
