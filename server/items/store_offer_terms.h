#pragma once
// The terms under which a store entry may be bought, checked against the
// server's own records: the entry's world and prestige limits, its fixed end
// by the server clock, and one-time offers already bought in the world
// (one_time_purchases, written in the purchase's transaction; the device's
// receipts are never consulted).
#include <optional>
#include <string>

#include "backend/config/config_tables.h"
#include "server/server_module.h"

namespace Server::StoreOfferTerms {

inline constexpr const char* CreateTableSql =
    "CREATE TABLE one_time_purchases ("
    "  player_id TEXT NOT NULL, world_id TEXT NOT NULL, sale_id TEXT NOT NULL, purchased_ms INTEGER NOT NULL,"
    "  PRIMARY KEY (player_id, world_id, sale_id));";

struct Refusal {
  std::string Error;  // short name: "OfferUnavailable" or "AlreadyPurchased"
  std::string Message;
};

// What a purchase of the entry must record once it is paid for.
struct Accepted {
  std::optional<std::string> OneTimeSaleId;
};

// Whether `itemId` of store `storeId` may be bought now in world `worldId`
// (a world Id of `tables`) at the server's prestige count.
struct Verdict {
  std::optional<Refusal> Refused;
  Accepted Terms;
};
Verdict Check(RequestContext& ctx, const Scripts::Configs::ConfigTables& tables, const std::string& worldId,
              const std::string& storeId, const std::string& itemId);

// Records a one-time purchase; false when the world already holds it (a
// racing copy recorded it first), which must undo the purchase.
bool RecordOneTime(RequestContext& ctx, const std::string& worldId, const std::string& saleId);

}  // namespace Server::StoreOfferTerms
