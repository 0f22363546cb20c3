/*
 * Keeps one row per player with the end of the paid period, and works out the VIP flag from that
 * row and the current time instead of storing it.
 */
#include "server/store/vip_subscription.h"

#include <algorithm>

namespace Server::VipSubscription {

// The upsert never shortens a period: with 5000 held, 3000 leaves 5000 and 8000 replaces it.
bool Extend(RequestContext& ctx, int64_t endsMs) {
  auto st = ctx.Db.Prepare(
      "INSERT INTO vip_subscriptions (player_id, ends_ms) VALUES (?1, ?2) "
      "ON CONFLICT(player_id) DO UPDATE SET ends_ms = MAX(ends_ms, excluded.ends_ms)");
  st.Bind(1, ctx.PlayerId).Bind(2, endsMs);
  return st.Run();
}

std::optional<int64_t> EndsMs(Engine::Sql::Database& db, const std::string& playerId) {
  auto st = db.Prepare("SELECT ends_ms FROM vip_subscriptions WHERE player_id = ?1");
  st.Bind(1, playerId);
  if (!st.Step()) return std::nullopt;
  return st.Int(0);
}

void Derive(Engine::Sql::Database& db, const std::string& playerId, int64_t nowMs,
            const std::vector<std::string>& keys, std::map<std::string, PlayerStore::Entry>& entries) {
  if (!keys.empty() && std::find(keys.begin(), keys.end(), ReadOnlyDataKey) == keys.end()) return;
  const std::optional<int64_t> ends = EndsMs(db, playerId);
  if (!ends) return;
  // The end itself is outside the period: with an end of 5000, 4999 gives "true" and 5000 gives
  // "false".
  const bool live = *ends > nowMs;
  // Changed at the start of the period it paid for, or at its end.
  entries[ReadOnlyDataKey] = PlayerStore::Entry{live ? "true" : "false", live ? nowMs : *ends};
}

}  // namespace Server::VipSubscription
