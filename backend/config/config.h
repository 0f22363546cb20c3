#pragma once
// Config: the downloaded configuration. At start-up it picks the version of
// the tables that applies to this player, takes them from the preferences
// cache when the cache holds exactly that version and every table, otherwise
// downloads them with "GetConfigs", then parses them and sets Ready.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "backend/call_layer/default_parameters.h"
#include "backend/config/config_loader.h"
#include "backend/config/config_tables.h"
#include "backend/wire/config_wire.h"
#include "toolkit/singleton.h"

namespace Scripts::Configs {

// What Config needs from the login and the call layer. The defaults: no title
// data, no tag, no call (a download then never answers).
struct ConfigCalls {
  // The title data of the login payload.
  std::function<std::map<std::string, std::string>()> TitleData;
  // The login saw the profile tag "forcedebugconfig".
  std::function<bool()> ForceDebugConfigs;
  // The call layer's switch that makes a debug build read the live tables.
  std::function<bool()> PullFromProd;
  // BackendLogin.ConfigVersion, sent with every server function.
  std::function<void(int)> SetBackendConfigVersion;
  // "GetConfigs" through the call layer's HTTP transport (queued).
  std::function<void(const GetConfigsRequest&, std::function<void(const GetConfigsResponse&)>)> GetConfigs;
};

class Config : public Orrindale::Singleton<Config>, public ConfigTables {
 public:
  static constexpr const char* LatestConfigVersionKey = "LatestConfigVersion";
  static constexpr const char* FunctionName = "GetConfigs";

  static const std::vector<std::string>& TitleDataKeys() { return Configs::TitleDataKeys(); }
  static ConfigCalls& Calls();

  void Initialize();
  // Parses AllConfigs into the tables (the fixed order of the loader).
  void Load();
  // The reply of "GetConfigs" (public for the call layer's callback and tests).
  void OnConfigsDownloaded(const GetConfigsResponse& response);

  // "{app version}.{config version} {first 4 of the build hash}".
  std::string Version() const;
  // The bundles of the main world; nullptr (with the lookup's assertion) when
  // the drop data has no such world.
  const std::map<std::string, BundleCustomData>* BundleData() const;
  // The forced-update gate for this build.
  bool UpdateRequired() const;

  std::map<std::string, std::string> AllConfigs;
  std::string GitHash;  // the build hash (GitHashSaver.Hash)
  int ConfigVersion = -1;
  bool Ready = false;
  bool ShouldReloadCatalog = true;
  ConfigLoadReport LastLoad;

 private:
  std::map<std::string, std::string> titleData_;
};

}  // namespace Scripts::Configs
