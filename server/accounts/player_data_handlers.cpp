// Player data (the client may write it) and read-only data (server code writes it).
#include "server/accounts/account_handlers.h"

#include <fmt/format.h>

#include "backend/backend_errors.h"
#include "server/accounts/account_records.h"
#include "server/core/outside_json.h"
#include "server/core/player_store.h"
#include "server/core/reply_json.h"
#include "server/diagnostics/snapshot_keys.h"
#include "server/store/vip_subscription.h"

namespace Server::Accounts {
namespace {

using Backend::BackendErrorCode;
using PlayerStore::DataKind;

// {"Data":{key:{"LastUpdated","Permission","Value"}},"DataVersion"}, as
// DataJson would give it, written straight to text: the values are most of
// the reply and are copied once.
ClientResult GetData(RequestContext& ctx, const Json& body, DataKind kind) {
  // The fixed pieces and the escaped texts must join up to valid JSON, as nothing checks the
  // result. With no entries the reply is {"Data":{},"DataVersion":N}.
  std::vector<std::string> keys;
  if (!KeyList(body, "Keys", keys)) return Invalid("Keys must be a list of texts");
  // The quotes belong to these literals because they are appended as they are, without
  // AppendJsonString.
  const char* permission = kind == DataKind::ReadOnly ? R"("Public")" : R"("Private")";
  auto entries = PlayerStore::Get(ctx.Db, ctx.PlayerId, kind, keys);
  // Has to come before the loop, which writes out whatever `entries` holds by then.
  if (kind == DataKind::ReadOnly) VipSubscription::Derive(ctx.Db, ctx.PlayerId, ctx.NowMs, keys, entries);
  std::string text = R"({"Data":{)";
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    // The comma goes before each entry except the first, so none trails after the last.
    if (it != entries.begin()) text += ',';
    AppendJsonString(text, it->first);
    text += R"(:{"LastUpdated":)";
    AppendJsonString(text, IsoTime(it->second.LastUpdatedMs));
    text += R"(,"Permission":)";
    text += permission;
    text += R"(,"Value":)";
    AppendJsonString(text, it->second.Value);
    text += '}';
  }
  text += R"(},"DataVersion":)";
  text += std::to_string(PlayerStore::Version(ctx.Db, ctx.PlayerId, kind));
  text += '}';
  return ClientResult::SuccessText(std::move(text));
}

}  // namespace

ClientResult GetUserData(RequestContext& ctx, const Json& body) { return GetData(ctx, body, DataKind::Player); }
ClientResult GetUserReadOnlyData(RequestContext& ctx, const Json& body) { return GetData(ctx, body, DataKind::ReadOnly); }

ClientResult UpdateUserData(RequestContext& ctx, const Json& body) {
  // A text sets the key and nullopt removes it. Being a map, it holds a key named in both Data and
  // KeysToRemove once.
  std::map<std::string, std::optional<std::string>> changes;
  // Data may be missing or null, since a request may consist of removals alone.
  if (auto data = body.find("Data"); data != body.end() && !data->is_null()) {
    if (!data->is_object()) return Invalid("Data must be an object of texts");
    for (const auto& [key, value] : data->items()) {
      if (value.is_null()) changes[key] = std::nullopt;
      else if (value.is_string()) {
        // The limit counts bytes of the text, so characters outside ASCII use up more than one
        // each.
        if (value.get_ref<const std::string&>().size() > kMaxValueBytes) {
          return ClientResult::Failure(static_cast<int>(BackendErrorCode::InvalidParams), "ValueTooLarge",
                                       fmt::format("The value of {} is larger than {} bytes", key, kMaxValueBytes));
        }
        // Values are plain texts to this handler but may hold JSON themselves, so their nesting is
        // limited before they are stored.
        if (!JsonDepthWithin(value.get_ref<const std::string&>())) {
          return ClientResult::Failure(static_cast<int>(BackendErrorCode::InvalidParams), "InvalidArguments",
                                       "A value is nested deeper than 256 levels");
        }
        changes[key] = value.get<std::string>();
      }
      else return Invalid("Data values must be texts (or null to remove)");
    }
  }
  std::vector<std::string> removals;
  if (!KeyList(body, "KeysToRemove", removals)) return Invalid("KeysToRemove must be a list of texts");
  // Runs after Data was read, so a removal wins. Data {"a":"1","b":"2"} with KeysToRemove ["a"]
  // removes a, sets b to "2" and counts as two changes.
  for (const auto& key : removals) changes[key] = std::nullopt;
  if (changes.empty()) return Invalid("Nothing to update");
  // Counted after merging: removals use up the allowance like new values, and a repeated key
  // counts once.
  if (changes.size() > kMaxKeysPerUpdate) {
    return ClientResult::Failure(static_cast<int>(BackendErrorCode::TooManyKeys), "TooManyKeys",
                                 "At most 10 keys may be updated at once");
  }
  // Checking the merged map covers the keys of both sources in one place, before anything is
  // written.
  for (const auto& [key, value] : changes) {
    if (key.empty() || key.size() > kMaxKeyLength) return Invalid("A key is empty or too long");
  }
  // Pruning follows the write and comes before the count below, so that count sees the result of
  // both.
  if (!PlayerStore::Update(ctx.Db, ctx.PlayerId, DataKind::Player, changes, ctx.NowMs) ||
      !PruneSnapshotKeys(ctx.Db, ctx.PlayerId)) {
    return ClientResult::Failure(static_cast<int>(BackendErrorCode::InternalError), "InternalError",
                                 "The data could not be stored");
  }
  // Refusing after the write rolls the whole update back.
  if (PlayerStore::KeyCount(ctx.Db, ctx.PlayerId, DataKind::Player) > kMaxKeysPerPlayer) {
    // Only the final number matters: a player at the limit who removes one key and adds another in
    // the same request ends at the limit and passes.
    return ClientResult::Failure(static_cast<int>(BackendErrorCode::TooManyKeys), "TooManyKeys",
                                 fmt::format("A player keeps at most {} keys of player data", kMaxKeysPerPlayer));
  }
  // Read after the update, so the client gets the version that includes its own change.
  return ClientResult::Success(Json{{"DataVersion", PlayerStore::Version(ctx.Db, ctx.PlayerId, DataKind::Player)}});
}

}  // namespace Server::Accounts
