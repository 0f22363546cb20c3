/*
 * Connects the accounts code to the server: it supplies the schema, binds the handlers to their
 * request names and offers two direct writers for tags and title data. The writers and the
 * handlers rely on the tables from Migrations, so the schema must be in place before they run. One
 * TitleDataSource, owned by the module, is shared by the handlers that need it.
 */
#include "server/accounts/accounts_module.h"

#include "server/accounts/account_handlers.h"

namespace Server {

// Adding a tag the player already has leaves the single existing row, because player and tag
// together form the primary key.
bool AddPlayerTag(Engine::Sql::Database& db, const std::string& playerId, const std::string& tag) {
  auto st = db.Prepare("INSERT OR IGNORE INTO player_tags (player_id, tag) VALUES (?1, ?2)");
  st.Bind(1, playerId).Bind(2, tag);
  return st.Run();
}

// Writing an existing key replaces its value.
bool SetTitleData(Engine::Sql::Database& db, const std::string& key, const std::string& value) {
  auto st = db.Prepare(
      "INSERT INTO title_data (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  st.Bind(1, key).Bind(2, value);
  return st.Run();
}

// The primary keys carry behaviour: the upserts on login_identities and title_data name them as
// conflict targets and would fail without them. In player_data the kind is part of the key, so a
// player can hold the same key once under each kind.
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

void AccountsModule::Register(ModuleRegistry& registry) {
  using namespace Accounts;
  auto* titleData = titleData_.get();
  // Adapts a handler with three parameters to the two the registry calls with. The inner lambda
  // copies both pointers because it outlives this call; the source itself belongs to the module,
  // which must therefore live as long as the registered handlers.
  auto withTitleData = [titleData](ClientResult (*handler)(RequestContext&, const Json&, TitleDataSource&)) {
    return [titleData, handler](RequestContext& ctx, const Json& body) { return handler(ctx, body, *titleData); };
  };
  // The three logins are open to anonymous callers, who have no account to act as yet. The
  // requests below name no access level and take the registry's default.
  registry.AddClientRequest("LoginWithAndroidDeviceID", withTitleData(LoginWithAndroidDeviceId), Access::Anonymous);
  registry.AddClientRequest("LoginWithCustomID", withTitleData(LoginWithCustomId), Access::Anonymous);
  registry.AddClientRequest("LoginWithPlatformAccount", withTitleData(LoginWithPlatformAccount), Access::Anonymous);
  registry.AddClientRequest("LinkAndroidDeviceID", LinkAndroidDeviceId);
  registry.AddClientRequest("GetUserData", GetUserData);
  registry.AddClientRequest("GetUserReadOnlyData", GetUserReadOnlyData);
  registry.AddClientRequest("UpdateUserData", UpdateUserData);
  registry.AddClientRequest("GetTitleData", withTitleData(GetTitleData));
  registry.AddClientRequest("GetPlayerProfile", GetPlayerProfile);
  registry.AddClientRequest("UpdateUserTitleDisplayName", UpdateUserTitleDisplayName);
}

AccountsModule::AccountsModule() : titleData_(std::make_unique<Accounts::TitleDataSource>()) {}
// Defined here because the header only forward-declares TitleDataSource, and unique_ptr needs the
// complete type to delete it.
AccountsModule::~AccountsModule() = default;

}  // namespace Server
