#pragma once
// GameSettings: the service that holds the game's tunable values. At start-up
// it asks the server for the settings of this app version and platform and
// builds the record field by field; a field the server does not name (or
// names with a value that does not fit) takes the local default.
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/call_layer/cloud_script_response.h"
#include "backend/call_layer/default_parameters.h"
#include "backend/game_settings_object.h"
#include "backend/wire/game_settings_wire.h"
#include "toolkit/singleton.h"

namespace Scripts {

// How the settings request reaches the backend: the entity script call of the
// call layer. The default does nothing (no reply ever comes).
struct GameSettingsCalls {
  std::function<void(const std::string& functionName, const VersionedGameSettingsRequest& request,
                     std::function<void(const VersionedGameSettingsReply&)> onReply)>
      ExecuteEntity;
};

class GameSettings : public Orrindale::Singleton<GameSettings> {
 public:
  static constexpr double GLOBAL_CURRENCY_MODIFIER = ::Scripts::GLOBAL_CURRENCY_MODIFIER;
  static constexpr const char* FunctionName = "getEntityVersionedGameSettings";
  static constexpr const char* LoadingText = "Loading GameSettings...";

  // The current record of the service; nullptr when there is no service.
  static const GameSettingsObject* Settings();
  // Settings(), or a record of defaults when there is no service yet.
  static const GameSettingsObject& SettingsOrDefaults();

  static GameSettingsCalls& Calls();

  // Registers the loading blocker and sends the settings request.
  void Initialize();
  // The server's answer (public so the call layer's callback and tests reach it).
  void OnReply(const VersionedGameSettingsReply& reply);

  // The record the server's map makes: each field from the map when it names
  // it and the value converts, else from `localDefaults`.
  static GameSettingsObject Build(const std::map<std::string, nlohmann::json>& server,
                                  const GameSettingsObject& localDefaults);

  GameSettingsObject settings;         // the scene record until the server answers
  GameSettingsObject DefaultSettings;  // the local defaults
  bool Initialized = false;
};

}  // namespace Scripts
