/*
 * Connects the hooks of the configuration, game settings, save game and user migration to the
 * login session, the call layer and the backend client. The lambdas read the session when they are
 * called, not when they are installed, so they see the login's current data. Server functions go
 * through Wrappers() and are dropped when there is no call layer, while user data goes straight to
 * BackendClient. The installation has to come before the services start: Config::Initialize, for
 * one, gives up on a download when GetConfigs is not set.
 */
#include "backend/config/backend_calls.h"

#include "backend/backend_client.h"
#include "backend/call_layer/backend_wrappers.h"
#include "backend/config/config.h"
#include "backend/game_settings.h"
#include "backend/save_game.h"
#include "backend/save_game_migration.h"
#include "engine/core/log.h"

namespace Scripts {

namespace {

using Backend::BackendWrappers;

// Gives a pointer into the session's player info, not a copy, so use it at once. A missing member
// and one that is not an object both give nullptr.
const nlohmann::json* PlayerInfoMember(const char* name) {
  const nlohmann::json& info = Backend::BackendClient::CurrentSession().PlayerInfo;
  if (!info.is_object()) return nullptr;
  auto it = info.find(name);
  return it != info.end() && it->is_object() ? &*it : nullptr;
}

// On nullptr the hooks below skip the call, so their reply callbacks do not run.
BackendWrappers* Wrappers() {
  BackendWrappers* wrappers = BackendWrappers::Instance();
  if (!wrappers) Engine::Log::Error("No call layer: the server call is dropped");
  return wrappers;
}

}  // namespace

void InstallConfigAndSaveBackendCalls() {
  Configs::ConfigCalls& config = Configs::Config::Calls();
  config.TitleData = [] {
    std::map<std::string, std::string> out;
    // Values that are not texts are kept as their JSON, so the number 12 becomes "12". Without
    // title data the map is empty.
    if (const auto* title = PlayerInfoMember("TitleData"))
      for (auto it = title->begin(); it != title->end(); ++it)
        out[it.key()] = it->is_string() ? it->get<std::string>() : it->dump();
    return out;
  };
  config.ForceDebugConfigs = [] { return Backend::BackendClient::CurrentSession().ForceDebugConfigs; };
  config.PullFromProd = [] { return BackendWrappers::PullFromProd; };
  config.SetBackendConfigVersion = [](int version) { Backend::BackendClient::EditSession().ConfigVersion = version; };
  config.GetConfigs = [](const Configs::GetConfigsRequest& request,
                         std::function<void(const Configs::GetConfigsResponse&)> onReply) {
    if (BackendWrappers* w = Wrappers())
      w->ExecuteAzureFunction<Configs::GetConfigsResponse>(
          Backend::ServerScriptRequest<Configs::GetConfigsRequest>{Configs::Config::FunctionName, request, {}, {}},
          std::move(onReply));
  };

  // Folds both outcomes into one reply type: Success tells them apart, and a refusal passes its
  // error text and reload flag on for the receiver to act on.
  GameSettings::Calls().ExecuteEntity = [](const std::string& name, const VersionedGameSettingsRequest& request,
                                           std::function<void(const VersionedGameSettingsReply&)> onReply) {
    if (BackendWrappers* w = Wrappers())
      w->ExecuteEntity<VersionedGameSettingsResult>(
          Backend::ServerScriptRequest<VersionedGameSettingsRequest>{name, request, {}, true},
          [onReply](const VersionedGameSettingsResult& result) {
            VersionedGameSettingsReply reply;
            reply.Success = true;
            reply.Payload = result;
            onReply(reply);
          },
          [onReply](const Backend::CloudScriptResponse& refusal) {
            VersionedGameSettingsReply reply;
            reply.Success = false;
            reply.ErrorString = refusal.ErrorString;
            reply.ShouldClientReload = refusal.ShouldClientReload;
            onReply(reply);
          });
  };

  SaveGameCalls& save = SaveGame::Calls();
  // Expects the login data in the shape UserData, then the save key, then a text "Value". Any
  // other shape gives no value, which differs from a stored empty text.
  save.LoginGlobalData = []() -> std::optional<std::string> {
    const auto* userData = PlayerInfoMember("UserData");
    if (!userData) return std::nullopt;
    auto it = userData->find(SaveGame::GlobalSaveDataKey);
    if (it == userData->end() || !it->is_object() || !it->contains("Value") || !(*it)["Value"].is_string())
      return std::nullopt;
    return (*it)["Value"].get<std::string>();
  };
  // Only the Value of each record is passed on, and an error is reduced to its report text.
  save.GetUserData = [](const std::vector<std::string>& keys, std::function<void(const SaveGameCalls::DataMap&)> ok,
                        SaveGameCalls::OnError fail) {
    Backend::BackendClient::GetUserData(
        keys,
        [ok = std::move(ok)](const std::map<std::string, Backend::UserDataRecord>& records) {
          SaveGameCalls::DataMap values;
          for (const auto& [key, record] : records) values[key] = record.Value;
          ok(values);
        },
        [fail = std::move(fail)](const Backend::BackendError& error) { fail(error.GenerateErrorReport()); });
  };
  // The client takes optional values, but every entry copied from the map holds one, so this hook
  // can set keys and never sends an empty optional.
  save.UpdateUserData = [](const SaveGameCalls::DataMap& data, std::function<void()> ok, SaveGameCalls::OnError fail) {
    std::map<std::string, std::optional<std::string>> changes(data.begin(), data.end());
    Backend::BackendClient::UpdateUserData(
        changes, std::move(ok),
        [fail = std::move(fail)](const Backend::BackendError& error) { fail(error.GenerateErrorReport()); });
  };

  UserMigration::Calls().MigrateUser = [](std::function<void()> onSuccess) {
    if (BackendWrappers* w = Wrappers())
      w->Execute(Backend::ServerScriptRequest<Backend::DefaultParameters>{UserMigration::ScriptName, {}, {}, true},
                 std::move(onSuccess));
  };
}

}  // namespace Scripts
