#include "server/accounts/accounts_module.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "backend/backend_errors.h"
#include "engine/core/log.h"
#include "engine/net/crypto.h"
#include "server/core/player_store.h"
#include "server/core/session_store.h"
#include "server/diagnostics/snapshot_keys.h"
#include "services/sign_in/platform_auth_code.h"

namespace Server {
namespace {

using Backend::BackendErrorCode;
using PlayerStore::DataKind;

constexpr size_t kMaxKeysPerUpdate = 10;
constexpr size_t kMaxKeyLength = 256;
constexpr size_t kMaxIdentityLength = 128;

ClientResult Invalid(std::string message) {
  return ClientResult::Failure(static_cast<int>(BackendErrorCode::InvalidParams), "InvalidParams", std::move(message));
}

// A text member: no value when absent; `bad` set when present but not text.
std::optional<std::string> TextMember(const Json& body, const char* name, bool& bad) {
  auto it = body.find(name);
  if (it == body.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) {
    bad = true;
    return std::nullopt;
  }
  return it->get<std::string>();
}

bool BoolMember(const Json& body, const char* name, bool fallback) {
  auto it = body.find(name);
  return it != body.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// A list of texts; false when present but not a list of texts.
bool KeyList(const Json& body, const char* name, std::vector<std::string>& keys) {
  auto it = body.find(name);
  if (it == body.end() || it->is_null()) return true;
  if (!it->is_array()) return false;
  for (const auto& k : *it) {
    if (!k.is_string()) return false;
    keys.push_back(k.get<std::string>());
  }
  return true;
}

std::string IsoTime(int64_t ms) {
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &tm);
  return fmt::format("{}.{:03}Z", buffer, ms % 1000);
}

std::string NewPlayerId() {
  std::string id = Engine::Net::RandomHex(8);
  std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return std::toupper(c); });
  return id;
}

Json DataJson(const std::map<std::string, PlayerStore::Entry>& entries, bool readOnly) {
  Json data = Json::object();
  for (const auto& [key, entry] : entries) {
    data[key] = Json{{"Value", entry.Value},
                     {"LastUpdated", IsoTime(entry.LastUpdatedMs)},
                     {"Permission", readOnly ? "Public" : "Private"}};
  }
  return data;
}

struct Account {
  std::string PlayerId;
  bool NewlyCreated = false;
  int64_t CreatedMs = 0;
  std::optional<int64_t> LastLoginMs;
};

std::optional<std::string> FindIdentity(Engine::Sql::Database& db, std::string_view kind, std::string_view identity) {
  auto st = db.Prepare("SELECT player_id FROM login_identities WHERE kind = ?1 AND identity = ?2");
  st.Bind(1, kind).Bind(2, identity);
  if (!st.Step()) return std::nullopt;
  return st.Text(0);
}

bool LinkIdentity(Engine::Sql::Database& db, std::string_view kind, std::string_view identity,
                  const std::string& playerId) {
  auto st = db.Prepare(
      "INSERT INTO login_identities (kind, identity, player_id) VALUES (?1, ?2, ?3) "
      "ON CONFLICT(kind, identity) DO UPDATE SET player_id = excluded.player_id");
  st.Bind(1, kind).Bind(2, identity).Bind(3, playerId);
  return st.Run();
}

// Finds the account for an identity, or creates it when asked to.
std::optional<Account> FindOrCreate(RequestContext& ctx, std::string_view kind, std::string_view identity,
                                    bool createAccount, ClientResult& error) {
  Account account;
  if (auto existing = FindIdentity(ctx.Db, kind, identity)) {
    account.PlayerId = *existing;
    auto st = ctx.Db.Prepare("SELECT created_ms, last_login_ms FROM players WHERE id = ?1");
    st.Bind(1, account.PlayerId);
    if (!st.Step()) {
      error = ClientResult::Failure(static_cast<int>(BackendErrorCode::InternalError), "InternalError",
                                    "The account record is missing");
      return std::nullopt;
    }
    account.CreatedMs = st.Int(0);
    if (!st.IsNull(1)) account.LastLoginMs = st.Int(1);
    return account;
  }
  if (!createAccount) {
    error = ClientResult::Failure(static_cast<int>(BackendErrorCode::AccountNotFound), "AccountNotFound",
                                  "No account is linked to this identity");
    return std::nullopt;
  }
  account.PlayerId = NewPlayerId();
  account.NewlyCreated = true;
  account.CreatedMs = ctx.NowMs;
  auto st = ctx.Db.Prepare("INSERT INTO players (id, created_ms, country_code) VALUES (?1, ?2, ?3)");
  st.Bind(1, account.PlayerId).Bind(2, ctx.NowMs).Bind(3, ctx.Settings.DefaultCountryCode);
  if (account.PlayerId.empty() || !st.Run() || !LinkIdentity(ctx.Db, kind, identity, account.PlayerId)) {
    error = ClientResult::Failure(static_cast<int>(BackendErrorCode::InternalError), "InternalError",
                                  "The account could not be created");
    return std::nullopt;
  }
  return account;
}

