/*
 * Creates the inventory tables, deposits each player's starting balances and answers the inventory
 * fetch. The balances come from the currency catalog, cached per config folder for the life of the
 * process. EnsureStartingBalances is shared with code that adds currency, and a row in
 * inventory_started marks the players it has served. A fetch makes the deposit and the crate
 * recharge first and writes the payload afterwards, so the reply shows both.
 */
#include "server/inventory/inventory_module.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/core/calendar.h"
#include "engine/core/log.h"
#include "backend/wire/items_wire.h"
#include "server/inventory/inventory_reply.h"
#include "server/inventory/world_characters.h"
#include "server/items/free_crate.h"
#include "server/items/server_tables.h"

namespace Server {
namespace {

using Engine::Sql::Statement;

}  // namespace

// A NULL in remaining_uses is allowed and counts as one use when card rows are merged for the
// reply. The key of world_characters holds a player to one character per world.
std::vector<Migration> InventoryModule::Migrations() const {
  return {Migration{1,
                    "CREATE TABLE inventory_currencies ("
                    "  player_id TEXT NOT NULL, currency TEXT NOT NULL, amount INTEGER NOT NULL,"
                    "  PRIMARY KEY (player_id, currency));"
                    "CREATE TABLE inventory_items ("
                    "  instance_id TEXT PRIMARY KEY NOT NULL, player_id TEXT NOT NULL, item_id TEXT NOT NULL,"
                    "  item_class TEXT NOT NULL DEFAULT '', remaining_uses INTEGER, custom_data TEXT,"
                    "  catalog_version TEXT NOT NULL DEFAULT '', purchase_date TEXT);"
                    "CREATE INDEX inventory_items_by_player ON inventory_items (player_id);"
                    "CREATE TABLE inventory_started (player_id TEXT PRIMARY KEY NOT NULL);"
                    "CREATE TABLE world_characters ("
                    "  player_id TEXT NOT NULL, world_id TEXT NOT NULL, character_id TEXT NOT NULL,"
                    "  PRIMARY KEY (player_id, world_id));",
                    {}},
          // Card stacks are found by item id and owned cards by class, per player.
          Migration{2,
                    "CREATE INDEX inventory_items_by_player_item ON inventory_items (player_id, item_id);"
                    "CREATE INDEX inventory_items_by_player_class ON inventory_items (player_id, item_class, item_id);",
                    {}}};
}

// Returned by value, so the caller's copy does not depend on the lock. An empty result is cached
// too: a catalog that was absent or malformed at the first call is not read again while the
// process runs.
std::map<std::string, int64_t> InventoryModule::StartingBalances(const ServerSettings& settings) {
  static std::mutex mutex;
  static std::map<std::string, std::map<std::string, int64_t>> cache;  // by config folder
  std::lock_guard lock(mutex);
  auto it = cache.find(settings.ConfigFolder);
  if (it != cache.end()) return it->second;
  std::map<std::string, int64_t> balances;
  if (!settings.ConfigFolder.empty()) {
    // The catalog folder lies beside the config folder: "data/config" leads to
    // "data/catalog/currencies.json". The setting must have no trailing slash, as parent_path
    // would then only strip the slash.
    const auto path = std::filesystem::path(settings.ConfigFolder).parent_path() / "catalog" / "currencies.json";
    std::ifstream in(path);
    if (in) {
      std::stringstream text;
      text << in.rdbuf();
      // The false turns parse exceptions off. Malformed text gives a discarded value, which is no
      // array and so ends in the error logged below.
      Json currencies = Json::parse(text.str(), nullptr, false);
      if (currencies.is_array()) {
        for (const auto& c : currencies) {
          if (!c.is_object() || !c.contains("CurrencyCode") || !c["CurrencyCode"].is_string()) continue;
          const int64_t deposit = c.value("InitialDeposit", 0);
          if (deposit != 0) balances[c["CurrencyCode"].get<std::string>()] = deposit;
        }
      } else {
        Engine::Log::Error("The currency catalog " + path.string() + " is not a list; players start with nothing");
      }
    }
  }
  cache[settings.ConfigFolder] = balances;
  return balances;
}

bool InventoryModule::EnsureStartingBalances(RequestContext& ctx) {
  // Looked up first, so that a player's every later read stays a read.
  Statement known = ctx.Db.Prepare("SELECT 1 FROM inventory_started WHERE player_id = ?1");
  if (known.Bind(1, ctx.PlayerId).Step()) return true;
  // Step is false both for no row and for a failed read. Without this test a read error would be
  // taken for a new player.
  if (known.Failed()) return false;
  // The marker is written before the deposits, so both must stand or fall together in the
  // request's transaction.
  Statement started = ctx.Db.Prepare("INSERT OR IGNORE INTO inventory_started (player_id) VALUES (?1)");
  if (!started.Bind(1, ctx.PlayerId).Run()) return false;
  // OR IGNORE changes nothing when the marker already exists, so only the call that made the row
  // goes on to deposit.
  if (ctx.Db.Changes() == 0) return true;  // already deposited
  // Adds to a balance that is already there instead of replacing it: 100 held and a deposit of 50
  // give 150.
  Statement deposit = ctx.Db.Prepare(
      "INSERT INTO inventory_currencies (player_id, currency, amount) VALUES (?1, ?2, ?3) "
      "ON CONFLICT (player_id, currency) DO UPDATE SET amount = amount + excluded.amount");
  for (const auto& [currency, amount] : StartingBalances(ctx.Settings)) {
    // The one statement is run for each currency, and SQLite takes new bindings only after a
    // reset.
    deposit.Reset();
    if (!deposit.Bind(1, ctx.PlayerId).Bind(2, currency).Bind(3, amount).Run()) return false;
  }
  return true;
}

void InventoryModule::Register(ModuleRegistry& registry) {
  // A read: it writes only the first time, to deposit the starting balances.
  registry.AddFunction("FetchInventory", [](RequestContext& ctx, const Json&) {
    if (!EnsureStartingBalances(ctx)) return FunctionResult::Error("Could not read the inventory");
    // A free crate recharged by the server's clock writes once, when it is due.
    const auto& tables = ServerTables(ctx.Settings).LiveTables;
    // Without live tables the recharge is skipped and the inventory is still served.
    if (tables && !FreeCrate::Recharge(ctx, *tables)) return FunctionResult::Error("Could not read the inventory");
    std::optional<std::string> payload = WriteInventoryPayload(ctx);
    if (!payload) return FunctionResult::Error("Could not read the inventory");
    return FunctionResult::OkText(std::move(*payload));
  });

  WorldCharacters::Register(registry);
}

}  // namespace Server
