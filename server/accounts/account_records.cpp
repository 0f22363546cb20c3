/*
 * Turns request JSON into checked values, and database rows into accounts and reply JSON, for the
 * account handlers. A login identity, a pair of kind and text, leads through login_identities to a
 * row in players; FindOrCreate follows that path and adds both rows when asked to. Failures come
 * back as a ClientResult or an empty optional. All database work uses the connection passed in,
 * and no state is kept between calls.
 */
#include "server/accounts/account_records.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include <fmt/format.h>

#include "backend/backend_errors.h"
#include "engine/net/crypto.h"

namespace Server::Accounts {

using Backend::BackendErrorCode;

ClientResult Failure(BackendErrorCode code, std::string error, std::string message) {
  return ClientResult::Failure(static_cast<int>(code), std::move(error), std::move(message));
}

ClientResult Invalid(std::string message) {
  return ClientResult::Failure(static_cast<int>(BackendErrorCode::InvalidParams), "InvalidParams", std::move(message));
}

// The flag is set but never cleared, so one flag can collect the outcome of several reads; the
// caller must start it at false. Absent and null members both count as not given.
std::optional<std::string> TextMember(const Json& body, const char* name, bool& bad) {
  auto it = body.find(name);
  if (it == body.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) {
    bad = true;
    return std::nullopt;
  }
  return it->get<std::string>();
}

// A member of the wrong type, such as the text "true", gives the fallback and no error.
bool BoolMember(const Json& body, const char* name, bool fallback) {
  auto it = body.find(name);
  return it != body.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// Appends to keys. An absent or null member succeeds and adds nothing, while ["a", 5] returns
// false with "a" already added, so the list is only meaningful on success.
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

// Splits the time into whole seconds and a zero-padded remainder in UTC: 1005 becomes
// 1970-01-01T00:00:01.005Z.
std::string IsoTime(int64_t ms) {
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &tm);
  return fmt::format("{}.{:03}Z", buffer, ms % 1000);
}

namespace {

std::string NewPlayerId() {
  std::string id = Engine::Net::RandomHex(8);
  // The unsigned char parameter matters: toupper is undefined for negative char values.
  std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return std::toupper(c); });
  return id;
}

}  // namespace

// Permission is derived from the readOnly flag for the whole reply and is not read from the
// entries.
Json DataJson(std::map<std::string, PlayerStore::Entry> entries, bool readOnly) {
  Json data = Json::object();
  for (auto& [key, entry] : entries) {
    data[key] = Json{{"Value", std::move(entry.Value)},
                     {"LastUpdated", IsoTime(entry.LastUpdatedMs)},
                     {"Permission", readOnly ? "Public" : "Private"}};
  }
  return data;
}


// The pair of kind and identity is the table's primary key, so one step finds the only possible
// row.
std::optional<std::string> FindIdentity(Engine::Sql::Database& db, std::string_view kind, std::string_view identity) {
  auto st = db.Prepare("SELECT player_id FROM login_identities WHERE kind = ?1 AND identity = ?2");
  st.Bind(1, kind).Bind(2, identity);
  if (!st.Step()) return std::nullopt;
  return st.Text(0);
}

// An identity belongs to one player at a time. Linking a device held by player A to player B moves
// it to B, while A's other identities stay as they are.
bool LinkIdentity(Engine::Sql::Database& db, std::string_view kind, std::string_view identity,
                  const std::string& playerId) {
  auto st = db.Prepare(
      "INSERT INTO login_identities (kind, identity, player_id) VALUES (?1, ?2, ?3) "
      "ON CONFLICT(kind, identity) DO UPDATE SET player_id = excluded.player_id");
  st.Bind(1, kind).Bind(2, identity).Bind(3, playerId);
  return st.Run();
}

// An existing identity returns its account whatever createAccount says. The error is written only
// when the result is empty, and LastLoginMs is the stored value, since nothing here updates it.
std::optional<Account> FindOrCreate(RequestContext& ctx, std::string_view kind, std::string_view identity,
                                    bool createAccount, ClientResult& error) {
  Account account;
  if (auto existing = FindIdentity(ctx.Db, kind, identity)) {
    account.PlayerId = *existing;
    auto st = ctx.Db.Prepare("SELECT created_ms, last_login_ms FROM players WHERE id = ?1");
    st.Bind(1, account.PlayerId);
    // An identity that points to no player row is reported as an internal error; no new account is
    // made under the old link.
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
  // The settings can supply the id generator; the random one is used only when none is set.
  account.PlayerId = ctx.Settings.NewPlayerId ? ctx.Settings.NewPlayerId() : NewPlayerId();
  account.NewlyCreated = true;
  account.CreatedMs = ctx.NowMs;
  auto st = ctx.Db.Prepare("INSERT INTO players (id, created_ms, country_code) VALUES (?1, ?2, ?3)");
  st.Bind(1, account.PlayerId).Bind(2, ctx.NowMs).Bind(3, ctx.Settings.DefaultCountryCode);
  // The order matters: login_identities references players(id), so the player row is inserted
  // before the link. An empty id stops the chain before either statement runs.
  if (account.PlayerId.empty() || !st.Run() || !LinkIdentity(ctx.Db, kind, identity, account.PlayerId)) {
    error = ClientResult::Failure(static_cast<int>(BackendErrorCode::InternalError), "InternalError",
                                  "The account could not be created");
    return std::nullopt;
  }
  return account;
}

// PlayerId is always in the reply, and the other parts only when their flag is true. For an
// unknown player the name is left out, the tags are an empty list and the location falls back to
// the default country.
Json ProfileJson(RequestContext& ctx, const std::string& playerId, const Json& constraints) {
  Json profile{{"PlayerId", playerId}};
  auto st = ctx.Db.Prepare("SELECT display_name, country_code FROM players WHERE id = ?1");
  st.Bind(1, playerId);
  std::string country = ctx.Settings.DefaultCountryCode;
  if (st.Step()) {
    if (BoolMember(constraints, "ShowDisplayName", false)) {
      profile["DisplayName"] = st.IsNull(0) ? Json(nullptr) : Json(st.Text(0));
    }
    // A row with no country keeps the default set above.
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

}  // namespace Server::Accounts