Json ProfileJson(RequestContext& ctx, const std::string& playerId, const Json& constraints) {
  Json profile{{"PlayerId", playerId}};
  auto st = ctx.Db.Prepare("SELECT display_name, country_code FROM players WHERE id = ?1");
  st.Bind(1, playerId);
  std::string country = ctx.Settings.DefaultCountryCode;
  if (st.Step()) {
    if (BoolMember(constraints, "ShowDisplayName", false)) {
      profile["DisplayName"] = st.IsNull(0) ? Json(nullptr) : Json(st.Text(0));
    }
    if (!st.IsNull(1)) country = st.Text(1);
  }
  if (BoolMember(constraints, "ShowTags", false)) {
    Json tags = Json::array();
    auto t = ctx.Db.Prepare("SELECT tag FROM player_tags WHERE player_id = ?1 ORDER BY tag");
    t.Bind(1, playerId);
    while (t.Step()) tags.push_back(Json{{"TagValue", t.Text(0)}});
    profile["Tags"] = std::move(tags);
  }
  if (BoolMember(constraints, "ShowLocations", false)) {
    profile["Locations"] = Json::array({Json{{"CountryCode", country}}});
  }
  return profile;
}

}  // namespace

bool AddPlayerTag(Engine::Sql::Database& db, const std::string& playerId, const std::string& tag) {
  auto st = db.Prepare("INSERT OR IGNORE INTO player_tags (player_id, tag) VALUES (?1, ?2)");
  st.Bind(1, playerId).Bind(2, tag);
  return st.Run();
}

