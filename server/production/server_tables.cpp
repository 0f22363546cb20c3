#include "server/production/server_tables.h"

#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "backend/config/config_folder.h"
#include "backend/config/config_loader.h"
#include "engine/core/log.h"
#include "engine/fields/json_fields.h"
#include "server/core/refusal_log.h"
#include "server/inventory/inventory_module.h"

namespace Server::Production {

namespace {

struct FolderState {
  std::shared_ptr<const Scripts::Configs::ConfigTables> Tables;
  std::shared_ptr<const Scripts::GameSettingsObject> Settings;
  nlohmann::json Raw = nlohmann::json::object();
};

const FolderState& State(const ServerSettings& settings) {
  static std::mutex mutex;
  static std::map<std::string, FolderState> cache;
  std::lock_guard lock(mutex);
  FolderState& state = cache[settings.ConfigFolder];
  if (!state.Tables) {
    auto tables = std::make_shared<Scripts::Configs::ConfigTables>();
    auto gameSettings = std::make_shared<Scripts::GameSettingsObject>();
    Scripts::Configs::ConfigFolder folder;
    if (!settings.ConfigFolder.empty() && Scripts::Configs::ReadConfigFolder(settings.ConfigFolder, folder)) {
      Scripts::Configs::ConfigLoadInput input;
      input.AllConfigs = &folder.Tables;
      input.GateApplies = false;
      Scripts::Configs::LoadConfigTables(*tables, input);
      if (auto it = folder.Tables.find("GameSettings"); it != folder.Tables.end()) {
        const nlohmann::json json = nlohmann::json::parse(it->second, nullptr, false);
        if (json.is_object()) {
          state.Raw = json;
          Engine::Fields::ReadContext read;
          read.What = "server game settings";
          Engine::Fields::FromJson(json, *gameSettings, read);
        }
      }
    }
    state.Tables = tables;
    state.Settings = gameSettings;
  }
  return state;
}

}  // namespace

std::shared_ptr<const Scripts::Configs::ConfigTables> Tables(const ServerSettings& settings) {
  return State(settings).Tables;
}

std::shared_ptr<const Scripts::GameSettingsObject> Settings(const ServerSettings& settings) {
  return State(settings).Settings;
}

const nlohmann::json& RawSettings(const ServerSettings& settings) { return State(settings).Raw; }

const Scripts::Configs::WorldConfig* RequestWorld(const Scripts::Configs::ConfigTables& tables,
                                                  const Backend::DefaultParameters& args) {
  for (const std::optional<std::string>* id : {&args.NonConfigWorldId, &args.WorldId}) {
    if (!*id || (*id)->empty()) continue;
    for (const auto& w : tables.Worlds)
      if (w.Id == **id) return &w;
  }
  if (args.WorldId && !args.WorldId->empty())
    for (const auto& w : tables.Worlds)
      if (w.ConfigId == *args.WorldId) return &w;
  return nullptr;
}

bool DeviceHeldCurrency(const Scripts::Configs::ConfigTables& tables, const std::string& currency) {
  for (const auto& w : tables.Worlds) {
    const std::string soft = w.SoftCurrencyDefinition.empty() ? w.Id + "_Soft" : w.SoftCurrencyDefinition;
    if (currency == soft || currency == soft + "_Total") return true;
  }
  return currency.ends_with("_Soft") || currency.ends_with("_Soft_Total");
}

std::optional<int64_t> Balance(RequestContext& ctx, const std::string& currency) {
  if (!InventoryModule::EnsureStartingBalances(ctx)) return std::nullopt;
  auto q = ctx.Db.Prepare("SELECT amount FROM inventory_currencies WHERE player_id = ?1 AND currency = ?2");
  q.Bind(1, ctx.PlayerId).Bind(2, currency);
  if (q.Step()) return q.Int(0);
  if (q.Failed()) return std::nullopt;
  return 0;
}

bool AddCurrency(RequestContext& ctx, const std::string& currency, int64_t delta) {
  const std::optional<int64_t> balance = Balance(ctx, currency);
  if (!balance || *balance + delta < 0) return false;
  auto q = ctx.Db.Prepare(
      "INSERT INTO inventory_currencies (player_id, currency, amount) VALUES (?1, ?2, ?3) "
      "ON CONFLICT (player_id, currency) DO UPDATE SET amount = excluded.amount");
  return q.Bind(1, ctx.PlayerId).Bind(2, currency).Bind(3, *balance + delta).Run();
}

bool Refuse(FunctionResult& result, std::string message, bool reload) {
  LogRefusal("Production", message);
  result = FunctionResult::Error(std::move(message), reload);
  return false;
}

}  // namespace Server::Production
