// Logins: device id, custom id and platform account; each issues a session
// for that device and answers the combined player information asked for.
#include "server/accounts/account_handlers.h"

#include "backend/backend_errors.h"
#include "engine/net/crypto.h"
#include "server/accounts/account_records.h"
#include "server/core/player_store.h"
#include "server/core/session_store.h"
#include "services/sign_in/platform_auth_code.h"

namespace Server::Accounts {
namespace {

using Backend::BackendErrorCode;
using PlayerStore::DataKind;

// The combined player information asked for with a login.
Json PlayerInfo(RequestContext& ctx, TitleDataSource& titleData, const Account& account, const Json& info) {
  Json payload = Json::object();
  if (!info.is_object()) return payload;
  if (BoolMember(info, "GetUserAccountInfo", false)) {
    payload["AccountInfo"] = Json{{"PlayerId", account.PlayerId}, {"Created", IsoTime(account.CreatedMs)}};
  }
  std::vector<std::string> keys;
  if (BoolMember(info, "GetTitleData", false) && KeyList(info, "TitleDataKeys", keys)) {
    payload["TitleData"] = titleData.Read(ctx, keys);
  }
  keys.clear();
  if (BoolMember(info, "GetUserData", false) && KeyList(info, "UserDataKeys", keys)) {
    payload["UserData"] = DataJson(PlayerStore::Get(ctx.Db, account.PlayerId, DataKind::Player, keys), false);
    payload["UserDataVersion"] = PlayerStore::Version(ctx.Db, account.PlayerId, DataKind::Player);
  }
  keys.clear();
  if (BoolMember(info, "GetUserReadOnlyData", false) && KeyList(info, "UserReadOnlyDataKeys", keys)) {
    payload["UserReadOnlyData"] =
        DataJson(PlayerStore::Get(ctx.Db, account.PlayerId, DataKind::ReadOnly, keys), true);
    payload["UserReadOnlyDataVersion"] = PlayerStore::Version(ctx.Db, account.PlayerId, DataKind::ReadOnly);
  }
  if (BoolMember(info, "GetPlayerProfile", false)) {
    auto constraints = info.find("ProfileConstraints");
    payload["PlayerProfile"] =
        ProfileJson(ctx, account.PlayerId, constraints != info.end() ? *constraints : Json::object());
  }
  return payload;
}

// Shared tail of every login: title check, account, tickets, combined info.
ClientResult Login(RequestContext& ctx, TitleDataSource& titleData, const Json& body, std::string_view kind,
                   const std::string& identity) {
  bool bad = false;
  auto titleId = TextMember(body, "TitleId", bad);
  if (bad || (titleId && *titleId != ctx.Settings.TitleId)) return Invalid("Unknown TitleId");
  if (identity.empty() || identity.size() > kMaxIdentityLength) return Invalid("The login identity is missing or too long");
  ClientResult error;
  auto account = FindOrCreate(ctx, kind, identity, BoolMember(body, "CreateAccount", false), error);
  if (!account) return error;
  const std::string device = std::string(kind) + ":" + identity;
  auto tokens = IssueTokens(ctx.Db, account->PlayerId, device, ctx.NowMs, ctx.Settings.SessionLifetimeSeconds);
  if (!tokens) {
    return ClientResult::Failure(static_cast<int>(BackendErrorCode::InternalError), "InternalError",
                                 "No session could be issued");
  }
  auto touch = ctx.Db.Prepare("UPDATE players SET last_login_ms = ?1 WHERE id = ?2");
  touch.Bind(1, ctx.NowMs).Bind(2, account->PlayerId);
  touch.Run();
  Json data{{"PlayerId", account->PlayerId},
            {"SessionTicket", tokens->SessionTicket},
            {"NewlyCreated", account->NewlyCreated},
            {"LastLoginTime", account->LastLoginMs ? Json(IsoTime(*account->LastLoginMs)) : Json(nullptr)},
            {"EntityToken",
             Json{{"Entity", Json{{"Id", account->PlayerId}, {"Type", "title_player_account"}}},
                  {"EntityToken", tokens->EntityToken},
                  {"TokenExpiration", IsoTime(tokens->ExpiresMs)}}}};
  auto info = body.find("InfoRequestParameters");
  data["InfoResultPayload"] = PlayerInfo(ctx, titleData, *account, info != body.end() ? *info : Json::object());
  return ClientResult::Success(std::move(data));
}

}  // namespace

ClientResult LoginWithAndroidDeviceId(RequestContext& ctx, const Json& body, TitleDataSource& titleData) {
  bool bad = false;
  auto id = TextMember(body, "AndroidDeviceId", bad);
  if (bad || !id) return Invalid("AndroidDeviceId is required");
  return Login(ctx, titleData, body, "device", *id);
}

ClientResult LoginWithCustomId(RequestContext& ctx, const Json& body, TitleDataSource& titleData) {
  bool bad = false;
  auto id = TextMember(body, "CustomId", bad);
  if (bad || !id) return Invalid("CustomId is required");
  return Login(ctx, titleData, body, "custom", *id);
}

ClientResult LoginWithPlatformAccount(RequestContext& ctx, const Json& body, TitleDataSource& titleData) {
  bool bad = false;
  auto code = TextMember(body, "ServerAuthCode", bad);
  if (bad || !code) return Invalid("ServerAuthCode is required");
  auto verified = Services::VerifyPlatformAuthCode(ctx.Settings.PlatformSignInSecret, *code, ctx.NowMs / 1000,
                                                   ctx.Settings.AuthCodeLifetimeSeconds);
  const auto refused = ClientResult::Failure(static_cast<int>(BackendErrorCode::InvalidAuthCode),
                                             "InvalidAuthCode", "The server auth code was refused");
  if (!verified) return refused;
  // Auth codes are single use.
  auto used = ctx.Db.Prepare("INSERT OR IGNORE INTO used_auth_codes (code_hash, expires_ms) VALUES (?1, ?2)");
  // Kept past the last moment the code could still be accepted (issued at
  // most a minute ahead, valid for the lifetime after that).
  used.Bind(1, Engine::Net::Sha256Hex(*code))
      .Bind(2, ctx.NowMs + (ctx.Settings.AuthCodeLifetimeSeconds + 120) * 1000);
  if (!used.Run() || ctx.Db.Changes() == 0) return refused;
  auto purge = ctx.Db.Prepare("DELETE FROM used_auth_codes WHERE expires_ms <= ?1");
  purge.Bind(1, ctx.NowMs);
  purge.Run();
  return Login(ctx, titleData, body, "platform", verified->AccountId);
}

}  // namespace Server::Accounts
