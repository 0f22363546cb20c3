/*
 * Serves configuration tables and game settings from a folder on disk, and pays the migration
 * reward. The folder is read into a process-wide cache; table requests first copy its live and
 * staged versions into the database and then answer from there, which keeps older versions
 * available. Game settings come straight from the cached live tables, with overrides merged in,
 * and the bucket served is recorded before the reply goes out. The migration uses the same cached
 * tables to bound the prestige counts it pays for.
 */
#include "server/modules/config_module.h"

#include <algorithm>

#include <fmt/format.h>

#include "backend/config/config_folder.h"
#include "backend/records/global_data.h"
#include "backend/records/record_reader.h"
#include "backend/wire/config_wire.h"
#include "backend/wire/game_settings_wire.h"
#include "engine/core/log.h"
#include "engine/fields/text_fields.h"
#include "server/core/player_store.h"
#include "server/inventory/inventory_module.h"
#include "server/modules/prestige_counts.h"
#include "server/run/player_bucket.h"

namespace Server {

namespace {

using Engine::Sql::Database;

// One folder as read from disk. Staged stays empty when the folder has no staged tables; for an
// empty or unreadable folder path Live stays 0.
struct FolderVersions {
  int Live = 0;
  std::optional<int> Staged;
  Scripts::Configs::ConfigFolder Folder;
};

// A missing key and a text that does not parse as a number both give the fallback.
int VersionOf(const std::map<std::string, std::string>& titleData, const std::string& key, int fallback) {
  auto it = titleData.find(key);
  int32_t v = 0;
  if (it != titleData.end() && Engine::Fields::ParseText(it->second, v)) return v;
  return fallback;
}

// The folder, read once per folder path.
const FolderVersions& Folder(const ServerSettings& settings) {
  static std::mutex mutex;
  static std::map<std::string, FolderVersions> cache;
  // The lock covers the first read as well, so two requests cannot fill the same entry at once.
  // The returned reference stays usable after unlocking because map nodes do not move and no entry
  // is erased or changed once filled.
  std::lock_guard lock(mutex);
  auto [it, added] = cache.try_emplace(settings.ConfigFolder);
  // Only the call that created the entry reads the disk. Later edits to the folder are not seen
  // until the process restarts.
  if (added && !settings.ConfigFolder.empty()) {
    FolderVersions& f = it->second;
    if (Scripts::Configs::ReadConfigFolder(settings.ConfigFolder, f.Folder)) {
      f.Live = VersionOf(f.Folder.TitleData, "ConfigVersion", 0);
      if (!f.Folder.StagedTables.empty())
        f.Staged = VersionOf(f.Folder.TitleData, "_STAGED_ConfigVersion", f.Live);
    }
  }
  return it->second;
}

// Rows already stored for a version and key are kept, so changed table contents reach clients only
// under a new version number. A key the version did not have yet is still added.
bool StoreVersion(Database& db, int version, const std::map<std::string, std::string>& tables) {
  auto st = db.Prepare("INSERT OR IGNORE INTO config_tables (version, key, value) VALUES (?1, ?2, ?3)");
  for (const auto& [key, value] : tables) {
    st.Reset();
    if (!st.Bind(1, static_cast<int64_t>(version)).Bind(2, key).Bind(3, value).Run()) return false;
  }
  return true;
}

// The folder's versions, recorded in the database (first one wins for a version).
bool EnsureFolderStored(RequestContext& ctx) {
  const FolderVersions& f = Folder(ctx.Settings);
  if (!StoreVersion(ctx.Db, f.Live, f.Folder.Tables)) return false;
  // A staged set without its own version number takes the live number and is skipped here;
  // otherwise its new keys would be mixed into the live version.
  if (f.Staged && *f.Staged != f.Live && !StoreVersion(ctx.Db, *f.Staged, f.Folder.StagedTables)) return false;
  return true;
}

// An unknown version gives an empty map, which GetConfigs takes as the sign to fall back to the
// live tables.
std::map<std::string, std::string> TablesOf(Database& db, int version) {
  std::map<std::string, std::string> out;
  auto st = db.Prepare("SELECT key, value FROM config_tables WHERE version = ?1");
  st.Bind(1, static_cast<int64_t>(version));
  while (st.Step()) out[st.Text(0)] = st.Text(1);
  return out;
}

}  // namespace

std::vector<Migration> ConfigModule::Migrations() const {
  return {Migration{1,
                    "CREATE TABLE config_tables ("
                    "  version INTEGER NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,"
                    "  PRIMARY KEY (version, key));"
                    "CREATE TABLE config_user_migrations ("
                    "  player_id TEXT PRIMARY KEY NOT NULL, amount INTEGER NOT NULL, migrated_ms INTEGER NOT NULL);",
                    {}}};
}

void ConfigModule::Register(ModuleRegistry& registry) {
  using Scripts::Configs::GetConfigsRequest;
  using Scripts::Configs::GetConfigsResponse;

  registry.AddTypedFunction<GetConfigsRequest, GetConfigsResponse>(
      "GetConfigs", [](RequestContext& ctx, const GetConfigsRequest& args, GetConfigsResponse& reply,
                       FunctionResult& result) {
        // Runs on every request, so the live version has its rows before the lookup. With live
        // version 7 and rows of version 5 from earlier, a client asking for 5 gets 5, and one
        // asking for 6 gets 7.
        if (!EnsureFolderStored(ctx)) return false;
        std::map<std::string, std::string> tables = TablesOf(ctx.Db, args.ConfigVersion);
        if (tables.empty()) {
          // A version this server never had (0 = the client could not read
          // the version text): the live tables.
          tables = TablesOf(ctx.Db, Folder(ctx.Settings).Live);
        }
        if (tables.empty()) {
          // An empty answer would pass for success and leave the game on defaults.
          result = FunctionResult::Error("No configuration tables are published");
          return false;
        }
        // Requested keys the version does not hold are left out of the reply instead of failing
        // it.
        for (const auto& key : args.Keys)
          if (auto it = tables.find(key); it != tables.end()) reply.Configs[key] = it->second;
        return true;
      },
      // The game asks before any world is loaded, when its calls carry no
      // session ticket; the tables are the same for every player.
      Access::Anonymous);

  registry.AddTypedFunction<Scripts::VersionedGameSettingsRequest, Scripts::VersionedGameSettingsResult>(
      "getEntityVersionedGameSettings",
      [](RequestContext& ctx, const Scripts::VersionedGameSettingsRequest& args,
         Scripts::VersionedGameSettingsResult& reply, FunctionResult& result) {
        const FolderVersions& f = Folder(ctx.Settings);
        auto it = f.Folder.Tables.find("GameSettings");
        if (it == f.Folder.Tables.end()) {
          result = FunctionResult::Error("No game settings are configured");
          return false;
        }
        // With exceptions off, broken text gives a discarded value, which the object check below
        // turns into an error reply.
        Json settings = Json::parse(it->second, nullptr, /*allow_exceptions=*/false);
        if (!settings.is_object()) {
          result = FunctionResult::Error("The game settings are not readable");
          return false;
        }
        // Optional per-version and per-platform overrides over the shared values.
        Json merged = Json::object();
        // The two override groups are held back so that they do not reach the client as settings.
        for (auto m = settings.begin(); m != settings.end(); ++m)
          if (m.key() != "ByVersion" && m.key() != "ByPlatform") merged[m.key()] = m.value();
        // The order sets the priority: the version is merged last and wins over the platform. A
        // shared value of 1, overridden by 2 for the platform and 3 for the version, is served as
        // 3. The merge is shallow, so a nested object is replaced whole.
        for (const auto& [group, name] : {std::pair{"ByPlatform", args.Platform}, std::pair{"ByVersion", args.Version}})
          if (settings.contains(group) && settings[group].is_object() && settings[group].contains(name) &&
              settings[group][name].is_object())
            merged.update(settings[group][name]);
        for (auto m = merged.begin(); m != merged.end(); ++m) reply.GameSettings[m.key()] = m.value();
        // The goals of a test bucket are checked against what was served here.
        const auto bucket = merged.find("BucketName");
        // A missing or non-text bucket is recorded as an empty name. When recording fails the
        // settings are withheld, so the client does not play on settings the server has no record
        // of.
        if (!PlayerBucket::RecordServed(ctx, bucket != merged.end() && bucket->is_string() ? bucket->get<std::string>()
                                                                                           : std::string())) {
          result = FunctionResult::Error("Could not record the settings served");
          return false;
        }
        return true;
      });

  registry.AddFunction("migrateUser", [](RequestContext& ctx, const Json&) {
    std::optional<std::string> text =
        PlayerStore::GetValue(ctx.Db, ctx.PlayerId, PlayerStore::DataKind::Player, "Global_Data");
    Scripts::GlobalData data;
    if (!text || !Scripts::Records::Read(*text, data, "GlobalData"))
      return FunctionResult::Error("No readable account record to migrate");
    // Looked up before the version check, so a player whose record has since moved past version 2
    // still gets the first amount again.
    auto done = ctx.Db.Prepare("SELECT amount FROM config_user_migrations WHERE player_id = ?1");
    done.Bind(1, ctx.PlayerId);
    if (done.Step()) return FunctionResult::Ok(Json{{"Amount", done.Int(0)}});  // granted before: same answer
    if (data.Version > 2) return FunctionResult::Error("No migration is due for this account");
    // The record is the client's own writing: only known worlds count, each
    // no higher than its last prestige row.
    const FolderVersions& folder = Folder(ctx.Settings);
    // Without the prestige table the bounds are empty, no world counts, and the amount is that of
    // a single prestige.
    auto table = folder.Folder.Tables.find("WorldPrestige");
    const LastPrestigeRows bounds =
        table == folder.Folder.Tables.end() ? LastPrestigeRows{} : ReadLastPrestigeRows(table->second);
    // Starts at 1, so an account without any counted prestige still gets 500. A recorded count of
    // 12 in a world whose last row is 10 counts as 10 and pays 5000.
    int best = 1;
    for (const auto& [world, count] : TrustedPrestigeCounts(ctx, data, bounds)) best = std::max(best, count);
    const int64_t amount = best * MigrationRewardPerPrestige;
    if (!InventoryModule::EnsureStartingBalances(ctx)) return FunctionResult::Error("Could not read the balances");
    auto record = ctx.Db.Prepare(
        "INSERT INTO config_user_migrations (player_id, amount, migrated_ms) VALUES (?1, ?2, ?3)");
    // Adds to an existing balance or creates it: 200 plus a grant of 1500 becomes 1700, and no row
    // becomes 1500.
    auto grant = ctx.Db.Prepare(
        "INSERT INTO inventory_currencies (player_id, currency, amount) VALUES (?1, ?2, ?3) "
        "ON CONFLICT(player_id, currency) DO UPDATE SET amount = amount + excluded.amount");
    // The record goes first: player_id is its primary key, so a second insert for the same player
    // fails and the grant after it is not run.
    if (!record.Bind(1, ctx.PlayerId).Bind(2, amount).Bind(3, ctx.NowMs).Run() ||
        !grant.Bind(1, ctx.PlayerId).Bind(2, std::string_view(MigrationCurrency)).Bind(3, amount).Run())
      return FunctionResult::Error("Could not grant the migration reward");
    return FunctionResult::Ok(Json{{"Amount", amount}});
  });
}

}  // namespace Server
