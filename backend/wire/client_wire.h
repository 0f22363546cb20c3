#pragma once
// Reply records of the backend's client requests (player data and server
// scripts), as the game reads them and the local backend writes them.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/fields/fields.h"

namespace Backend {

struct UserDataRecord {
  std::string Value;
  std::string LastUpdated;

  VH_FIELDS(UserDataRecord, Value, LastUpdated)
};

struct ScriptError {
  std::string Error;  // e.g. "CloudScriptNotFound"
  std::string Message;
  std::string StackTrace;

  VH_FIELDS(ScriptError, Error, Message, StackTrace)
};

struct ExecuteScriptResult {
  std::string FunctionName;
  nlohmann::json FunctionResult;  // null when the script returned nothing
  std::vector<std::string> LogMessages;
  std::optional<ScriptError> Error;

  VH_FIELDS(ExecuteScriptResult, FunctionName, FunctionResult, LogMessages, Error)
};

}  // namespace Backend
