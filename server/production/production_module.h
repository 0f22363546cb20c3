#pragma once
// The production side of the local backend:
//   "IdleEarnings"   {Amount, AwayStart}   debits the welcome-back price of the latest
//                    absence the server saw (server/core/player_contacts.h), in the spend
//                    currency of its settings; one payment per absence
//   "OfferwallClaim" {NewCredits}          grants min(NewCredits, credited - claimed) hard
//                    currency and records the claimed total
//   "RankUpManager"   {ManagerId, FromRank}             the server's own rank-up of an owned
//                     item; one per rank left
//   "PurchaseManager" {ManagerId, Count, CardsBefore}   buys missing cards, priced by the
//                     item's own rarity; one per stack the device bought from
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
