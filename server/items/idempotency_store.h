#pragma once
// The one guard every granting server function uses so that a repeated or
// replayed request never grants twice: the reply of the first success is
// stored under (player, function, natural key) inside the same transaction
// as the grant, and a repeat gets that stored reply back and grants nothing.
//
// Usage in a handler (it already runs inside the request's transaction):
//
//   const std::string key = instanceId;                 // the request's natural key
//   if (auto stored = Idempotency::StoredReply(ctx, "ProcessItems", key))
//     return FunctionResult::Ok(*stored);               // a repeat: nothing granted
//   ... grant, building `reply` ...
//   if (!Idempotency::StoreReply(ctx, "ProcessItems", key, reply))
//     return FunctionResult::Error("...");              // rolls the grant back too
//   return FunctionResult::Ok(reply);
//
// Natural keys: the opened instance id ("ProcessItems"), the mission id and
// its run ("CompleteAndCollectMission"), the prestige count reached
// ("Prestige"), the milestone id, ... whatever names the one grant a request
// may cause. Two requests racing on one key cannot both grant: the second
// insert conflicts and its whole transaction is rolled back.
#include <optional>
#include <string>

#include "server/server_module.h"

namespace Server::Idempotency {

// The schema of the store (run by the items module's migrations).
inline constexpr const char* CreateTableSql =
    "CREATE TABLE granted_replies ("
    "  player_id TEXT NOT NULL, function TEXT NOT NULL, natural_key TEXT NOT NULL,"
    "  reply TEXT NOT NULL, granted_ms INTEGER NOT NULL,"
    "  PRIMARY KEY (player_id, function, natural_key));";

// The stored reply of an earlier success for this player, function and key.
std::optional<Json> StoredReply(RequestContext& ctx, const std::string& function, const std::string& naturalKey);

// Records the reply of a success; false (and nothing stored) when the key was
// already used or the write failed: the handler must then fail, which rolls
// back its grant.
bool StoreReply(RequestContext& ctx, const std::string& function, const std::string& naturalKey, const Json& reply);

}  // namespace Server::Idempotency
