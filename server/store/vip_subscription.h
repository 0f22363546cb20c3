#pragma once
// The VIP subscription the server holds: the end of the period the last
// redeemed subscription receipt paid for. The player's read-only data
// "HasVIPSubscription" is derived from it whenever it is read (true while the
// period runs, false after), so it turns off by itself when the period ends.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/core/player_store.h"
#include "server/server_module.h"

namespace Server::VipSubscription {

inline constexpr const char* ReadOnlyDataKey = "HasVIPSubscription";

inline constexpr const char* CreateTableSql =
    "CREATE TABLE vip_subscriptions (player_id TEXT PRIMARY KEY, ends_ms INTEGER NOT NULL);";

// Moves the player's end to `endsMs` when that is later than the one held.
bool Extend(RequestContext& ctx, int64_t endsMs);
// The held end, or nothing for a player who never subscribed.
std::optional<int64_t> EndsMs(Engine::Sql::Database& db, const std::string& playerId);

// Sets "HasVIPSubscription" in read-only data entries being answered (when
// `keys` is empty or names it) for a player who ever subscribed.
void Derive(Engine::Sql::Database& db, const std::string& playerId, int64_t nowMs,
            const std::vector<std::string>& keys, std::map<std::string, PlayerStore::Entry>& entries);

}  // namespace Server::VipSubscription
