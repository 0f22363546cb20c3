#pragma once
// The versioned game-settings request and reply, shared by the game and the
// local backend.
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/call_layer/cloud_script_response.h"
#include "backend/call_layer/default_parameters.h"
#include "engine/fields/fields.h"

namespace Scripts {

struct VersionedGameSettingsRequest : Backend::DefaultParameters {
  std::string Version;
  std::string Platform;

  VH_FIELDS_EXTENDS(VersionedGameSettingsRequest, Backend::DefaultParameters, Version, Platform)
};

struct VersionedGameSettingsResult : Backend::DefaultParameters {
  std::map<std::string, nlohmann::json> GameSettings;  // field name -> value

  VH_FIELDS_EXTENDS(VersionedGameSettingsResult, Backend::DefaultParameters, GameSettings)
};

using VersionedGameSettingsReply = Backend::CloudScriptResponseOf<VersionedGameSettingsResult>;

}  // namespace Scripts
