/*
 * Parses a configuration folder's live and staged tables once, keeps them for later calls, and
 * answers two questions about tables: which room rows fit a prestige count and whether a currency
 * belongs to the device. ServerTables fills a cache entry under its lock, and later calls return
 * that entry unchanged. A folder that is unset or cannot be read still gets an entry, with version
 * 0 and empty live tables.
 */
#include "server/items/server_tables.h"

#include <map>
#include <mutex>

#include "backend/config/config_folder.h"
#include "backend/config/config_loader.h"
#include "engine/core/log.h"
#include "engine/fields/text_fields.h"

namespace Server {
namespace {

// A missing key and text that does not parse as a number both give the fallback.
int VersionOf(const std::map<std::string, std::string>& titleData, const std::string& key, int fallback) {
  auto it = titleData.find(key);
  int32_t v = 0;
  if (it != titleData.end() && Engine::Fields::ParseText(it->second, v)) return v;
  return fallback;
}

std::shared_ptr<const Scripts::Configs::ConfigTables> Parse(const std::map<std::string, std::string>& tables,
                                                            const std::map<std::string, std::string>& titleData,
                                                            int version) {
  auto parsed = std::make_shared<Scripts::Configs::ConfigTables>();
  Scripts::Configs::ConfigLoadInput input;
  input.AllConfigs = &tables;
  if (auto it = titleData.find("YoutubeStats"); it != titleData.end()) input.YoutubeStats = it->second;
  input.ConfigVersion = version;
  input.GateApplies = false;
  Scripts::Configs::LoadConfigTables(*parsed, input);
  return parsed;
}

}  // namespace

const PublishedTables& ServerTables(const ServerSettings& settings) {
  static std::mutex mutex;
  static std::map<std::string, PublishedTables> cache;
  std::lock_guard lock(mutex);
  // Only the first call for a folder loads it, so a failed read is kept too and not tried again.
  // References to std::map entries survive later insertions, so the returned one stays valid after
  // the lock is released.
  auto [it, added] = cache.try_emplace(settings.ConfigFolder);
  if (added) {
    PublishedTables& p = it->second;
    Scripts::Configs::ConfigFolder folder;
    if (!settings.ConfigFolder.empty() && Scripts::Configs::ReadConfigFolder(settings.ConfigFolder, folder)) {
      p.Live = VersionOf(folder.TitleData, "ConfigVersion", 0);
      p.LiveTables = Parse(folder.Tables, folder.TitleData, p.Live);
      if (!folder.StagedTables.empty()) {
        p.Staged = VersionOf(folder.TitleData, "_STAGED_ConfigVersion", p.Live);
        // Equal versions share one parse: ForVersion tests Live first, so separate staged tables
        // could not be reached through it.
        p.StagedTables = *p.Staged == p.Live ? p.LiveTables : Parse(folder.StagedTables, folder.TitleData, *p.Staged);
      }
      if (auto gs = folder.Tables.find("GameSettings"); gs != folder.Tables.end()) {
        Json settingsJson = Json::parse(gs->second, nullptr, false);
        if (settingsJson.is_object() && settingsJson["MainWorldId"].is_string())
          p.MainWorldId = settingsJson["MainWorldId"].get<std::string>();
      }
    }
    if (p.MainWorldId.empty()) p.MainWorldId = "main";
    if (!p.LiveTables) p.LiveTables = std::make_shared<Scripts::Configs::ConfigTables>();
  }
  return it->second;
}

const std::vector<Scripts::Configs::GeneratorSlotDefinition>* SlotRows(const Scripts::Configs::ConfigTables& tables,
                                                                        const Scripts::Configs::WorldConfig& world,
                                                                        int prestige) {
  const std::vector<Scripts::Configs::GeneratorSlotDefinition>* best = nullptr;
  // Starts below 0 so that a row set at prestige 0 can win. With sets at 0, 2 and 5, a count of 3
  // passes over 5 and settles on 2.
  int bestPrestige = -1;
  for (const auto& [key, rows] : tables.Prestiges) {
    if (key.first != world.ConfigId && key.first != world.Id) continue;
    if (key.second <= prestige && key.second > bestPrestige) {
      best = &rows;
      bestPrestige = key.second;
    }
  }
  return best;
}

bool IsDeviceHeldCurrency(const Scripts::Configs::ConfigTables* tables, const std::string& code) {
  if (code == "SOFT") return true;
  auto endsWith = [&code](std::string_view tail) {
    return code.size() >= tail.size() && code.compare(code.size() - tail.size(), tail.size(), tail) == 0;
  };
  // A code ending in _Soft_Total does not end in _Soft, so it needs its own test. Both work
  // without tables, which may be null.
  if (endsWith("_Soft") || endsWith("_Soft_Total")) return true;
  if (tables)
    for (const auto& world : tables->Worlds)
      if (code == world.SoftCurrencyDefinition || code == world.Id + "_Soft" || code == world.Id + "_Soft_Total")
        return true;
  return false;
}

}  // namespace Server