bool SetTitleData(Engine::Sql::Database& db, const std::string& key, const std::string& value) {
  auto st = db.Prepare(
      "INSERT INTO title_data (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  st.Bind(1, key).Bind(2, value);
  return st.Run();
}

std::vector<Migration> AccountsModule::Migrations() const {
  return {
      {1,
       "CREATE TABLE players ("
       "  id TEXT PRIMARY KEY,"
       "  created_ms INTEGER NOT NULL,"
       "  last_login_ms INTEGER,"
       "  display_name TEXT,"
       "  country_code TEXT);"
       "CREATE TABLE login_identities ("
       "  kind TEXT NOT NULL,"
       "  identity TEXT NOT NULL,"
       "  player_id TEXT NOT NULL REFERENCES players(id),"
       "  PRIMARY KEY (kind, identity));"
       "CREATE TABLE player_data ("
       "  player_id TEXT NOT NULL REFERENCES players(id),"
       "  kind INTEGER NOT NULL,"
       "  key TEXT NOT NULL,"
       "  value TEXT NOT NULL,"
       "  updated_ms INTEGER NOT NULL,"
       "  PRIMARY KEY (player_id, kind, key));"
       "CREATE TABLE player_data_versions ("
       "  player_id TEXT NOT NULL,"
       "  kind INTEGER NOT NULL,"
       "  version INTEGER NOT NULL,"
       "  PRIMARY KEY (player_id, kind));"
       "CREATE TABLE player_tags ("
       "  player_id TEXT NOT NULL REFERENCES players(id),"
       "  tag TEXT NOT NULL,"
       "  PRIMARY KEY (player_id, tag));"
       "CREATE TABLE title_data (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
       "CREATE TABLE used_auth_codes (code_hash TEXT PRIMARY KEY, expires_ms INTEGER NOT NULL);",
       nullptr},
  };
}

const std::map<std::string, std::string>& AccountsModule::FileTitleData(const ServerSettings& settings) {
  // Requests run one at a time under the database lock, so a lazy read is safe.
  if (fileTitleData_) return *fileTitleData_;
  fileTitleData_.emplace();
  if (settings.ConfigFolder.empty()) return *fileTitleData_;
  const auto path = std::filesystem::path(settings.ConfigFolder) / "title_data.json";
  std::ifstream in(path);
  if (!in) return *fileTitleData_;
  std::stringstream text;
  text << in.rdbuf();
  Json json = Json::parse(text.str(), nullptr, false);
  if (!json.is_object()) {
    Engine::Log::ErrorF("Server: {} is not a JSON object; title data from it is ignored", path.string());
    return *fileTitleData_;
  }
  for (const auto& [key, value] : json.items()) {
    (*fileTitleData_)[key] = value.is_string() ? value.get<std::string>() : value.dump();
  }
  return *fileTitleData_;
}

void AccountsModule::Register(ModuleRegistry& registry) {
  auto titleData = [this](RequestContext& ctx, const std::vector<std::string>& keys) {
    std::map<std::string, std::string> all = FileTitleData(ctx.Settings);
    auto st = ctx.Db.Prepare("SELECT key, value FROM title_data");
    while (st.Step()) all[st.Text(0)] = st.Text(1);
    Json data = Json::object();
    for (const auto& [key, value] : all) {
      if (keys.empty() || std::find(keys.begin(), keys.end(), key) != keys.end()) data[key] = value;
    }
    return data;
  };

  // The combined player information asked for with a login.
  auto playerInfo = [titleData](RequestContext& ctx, const Account& account, const Json& info) {
    Json payload = Json::object();
    if (!info.is_object()) return payload;
    if (BoolMember(info, "GetUserAccountInfo", false)) {
      payload["AccountInfo"] = Json{{"PlayerId", account.PlayerId}, {"Created", IsoTime(account.CreatedMs)}};
    }
    std::vector<std::string> keys;
    if (BoolMember(info, "GetTitleData", false) && KeyList(info, "TitleDataKeys", keys)) {
      payload["TitleData"] = titleData(ctx, keys);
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
  };

  // Shared tail of every login: title check, account, tickets, combined info.
  auto login = [playerInfo](RequestContext& ctx, const Json& body, std::string_view kind,
                            const std::string& identity) -> ClientResult {
    bool bad = false;
    auto titleId = TextMember(body, "TitleId", bad);
    if (bad || (titleId && *titleId != ctx.Settings.TitleId)) return Invalid("Unknown TitleId");
    if (identity.empty() || identity.size() > kMaxIdentityLength) return Invalid("The login identity is missing or too long");
    ClientResult error;
    auto account = FindOrCreate(ctx, kind, identity, BoolMember(body, "CreateAccount", false), error);
    if (!account) return error;
    auto tokens = IssueTokens(ctx.Db, account->PlayerId, ctx.NowMs, ctx.Settings.SessionLifetimeSeconds);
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
    data["InfoResultPayload"] = playerInfo(ctx, *account, info != body.end() ? *info : Json::object());
    return ClientResult::Success(std::move(data));
  };

  registry.AddClientRequest(
      "LoginWithAndroidDeviceID",
      [login](RequestContext& ctx, const Json& body) {
        bool bad = false;
        auto id = TextMember(body, "AndroidDeviceId", bad);
        if (bad || !id) return Invalid("AndroidDeviceId is required");
        return login(ctx, body, "device", *id);
      },
      Access::Anonymous);

  registry.AddClientRequest(
      "LoginWithCustomID",
      [login](RequestContext& ctx, const Json& body) {
        bool bad = false;
        auto id = TextMember(body, "CustomId", bad);
        if (bad || !id) return Invalid("CustomId is required");
        return login(ctx, body, "custom", *id);
      },
      Access::Anonymous);

  registry.AddClientRequest(
      "LoginWithPlatformAccount",
      [login](RequestContext& ctx, const Json& body) {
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
        used.Bind(1, Engine::Net::Sha256Hex(*code))
            .Bind(2, (verified->IssuedUnixSeconds + ctx.Settings.AuthCodeLifetimeSeconds + 60) * 1000);
        if (!used.Run() || ctx.Db.Changes() == 0) return refused;
        auto purge = ctx.Db.Prepare("DELETE FROM used_auth_codes WHERE expires_ms <= ?1");
        purge.Bind(1, ctx.NowMs);
        purge.Run();
        return login(ctx, body, "platform", verified->AccountId);
      },
      Access::Anonymous);

  registry.AddClientRequest("LinkAndroidDeviceID", [](RequestContext& ctx, const Json& body) {
    bool bad = false;
    auto id = TextMember(body, "AndroidDeviceId", bad);
    if (bad || !id || id->empty() || id->size() > kMaxIdentityLength) return Invalid("AndroidDeviceId is required");
    auto owner = FindIdentity(ctx.Db, "device", *id);
    if (owner && *owner != ctx.PlayerId && !BoolMember(body, "ForceLink", false)) {
      return ClientResult::Failure(static_cast<int>(BackendErrorCode::LinkedAccountAlreadyClaimed),
                                   "LinkedAccountAlreadyClaimed", "This device is linked to another account");
    }
    if (!LinkIdentity(ctx.Db, "device", *id, ctx.PlayerId)) {
      return ClientResult::Failure(static_cast<int>(BackendErrorCode::InternalError), "InternalError",
                                   "The link could not be stored");
    }
    return ClientResult::Success();
  });

  auto getData = [](DataKind kind) {
    return [kind](RequestContext& ctx, const Json& body) {
      std::vector<std::string> keys;
      if (!KeyList(body, "Keys", keys)) return Invalid("Keys must be a list of texts");
      const bool readOnly = kind == DataKind::ReadOnly;
      return ClientResult::Success(Json{{"Data", DataJson(PlayerStore::Get(ctx.Db, ctx.PlayerId, kind, keys), readOnly)},
                                        {"DataVersion", PlayerStore::Version(ctx.Db, ctx.PlayerId, kind)}});
    };
  };
  registry.AddClientRequest("GetUserData", getData(DataKind::Player));
  registry.AddClientRequest("GetUserReadOnlyData", getData(DataKind::ReadOnly));

  registry.AddClientRequest("UpdateUserData", [](RequestContext& ctx, const Json& body) {
    std::map<std::string, std::optional<std::string>> changes;
    if (auto data = body.find("Data"); data != body.end() && !data->is_null()) {
      if (!data->is_object()) return Invalid("Data must be an object of texts");
      for (const auto& [key, value] : data->items()) {
        if (value.is_null()) changes[key] = std::nullopt;
        else if (value.is_string()) changes[key] = value.get<std::string>();
        else return Invalid("Data values must be texts (or null to remove)");
      }
    }
    std::vector<std::string> removals;
    if (!KeyList(body, "KeysToRemove", removals)) return Invalid("KeysToRemove must be a list of texts");
    for (const auto& key : removals) changes[key] = std::nullopt;
    if (changes.empty()) return Invalid("Nothing to update");
    if (changes.size() > kMaxKeysPerUpdate) {
      return ClientResult::Failure(static_cast<int>(BackendErrorCode::TooManyKeys), "TooManyKeys",
                                   "At most 10 keys may be updated at once");
    }
    for (const auto& [key, value] : changes) {
      if (key.empty() || key.size() > kMaxKeyLength) return Invalid("A key is empty or too long");
    }
    if (!PlayerStore::Update(ctx.Db, ctx.PlayerId, DataKind::Player, changes, ctx.NowMs) ||
        !PruneSnapshotKeys(ctx.Db, ctx.PlayerId)) {
      return ClientResult::Failure(static_cast<int>(BackendErrorCode::InternalError), "InternalError",
                                   "The data could not be stored");
    }
    return ClientResult::Success(Json{{"DataVersion", PlayerStore::Version(ctx.Db, ctx.PlayerId, DataKind::Player)}});
  });

  registry.AddClientRequest("GetTitleData", [titleData](RequestContext& ctx, const Json& body) {
    std::vector<std::string> keys;
    if (!KeyList(body, "Keys", keys)) return Invalid("Keys must be a list of texts");
    return ClientResult::Success(Json{{"Data", titleData(ctx, keys)}});
  });

  registry.AddClientRequest("GetPlayerProfile", [](RequestContext& ctx, const Json& body) {
    bool bad = false;
    auto id = TextMember(body, "PlayerId", bad);
    if (bad) return Invalid("PlayerId must be a text");
    const std::string target = id && !id->empty() ? *id : ctx.PlayerId;
    auto st = ctx.Db.Prepare("SELECT 1 FROM players WHERE id = ?1");
    st.Bind(1, target);
    if (!st.Step()) {
      return ClientResult::Failure(static_cast<int>(BackendErrorCode::AccountNotFound), "AccountNotFound",
                                   "No such player");
    }
    auto constraints = body.find("ProfileConstraints");
    return ClientResult::Success(
        Json{{"PlayerProfile", ProfileJson(ctx, target, constraints != body.end() ? *constraints : Json::object())}});
  });
}

}  // namespace Server
