/*
 * Gets the item catalog from the local preferences or from the server, indexes it by item id and
 * checks the active world's drops against it. Initialize tries the cached copy first and otherwise
 * sends a request whose reply arrives later in OnCatalogReceived. Both ways fill FullCatalog and
 * then call Index, which builds the map that Find and ValidateWorldDrops read. Lookups therefore
 * depend on one of the two having finished.
 */
#include "core/catalog.h"

#include <algorithm>

#include <fmt/format.h>

#include "backend/call_layer/backend_wrappers.h"
#include "backend/config/config.h"
#include "backend/game_settings.h"
#include "core/drop_check.h"
#include "core/neighbour_services.h"
#include "core/game_definitions.h"
#include "core/prestige.h"
#include "core/worlds.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/player_prefs.h"
#include "engine/fields/json_fields.h"

namespace Scripts {

void Catalog::Initialize() {
  LoadingCatalog = true;
  const Configs::Config* config = Configs::Config::Instance();
  // The cache is used only when the configuration is present and does not ask for a reload; a
  // cache that fails to load falls through to the request.
  if (config && !config->ShouldReloadCatalog && LoadCached()) {
    Engine::Log::Debug("Loaded Cached catalog");
    LoadingCatalog = false;
    return;
  }
  Backend::BackendWrappers* wrappers = Backend::BackendWrappers::Instance();
  if (!wrappers) {
    Engine::Log::Error("Cannot fetch the catalog: no server-call layer");
    return;
  }
  Backend::ServerScriptRequest<Backend::CatalogRequest> request;
  request.FunctionName = FunctionName;
  request.GeneratePlayStreamEvent = true;
  wrappers->ExecuteAzureFunction<Backend::CatalogResponse>(
      std::move(request), [handle = Engine::Handle<Catalog>(this)](const Backend::CatalogResponse& response) {
        if (Catalog* self = handle.Get()) self->OnCatalogReceived(response);
      });
}

// Returns false for an empty, unreadable or non-array cache, and a single bad entry rejects the
// whole of it.
bool Catalog::LoadCached() {
  const std::string text = Engine::PlayerPrefs::GetString(PreferenceKey);
  if (text.empty()) return false;
  Engine::Fields::Json json;
  if (!Engine::Fields::ParseJson(text, json, "cached catalog") || !json.is_array()) return false;
  std::vector<Backend::CatalogItem> items;
  items.reserve(json.size());
  for (const auto& entry : json) {
    Backend::CatalogItem item;
    if (!Engine::Fields::FromJson(entry, item, "cached catalog item")) return false;
    items.push_back(std::move(item));
  }
  // Members change only after every entry has been read, so a rejected cache leaves the current
  // catalog as it was.
  FullCatalog = std::move(items);
  CatalogItems.clear();
  Index();
  return true;
}

void Catalog::OnCatalogReceived(const Backend::CatalogResponse& response) {
  FullCatalog = response.Items;
  // The cache is written in this reversed order and LoadCached does not reverse it again, so both
  // sources give Index the same sequence. A reply of A1, B, A2 is stored as A2, B, A1, and A1 ends
  // up in the map.
  std::reverse(FullCatalog.begin(), FullCatalog.end());
  Engine::Fields::Json cache = Engine::Fields::Json::array();
  for (const auto& item : FullCatalog) cache.push_back(Engine::Fields::ToJson(item));
  Engine::PlayerPrefs::SetString(PreferenceKey, cache.dump());
  Engine::PlayerPrefs::Save();
  Index();
  LoadingCatalog = false;
}

void Catalog::Index() {
  // FullCatalog holds the reply reversed, so putting items in order lets a
  // later entry replace an earlier one: of two reply items with one id the
  // one that came first in the reply wins.
  std::map<std::string, int> seen;
  for (const auto& item : FullCatalog) {
    if (item.ItemId.empty() || item.ItemClass.empty()) {
      Engine::Log::Error("Refused a catalog item without " + std::string(item.ItemId.empty() ? "ItemId" : "ItemClass") +
                         (item.ItemId.empty() ? std::string() : ": " + item.ItemId));
      continue;
    }
    // Comparing with exactly 2 logs a repeated id once, even when it occurs three times or more.
    if (++seen[item.ItemId] == 2) Engine::Log::Error("The catalog lists item " + item.ItemId + " more than once");
    CatalogItems[item.ItemId] = item;
  }
}

// The result points into CatalogItems and is not a copy, so it must not be kept across a reload
// that clears the map. An unknown id is logged and gives null.
const Backend::CatalogItem* Catalog::Find(const std::string& itemId) const {
  auto it = CatalogItems.find(itemId);
  if (it == CatalogItems.end()) {
    Engine::Log::Assert("Key not found in dictionary: " + itemId);
    return nullptr;
  }
  return &it->second;
}

// Gathers the tables, catalog, world and event state into one input, runs the check and logs each
// line it returns. An empty result means no problem was found; missing preconditions come back as
// a line too, so they cannot pass for success.
std::vector<std::string> Catalog::ValidateWorldDrops() const {
  const Configs::Config* config = Configs::Config::Instance();
  const Worlds* worlds = Worlds::Instance();
  if (!config || !worlds || !worlds->ActiveWorldConfig) {
    Engine::Log::Error("The drop check needs the configuration and a loaded world");
    return {"The drop check needs the configuration and a loaded world"};
  }
  DropCheck::Input input;
  input.Tables = config;
  // The input borrows the map and the tables by pointer; both outlive the call to Run below.
  input.CatalogItems = &CatalogItems;
  input.MainWorldId = GameSettings::SettingsOrDefaults().MainWorldId;
  input.ConfigWorldId = worlds->ActiveWorldConfig->ConfigId;
  input.NumPrestigesToTest = NumPrestigesToTest;
  input.ProcessAllItems = ProcessAllItems;
  input.InEvent = Neighbours::Meta().EventsInEvent();
  if (input.InEvent) {
    // The rewards of the events running now.
    const double now = Engine::Clock::Current().UtcNowSeconds();
    for (const auto& [id, event] : config->Events) {
      // The start counts as running and the end does not: an event from 100 to 200 is included at
      // 100 and left out at 200.
      if (now < event.Start || now >= event.End) continue;
      for (const auto* rewards : {&event.ProgressRewards, &event.PlacingRewards})
        for (const auto& reward : *rewards) input.EventRewards.push_back(reward.Reward);
    }
    input.EventPrestige = Prestige::SavedPrestigeCount(worlds->ActiveWorldConfig->Id);
  }
  const UI::GameDefinitions* definitions = UI::GameDefinitions::Instance();
  // Without game definitions every currency code counts as undefined.
  input.CurrencyDefined = [definitions](const std::string& code) {
    return definitions && definitions->Currencies.count(code) > 0;
  };
  std::vector<std::string> lines = DropCheck::Run(input);
  for (const std::string& line : lines) Engine::Log::Error(line);
  Engine::Log::Info(fmt::format("Drop check of world {}: {} problem(s)", input.ConfigWorldId, lines.size()));
  return lines;
}

}  // namespace Scripts
