#pragma once
// The free crate on the server: a world's free-crate currency buys only that
// world's crate at the server's prestige count, and a spent unit comes back
// lazily by the server clock (at most one held), one FreeCrateTime after it
// was spent. free_crate_spent holds when each currency was last spent.
#include <optional>
#include <string>

#include "backend/config/config_tables.h"
#include "server/server_module.h"

namespace Server::FreeCrate {

inline constexpr const char* CreateTableSql =
    "CREATE TABLE free_crate_spent ("
    "  player_id TEXT NOT NULL, currency TEXT NOT NULL, spent_ms INTEGER NOT NULL,"
    "  PRIMARY KEY (player_id, currency));";

// Whether `currency` is a world's free-crate currency.
bool IsFreeCrateCurrency(const Scripts::Configs::ConfigTables& tables, const std::string& currency);

// Why `itemId` may not be bought for `currency` in `worldId`, or none.
std::optional<std::string> Refusal(RequestContext& ctx, const Scripts::Configs::ConfigTables& tables,
                                   const std::string& worldId, const std::string& currency, const std::string& itemId);

// Gives back the units whose period has passed since they were spent (the
// balance of a free-crate currency never goes above 1 this way). False when
// the records cannot be written.
bool Recharge(RequestContext& ctx, const Scripts::Configs::ConfigTables& tables);

// Records that a unit of `currency` was spent now.
bool RecordSpent(RequestContext& ctx, const std::string& currency);

}  // namespace Server::FreeCrate
