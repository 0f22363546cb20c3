#pragma once
// "GetConfigs": the request and reply of the configuration download, shared
// by the game and the local backend.
#include <map>
#include <string>
#include <vector>

#include "backend/call_layer/default_parameters.h"
#include "engine/fields/fields.h"

namespace Scripts::Configs {

struct GetConfigsRequest : Backend::DefaultParameters {
  std::vector<std::string> Keys;

  VH_FIELDS_EXTENDS(GetConfigsRequest, Backend::DefaultParameters, Keys)
};

struct GetConfigsResponse {
  std::map<std::string, std::string> Configs;  // table key -> JSON text

  VH_FIELDS(GetConfigsResponse, Configs)
};

}  // namespace Scripts::Configs
