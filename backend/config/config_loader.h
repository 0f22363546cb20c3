#pragma once
// Parsing the configuration tables (their JSON texts) into ConfigTables, in
// the fixed order the game relies on. Pure code: the local backend and the
// tools link it too.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backend/config/config_tables.h"

namespace Scripts::Configs {

// The eighteen table keys, in order: the download request and the cache check.
const std::vector<std::string>& TitleDataKeys();

struct ConfigLoadInput {
  const std::map<std::string, std::string>* AllConfigs = nullptr;
  std::optional<std::string> YoutubeStats;  // from the login's title data
  int ConfigVersion = 0;
  std::string AppVersion;
  // The forced-update gate applies only outside the editor and debug builds.
  bool GateApplies = true;
};

struct ConfigLoadReport {
  int Errors = 0;               // error lines logged while parsing
  bool StoppedForUpdate = false;  // the forced-update gate held: later tables were not parsed
};

// True when this build must update before it may play.
bool UpdateRequired(const UpdateConfigs& update, const std::string& appVersion, bool gateApplies);

// Parses every table into `tables` (which should be freshly constructed).
// A table that is missing, not JSON or of the wrong shape logs one error and
// keeps its defaults; a bad cell or row logs and only that is skipped.
ConfigLoadReport LoadConfigTables(ConfigTables& tables, const ConfigLoadInput& input);

}  // namespace Scripts::Configs
