/*
 * Saves the reply of a finished grant as JSON text and reads it back by player, function and
 * natural key.
 */
#include "server/items/idempotency_store.h"

namespace Server::Idempotency {

std::optional<Json> StoredReply(RequestContext& ctx, const std::string& function, const std::string& naturalKey) {
  auto q = ctx.Db.Prepare(
      "SELECT reply FROM granted_replies WHERE player_id = ?1 AND function = ?2 AND natural_key = ?3");
  q.Bind(1, ctx.PlayerId).Bind(2, function).Bind(3, naturalKey);
  if (!q.Step()) return std::nullopt;
  // Parsed without exceptions; text that is not valid JSON counts as no stored reply.
  Json reply = Json::parse(q.Text(0), nullptr, false);
  if (reply.is_discarded()) return std::nullopt;
  return reply;
}

bool StoreReply(RequestContext& ctx, const std::string& function, const std::string& naturalKey, const Json& reply) {
  // A plain INSERT on purpose: an upsert would let a second grant under the same key succeed.
  auto insert = ctx.Db.Prepare(
      "INSERT INTO granted_replies (player_id, function, natural_key, reply, granted_ms) VALUES (?1, ?2, ?3, ?4, ?5)");
  return insert.Bind(1, ctx.PlayerId).Bind(2, function).Bind(3, naturalKey).Bind(4, reply.dump()).Bind(5, ctx.NowMs).Run();
}

}  // namespace Server::Idempotency
