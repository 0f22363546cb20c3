/*
 * Chooses the configuration version for this build and player, obtains the table texts and has
 * them parsed. Initialize reads the version from the login's title data and either loads the
 * cached texts at once or requests a download, which OnConfigsDownloaded stores and loads later.
 * Both ways meet in Load and then set Ready, so the tables must not be relied on before that.
 * AllConfigs holds the texts between the two steps, and the hooks in Calls() have to be installed
 * before Initialize runs.
 */
#include "backend/config/config.h"

#include <fmt/format.h>

#include "backend/game_settings.h"
#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/player_prefs.h"
#include "engine/fields/text_fields.h"
#include "toolkit/collection_extensions.h"

namespace Scripts::Configs {

namespace {

bool GateApplies() { return !Engine::Device::IsEditor() && !Engine::Device::IsDebugBuild(); }

// A hook that is not installed counts as false.
bool Call(const std::function<bool()>& f) { return f && f(); }

}  // namespace

ConfigCalls& Config::Calls() {
  static ConfigCalls calls;
  return calls;
}

void Config::Initialize() {
  ConfigCalls& calls = Calls();
  if (GitHash.empty()) GitHash = Engine::Device::BuildHash();
  titleData_ = calls.TitleData ? calls.TitleData() : std::map<std::string, std::string>{};
  const int64_t cachedVersion = Engine::PlayerPrefs::GetInt(LatestConfigVersionKey, 0);

  bool staged;
  // Debug and editor builds read the staged tables unless PullFromProd is set. With it set they
  // follow the same rule as other builds, so the forced-debug tag can still select the staged
  // version.
  if ((Engine::Device::IsDebugBuild() || Engine::Device::IsEditor()) && !Call(calls.PullFromProd))
    staged = true;
  else
    staged = Call(calls.ForceDebugConfigs);
  // A missing entry asserts through the lookup and counts as "not deploying".
  const std::string deployingVersion = Orrindale::CollectionExtensions::Get(titleData_, std::string("DeployingVersion"));
  const bool deploying = deployingVersion == Engine::Device::AppVersion();
  // Staged wins over deploying. The version is then looked up as "_STAGED_ConfigVersion",
  // "_DEPLOYING_ConfigVersion" or plain "ConfigVersion".
  const std::string prefix = staged ? "_STAGED_" : deploying ? "_DEPLOYING_" : "";

  // An unreadable version leaves ConfigVersion at 0, which is also the default of the cached
  // version. This flag keeps that 0 from passing as a cache hit.
  bool versionRead = false;
  ConfigVersion = 0;
  if (auto it = titleData_.find(prefix + "ConfigVersion"); it != titleData_.end()) {
    int32_t version = 0;
    if (Engine::Fields::ParseText(it->second, version)) {
      ConfigVersion = version;
      versionRead = true;
    }
  }

  if (versionRead && ConfigVersion == cachedVersion) {
    AllConfigs.clear();
    bool complete = true;
    for (const auto& key : TitleDataKeys()) {
      std::string text = Engine::PlayerPrefs::GetString(key);
      // An empty preference counts as missing, and one missing table gives up the whole cache. The
      // texts gathered so far are cleared when the download arrives.
      if (text.empty()) {
        complete = false;
        break;
      }
      AllConfigs[key] = std::move(text);
    }
    if (calls.SetBackendConfigVersion) calls.SetBackendConfigVersion(ConfigVersion);
    if (complete) {
      Engine::Log::Debug("Loaded cached configs");
      Load();
      Ready = true;
      // Cleared only on a cache hit; the download path leaves the flag as it was.
      ShouldReloadCatalog = false;
      return;
    }
  } else if (calls.SetBackendConfigVersion) {
    calls.SetBackendConfigVersion(ConfigVersion);
  }

  GetConfigsRequest request;
  request.Keys = TitleDataKeys();
  if (!calls.GetConfigs) {
    Engine::Log::Error("Config: no backend call is installed for GetConfigs; the configuration cannot load");
    return;
  }
  Engine::Handle<Config> self(this);
  calls.GetConfigs(request, [self](const GetConfigsResponse& response) {
    if (self) self->OnConfigsDownloaded(response);
  });
}

// A missing table does not stop the start: Load still runs, the loader falls back to that table's
// defaults, and Ready is set.
void Config::OnConfigsDownloaded(const GetConfigsResponse& response) {
  // Only the table keys become preferences: a reply must not be able to
  // overwrite the player's other preferences (the catalog, the login method).
  AllConfigs.clear();
  bool complete = true;
  for (const auto& key : TitleDataKeys()) {
    auto it = response.Configs.find(key);
    if (it == response.Configs.end()) {
      Engine::Log::Error(fmt::format("GetConfigs did not return the table {}; it is downloaded again next start", key));
      complete = false;
      continue;
    }
    AllConfigs[key] = it->second;
    Engine::PlayerPrefs::SetString(key, it->second);
  }
  for (const auto& [key, text] : response.Configs)
    if (!AllConfigs.contains(key)) Engine::Log::Warning("GetConfigs returned the unknown table " + key + "; it is ignored");
  // The cached version names a complete set: with a table missing, the old
  // version's copy of it would be read as current at the next start.
  if (complete) Engine::PlayerPrefs::SetInt(LatestConfigVersionKey, ConfigVersion);
  if (!Engine::PlayerPrefs::Save()) Engine::Log::Error("Config: the downloaded tables could not be stored");
  Load();
  Ready = true;
}

// Only the ConfigTables part is reset, so AllConfigs, ConfigVersion and the title data survive for
// the parse. YoutubeStats comes from the title data and not from a table.
void Config::Load() {
  // A fresh set of tables: the parse fills every one from the texts.
  static_cast<ConfigTables&>(*this) = ConfigTables{};
  ConfigLoadInput input;
  input.AllConfigs = &AllConfigs;
  if (auto it = titleData_.find("YoutubeStats"); it != titleData_.end()) input.YoutubeStats = it->second;
  input.ConfigVersion = ConfigVersion;
  input.AppVersion = Engine::Device::AppVersion();
  input.GateApplies = GateApplies();
  LastLoad = LoadConfigTables(*this, input);
}

std::string Config::Version() const {
  // Until the configuration's version is known, the version has no suffix for it.
  std::string text = Engine::Device::AppVersion();
  if (ConfigVersion >= 0) text += fmt::format(".{}", ConfigVersion);
  const std::string hash = GitHash.empty() ? Engine::Device::BuildHash() : GitHash;
  if (!hash.empty()) text += " " + hash.substr(0, 4);
  return text;
}

// The pointer leads into the loaded tables, so it must not be kept across another Load. The lookup
// after a miss is there for its assertion alone.
const std::map<std::string, BundleCustomData>* Config::BundleData() const {
  const std::string& world = GameSettings::SettingsOrDefaults().MainWorldId;
  auto it = ConfigBundleData.find(world);
  if (it != ConfigBundleData.end()) return &it->second;
  (void)Orrindale::CollectionExtensions::Get(ConfigBundleData, world, "dictionary");
  return nullptr;
}

bool Config::UpdateRequired() const {
  return Configs::UpdateRequired(UpdateConfigs, Engine::Device::AppVersion(), GateApplies());
}

}  // namespace Scripts::Configs
