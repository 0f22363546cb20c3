#include "server/inventory/inventory_module.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/core/calendar.h"
#include "engine/core/log.h"
#include "engine/net/crypto.h"
#include "backend/wire/items_wire.h"
#include "server/items/free_crate.h"
#include "server/items/server_tables.h"

namespace Server {
namespace {

using Engine::Sql::Statement;

Json ItemRow(const Statement& q) {
  Json item = {{"ItemInstanceId", q.Text(0)}, {"ItemId", q.Text(1)}, {"ItemClass", q.Text(2)},
               {"CatalogVersion", q.Text(5)}};
  if (!q.IsNull(3)) item["RemainingUses"] = q.Int(3);
  if (!q.IsNull(4)) {
    Json custom = Json::parse(q.Text(4), nullptr, false);
    if (custom.is_object()) item["CustomData"] = custom;
  }
  if (!q.IsNull(6)) item["PurchaseDate"] = q.Text(6);
  return item;
}

}  // namespace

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

std::map<std::string, int64_t> InventoryModule::StartingBalances(const ServerSettings& settings) {
  static std::mutex mutex;
  static std::map<std::string, std::map<std::string, int64_t>> cache;  // by config folder
  std::lock_guard lock(mutex);
  auto it = cache.find(settings.ConfigFolder);
  if (it != cache.end()) return it->second;
  std::map<std::string, int64_t> balances;
  if (!settings.ConfigFolder.empty()) {
    const auto path = std::filesystem::path(settings.ConfigFolder).parent_path() / "catalog" / "currencies.json";
    std::ifstream in(path);
    if (in) {
      std::stringstream text;
      text << in.rdbuf();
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
  Statement started = ctx.Db.Prepare("INSERT OR IGNORE INTO inventory_started (player_id) VALUES (?1)");
  if (!started.Bind(1, ctx.PlayerId).Run()) return false;
  if (ctx.Db.Changes() == 0) return true;  // already deposited
  Statement deposit = ctx.Db.Prepare(
      "INSERT INTO inventory_currencies (player_id, currency, amount) VALUES (?1, ?2, ?3) "
      "ON CONFLICT (player_id, currency) DO UPDATE SET amount = amount + excluded.amount");
  for (const auto& [currency, amount] : StartingBalances(ctx.Settings)) {
    deposit.Reset();
    if (!deposit.Bind(1, ctx.PlayerId).Bind(2, currency).Bind(3, amount).Run()) return false;
  }
  return true;
}

void InventoryModule::Register(ModuleRegistry& registry) {
  registry.AddFunction("FetchInventory", [](RequestContext& ctx, const Json&) {
    if (!EnsureStartingBalances(ctx)) return FunctionResult::Error("Could not read the inventory");
    const auto& tables = ServerTables(ctx.Settings).LiveTables;
    if (tables && !FreeCrate::Recharge(ctx, *tables)) return FunctionResult::Error("Could not read the inventory");
    Json currencies = Json::object();
    Statement balances = ctx.Db.Prepare("SELECT currency, amount FROM inventory_currencies WHERE player_id = ?1");
    balances.Bind(1, ctx.PlayerId);
    while (balances.Step()) {
      // The fetch overwrites the device's ledger: a world's soft currency is
      // the device's own and never comes from here.
      const std::string code = balances.Text(0);
      if (!IsDeviceHeldCurrency(tables.get(), code)) currencies[code] = balances.Int(1);
    }
    Json items = Json::array();
    Statement owned = ctx.Db.Prepare(
        "SELECT instance_id, item_id, item_class, remaining_uses, custom_data, catalog_version, purchase_date "
        "FROM inventory_items WHERE player_id = ?1 ORDER BY rowid");
    owned.Bind(1, ctx.PlayerId);
    std::map<std::string, size_t> cardAt;  // one instance per card id: stacks are merged
    while (owned.Step()) {
      Json item = ItemRow(owned);
      const std::string itemClass = item["ItemClass"].get<std::string>();
      if (!Backend::ItemClasses::IsCard(itemClass)) {
        items.push_back(std::move(item));
        continue;
      }
      const std::string id = item["ItemId"].get<std::string>();
      if (!item.contains("CustomData") || !item["CustomData"].is_object()) item["CustomData"] = Json::object();
      if (!item["CustomData"].contains("Rank")) item["CustomData"]["Rank"] = "0";
      auto [at, added] = cardAt.try_emplace(id, items.size());
      if (added) {
        items.push_back(std::move(item));
        continue;
      }
      Json& first = items[at->second];
      const int64_t sum = first.value("RemainingUses", int64_t{1}) + item.value("RemainingUses", int64_t{1});
      first["RemainingUses"] = std::min<int64_t>(sum, INT32_MAX);
    }
    if (balances.Failed() || owned.Failed()) return FunctionResult::Error("Could not read the inventory");
    return FunctionResult::Ok(Json{{"Inventory", items}, {"Currencies", currencies}});
  });

  registry.AddFunction("GrantWorldCharacter", [](RequestContext& ctx, const Json& args) {
    if (!args.is_object() || !args.contains("WorldId") || !args["WorldId"].is_string() ||
        args["WorldId"].get_ref<const std::string&>().empty())
      return FunctionResult::Error("Missing WorldId");
    const std::string worldId = args["WorldId"].get<std::string>();
    Statement existing =
        ctx.Db.Prepare("SELECT character_id FROM world_characters WHERE player_id = ?1 AND world_id = ?2");
    existing.Bind(1, ctx.PlayerId).Bind(2, worldId);
    if (existing.Step()) return FunctionResult::Ok(Json{{"CharacterId", existing.Text(0)}});
    const std::string characterId = Engine::Net::RandomHex(8);
    Statement insert =
        ctx.Db.Prepare("INSERT INTO world_characters (player_id, world_id, character_id) VALUES (?1, ?2, ?3)");
    if (!insert.Bind(1, ctx.PlayerId).Bind(2, worldId).Bind(3, characterId).Run())
      return FunctionResult::Error("Could not create the world character");
    return FunctionResult::Ok(Json{{"CharacterId", characterId}});
  });
}

}  // namespace Server
