// Logins: device id, custom id and platform account; each issues a session
// for that device and answers the combined player information asked for.
#include "server/accounts/account_handlers.h"

#include "backend/backend_errors.h"
#include "backend/wire/login_wire.h"
#include "engine/fields/json_fields.h"
#include "engine/net/crypto.h"
#include "server/accounts/account_records.h"
#include "server/core/player_store.h"
#include "server/core/session_store.h"
#include "server/store/vip_subscription.h"
#include "services/sign_in/platform_auth_code.h"

namespace Server::Accounts {
namespace {

using Backend::BackendErrorCode;
using PlayerStore::DataKind;

// Reads a login request through the shared record; false (with `error`)
// when a member has the wrong type.
template <class Request>
bool ReadRequest(const Json& body, Request& request, ClientResult& error) {
  // `error` is filled only on the failing path, so a caller may return it only after a false
  // result.
  Engine::Fields::ReadContext read;
  read.What = "login request";
  read.LogErrors = false;  // outside input: the reply names the fault, the log stays quiet
  Engine::Fields::FromJson(body, request, read);
  if (read.Errors == 0) return true;
  error = Invalid("The login request has a member of the wrong type");
  return false;
}

// The combined player information asked for with a login.
Json PlayerInfo(RequestContext& ctx, TitleDataSource& titleData, const Account& account,
                const Backend::InfoRequestParameters& info) {
  // Each part is added only when its flag is set: a part not asked for is absent from the payload,
  // not null or empty.
  Json payload = Json::object();
  if (info.GetUserAccountInfo) {
    payload["AccountInfo"] = Json{{"PlayerId", account.PlayerId}, {"Created", IsoTime(account.CreatedMs)}};
  }
  if (info.GetTitleData) payload["TitleData"] = titleData.Read(ctx, info.TitleDataKeys);
  if (info.GetUserData) {
    payload["UserData"] =
        DataJson(PlayerStore::Get(ctx.Db, account.PlayerId, DataKind::Player, info.UserDataKeys), false);
    // Version takes no key list, so the number stands for the player's data of this kind as a
    // whole, even when UserDataKeys narrows the values above.
    payload["UserDataVersion"] = PlayerStore::Version(ctx.Db, account.PlayerId, DataKind::Player);
  }
  if (info.GetUserReadOnlyData) {
    auto readOnly = PlayerStore::Get(ctx.Db, account.PlayerId, DataKind::ReadOnly, info.UserReadOnlyDataKeys);
    // Works on the fetched entries, so it has to run before they are moved into DataJson. GetData
    // in the player data handlers makes the same call, which keeps both ways of reading this data
    // in step.
    VipSubscription::Derive(ctx.Db, account.PlayerId, ctx.NowMs, info.UserReadOnlyDataKeys, readOnly);
    payload["UserReadOnlyData"] = DataJson(std::move(readOnly), true);
    payload["UserReadOnlyDataVersion"] = PlayerStore::Version(ctx.Db, account.PlayerId, DataKind::ReadOnly);
  }
  if (info.GetPlayerProfile) {
    // The typed constraints go back to JSON because ProfileJson takes them in the form
    // GetPlayerProfile passes on from its request body.
    payload["PlayerProfile"] = ProfileJson(ctx, account.PlayerId, Engine::Fields::ToJson(info.ProfileConstraints));
  }
  return payload;
}

// Shared tail of every login: title check, account, tickets, combined info.
ClientResult Login(RequestContext& ctx, TitleDataSource& titleData, const Backend::LoginRequest& request,
                   std::string_view kind, const std::string& identity) {
  // A request without a TitleId passes; only one that names a different title is refused.
  if (request.TitleId && *request.TitleId != ctx.Settings.TitleId) return Invalid("Unknown TitleId");
  if (identity.empty() || identity.size() > kMaxIdentityLength) return Invalid("The login identity is missing or too long");
  ClientResult error;
  auto account = FindOrCreate(ctx, kind, identity, request.CreateAccount, error);
  if (!account) return error;
  // The kind is part of the device name, so the same text from two login methods stays apart:
  // "device:abc" and "custom:abc".
  const std::string device = std::string(kind) + ":" + identity;
  auto tokens = IssueTokens(ctx.Db, account->PlayerId, device, ctx.NowMs, ctx.Settings.SessionLifetimeSeconds);
  if (!tokens) {
    return ClientResult::Failure(static_cast<int>(BackendErrorCode::InternalError), "InternalError",
                                 "No session could be issued");
  }
  auto touch = ctx.Db.Prepare("UPDATE players SET last_login_ms = ?1 WHERE id = ?2");
  touch.Bind(1, ctx.NowMs).Bind(2, account->PlayerId);
  touch.Run();
  Backend::LoginReply reply;
  reply.PlayerId = account->PlayerId;
  reply.SessionTicket = tokens->SessionTicket;
  reply.NewlyCreated = account->NewlyCreated;
  // `account` was filled before the update above, so this is the time of the previous login and
  // not of this one. Without a previous time the member stays unset.
  if (account->LastLoginMs) reply.LastLoginTime = IsoTime(*account->LastLoginMs);
  reply.EntityToken.Entity = {account->PlayerId, "title_player_account"};
  reply.EntityToken.EntityToken = tokens->EntityToken;
  reply.EntityToken.TokenExpiration = IsoTime(tokens->ExpiresMs);
  if (request.InfoRequestParameters)
    reply.InfoResultPayload = PlayerInfo(ctx, titleData, *account, *request.InfoRequestParameters);
  return ClientResult::Success(Engine::Fields::ToJson(reply));
}

}  // namespace

// The kind "device" is the one LinkAndroidDeviceId stores its links under; the two texts must stay
// equal for a linked device to reach its account.
ClientResult LoginWithAndroidDeviceId(RequestContext& ctx, const Json& body, TitleDataSource& titleData) {
  Backend::LoginWithAndroidDeviceIDRequest request;
  ClientResult error;
  if (!ReadRequest(body, request, error)) return error;
  if (!request.AndroidDeviceId) return Invalid("AndroidDeviceId is required");
  return Login(ctx, titleData, request, "device", *request.AndroidDeviceId);
}

// Only the presence of the id is checked here; an empty or overlong one is refused by Login.
ClientResult LoginWithCustomId(RequestContext& ctx, const Json& body, TitleDataSource& titleData) {
  Backend::LoginWithCustomIDRequest request;
  ClientResult error;
  if (!ReadRequest(body, request, error)) return error;
  if (!request.CustomId) return Invalid("CustomId is required");
  return Login(ctx, titleData, request, "custom", *request.CustomId);
}

// The code is verified, then marked as used, and only then does Login run. The identity is the
// AccountId out of the verified code, so the client cannot name an account itself.
ClientResult LoginWithPlatformAccount(RequestContext& ctx, const Json& body, TitleDataSource& titleData) {
  Backend::LoginWithPlatformAccountRequest request;
  ClientResult error;
  if (!ReadRequest(body, request, error)) return error;
  if (!request.ServerAuthCode) return Invalid("ServerAuthCode is required");
  const std::string& code = *request.ServerAuthCode;
  // The check works in whole seconds while the context keeps milliseconds, hence the division.
  auto verified = Services::VerifyPlatformAuthCode(ctx.Settings.PlatformSignInSecret, code, ctx.NowMs / 1000,
                                                   ctx.Settings.AuthCodeLifetimeSeconds);
  // Shared by a code that fails the check and one that was used before, so the client gets the
  // same answer for both.
  const auto refused = ClientResult::Failure(static_cast<int>(BackendErrorCode::InvalidAuthCode),
                                             "InvalidAuthCode", "The server auth code was refused");
  if (!verified) return refused;
  // Auth codes are single use.
  auto used = ctx.Db.Prepare("INSERT OR IGNORE INTO used_auth_codes (code_hash, expires_ms) VALUES (?1, ?2)");
  // Kept past the last moment the code could still be accepted (issued at
  // most a minute ahead, valid for the lifetime after that).
  used.Bind(1, Engine::Net::Sha256Hex(code))
      .Bind(2, ctx.NowMs + (ctx.Settings.AuthCodeLifetimeSeconds + 120) * 1000);
  // INSERT OR IGNORE succeeds without changing a row when the hash is already stored, so the
  // change count, not Run, tells a repeated code from a new one. This rests on code_hash being
  // unique in the table.
  if (!used.Run() || ctx.Db.Changes() == 0) return refused;
  // Old rows are cleared only after a new code was recorded. With a lifetime of 300 seconds, a row
  // written at time T expires at T + 420000 ms and goes with the first accepted code from that
  // moment on.
  auto purge = ctx.Db.Prepare("DELETE FROM used_auth_codes WHERE expires_ms <= ?1");
  purge.Bind(1, ctx.NowMs);
  purge.Run();
  return Login(ctx, titleData, request, "platform", verified->AccountId);
}

}  // namespace Server::Accounts
