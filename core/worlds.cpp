/*
 * Replaces the running world in one coroutine that spans several frames. LoadWorld sets the
 * loading flags and starts LoadRoutine, which moves ActiveWorldConfig, ActiveWorld and
 * SaveGame::ActiveWorldData over to the new world step by step. The order matters: old balances
 * are saved while the old configuration is still active, the new template is checked before old
 * objects are destroyed, and the record is chosen before World::Initialize runs. The lookups for
 * prestige rows and balances read the same active configuration, so their answers change partway
 * through a load.
 */
#include "core/worlds.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "backend/call_layer/backend_wrappers.h"
#include "backend/config/config.h"
#include "backend/game_settings.h"
#include "backend/rules/free_crate_rules.h"
#include "backend/save_game.h"
#include "backend/ui/orr_asset_bundles.h"
#include "core/core_services.h"
#include "core/economy.h"
#include "core/gacha.h"
#include "core/game.h"
#include "core/inventory.h"
#include "core/neighbour_services.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "toolkit/object_pool.h"
#include "toolkit/orr_assert.h"
#include "toolkit/action_extensions.h"
#include "toolkit/orr_time.h"
#include "backend/server_time/server_time.h"

namespace Scripts {
namespace {

// Works byte by byte. The lambda takes unsigned char because std::tolower is undefined for
// negative char values.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

void ShowLoadingText(const std::string& text) {
  if (Game* game = Game::Instance()) game->LoadingText(text);
}

// Compares three fields only, so rows that differ elsewhere, such as in RequiresCharacter, still
// count as the same. A match lets LoadRoutine reuse the template it already holds.
bool SameRow(const Configs::WorldConfig& a, const Configs::WorldConfig& b) {
  return a.Id == b.Id && a.ConfigId == b.ConfigId && a.WorldToLoad == b.WorldToLoad;
}

// The done action runs under a guard, as the world-loaded event does.
void SafeRun(const std::function<void()>& action) {
  // Calling an empty std::function would throw, and LoadWorld's default onDone is empty.
  if (!action) return;
  try {
    action();
  } catch (const std::exception& e) {
    Engine::Log::Error("Could not execute action successfully.");
    Engine::Log::Exception(e.what());
  } catch (...) {
    Engine::Log::Error("Could not execute action successfully.");
  }
}

// The template asset in a loaded content package (asserting lookup of the package).
std::shared_ptr<const Engine::SceneObject> LoadedTemplate(const std::string& package, const std::string& asset) {
  const auto& bundles = Orrindale::OrrAssetBundles::Bundles;
  auto it = bundles.find(package);
  // A package that is absent and one stored as null end alike: an assert, then a null template
  // that LoadRoutine turns into the loading pop-up.
  if (it == bundles.end() || !it->second) {
    Orrindale::Orr::Assert(false, "Error getting value from dictionary. Key: " + package);
    return nullptr;
  }
  return it->second->LoadTemplate(asset);
}

}  // namespace

Worlds::TemplateSource& Worlds::Templates() {
  static TemplateSource source;
  return source;
}

void Worlds::LoadWorld(const Configs::WorldConfig& world, std::optional<std::string> overrideSaveId, Action onDone) {
  if (Game* game = Game::Instance()) game->GameReady = false;
  WorldLoading = true;
  // Queued sprays belong to the world they were earned in: deposit them before it goes.
  if (auto* gacha = Gacha::Instance()) gacha->DepositQueuedSprays();
  Neighbours::Screens().LoadingScreenShow();
  Neighbours::Screens().LoadingScreenSetLoadingText("Loading World...");
  // LoadRoutine takes its arguments by value because it outlives this call. LoadMainWorld passes a
  // row held in a local optional, which is gone by the time the routine resumes from a wait.
  StartRoutine(LoadRoutine(world, std::move(overrideSaveId), std::move(onDone)));
}

std::string Worlds::SlotToGeneratorId(int index) {
  const std::vector<std::string> ids = CoreServices::Current().ActiveGeneratorIds();
  // With three active generators, positions 0 to 2 are valid; 3 or -1 logs the error and gives an
  // empty id.
  if (index < 0 || static_cast<size_t>(index) >= ids.size()) {
    Engine::Log::Error(fmt::format("No active generator at position {} (there are {})", index, ids.size()));
    return {};
  }
  return ids[static_cast<size_t>(index)];
}

std::optional<Configs::WorldConfig> Worlds::FindMainWorld() {
  const Configs::Config* config = Configs::Config::Instance();
  // Both sides are lowered, so the ids match whatever their case, and the first matching row wins.
  // A missing configuration ends in the same assert as a missing row.
  const std::string mainId = Lower(GameSettings::SettingsOrDefaults().MainWorldId);
  if (config)
    for (const auto& row : config->Worlds)
      if (Lower(row.Id) == mainId) return row;
  Orrindale::Orr::Assert(false, "No world configuration matches the main world id " + mainId);
  return std::nullopt;
}

void Worlds::ShowLoadingIssue(const std::string& worldToLoad) {
  Engine::Log::Error("Failed to load world " + worldToLoad);
  Neighbours::Screens().ShowPopUpWithReport(
      "Loading Issue",
      "Could not load world. Ensure your game is up to date and try again. If problem persists, please report it to us.",
      "Restart", "no-world", [] { Engine::Application::Quit(); });
}

void Worlds::LoadMainWorld() {
  if (auto main = FindMainWorld()) LoadWorld(*main);
}

void Worlds::UpdateWorlds(float dt) {
  if (World* world = ActiveWorld.Get()) world->UpdateWorld(dt);
}

std::vector<Configs::GeneratorSlotDefinition> Worlds::PrestigeGenerators() const {
  const Configs::Config* config = Configs::Config::Instance();
  if (!config || !ActiveWorldConfig) return {};
  // The key needs an exact prestige count: at count 7 only a row set stored for 7 is found.
  // GetWorldPrestigeConfig differs, as it falls back to a lower row. Rows go by ConfigId but the
  // count by Id, so worlds sharing a ConfigId can stand at different prestiges.
  const Configs::PrestigeKey key{ActiveWorldConfig->ConfigId, Prestige::SavedPrestigeCount(ActiveWorldConfig->Id)};
  auto it = config->Prestiges.find(key);
  if (it == config->Prestiges.end()) {
    Orrindale::Orr::Assert(false, fmt::format("Error getting value from dictionary. Key: ({}, {})", key.first, key.second));
    return {};
  }
  return it->second;
}

std::optional<Configs::WorldPrestigeConfigs> Worlds::GetWorldPrestigeConfig(int prestige) const {
  const Configs::Config* config = Configs::Config::Instance();
  if (!config || !ActiveWorldConfig) return std::nullopt;
  // With rows for prestige 0, 5 and 10, a prestige of 7 selects row 5. The row is copied out, so
  // the result does not point into the configuration.
  const auto* row = FreeCrateRules::PrestigeRow(config->WorldPrestige, ActiveWorldConfig->ConfigId, prestige);
  if (!row) return std::nullopt;
  return *row;
}

void Worlds::OnBeforeSave(WorldData& record) {
  // The time is stamped before the checks below, so a record gets it even when there is no economy
  // or active world to take balances from.
  if (auto* serverTime = Backend::ServerTime::Instance())
    record.LastTimePlayed = serverTime->TryGetServerTime().first;
  else
    record.LastTimePlayed = Orrindale::OrrTime::GetTime();
  Economy* economy = Economy::Instance();
  if (!economy || !Instance() || !Instance()->ActiveWorldConfig) return;
  record.Currency = economy->Currencies[Economy::ActiveWorldCurrency()];
  record.TotalCurrency = economy->Currencies[Economy::ActiveTotalWorldCurrency()];
}

Engine::Routine Worlds::LoadRoutine(Configs::WorldConfig world, std::optional<std::string> overrideSaveId,
                                    Action onDone) {
  // Copied now because ActiveWorldConfig is overwritten below, while the inventory step near the
  // end still needs to know which world was left.
  const std::optional<std::string> leftWorldId =
      ActiveWorldConfig ? std::optional<std::string>(ActiveWorldConfig->Id) : std::nullopt;

  // Replies of earlier calls must not arrive while the worlds swap.
  co_await Engine::Wait::Until([] {
    auto* wrappers = Backend::BackendWrappers::Instance();
    return !wrappers || wrappers->ExecutionQueue.empty();
  });

  // Must come before ActiveWorldConfig changes, while the ledger's active world is still the one
  // this record belongs to.
  if (leftWorldId && SaveGame::ActiveWorldData) OnBeforeSave(*SaveGame::ActiveWorldData);

  std::shared_ptr<const Engine::SceneObject> worldTemplate;
  // Reloading the same row, as a prestige can do, skips the package lookup and its one-frame wait.
  if (ActiveWorldConfig && SameRow(*ActiveWorldConfig, world)) {
    worldTemplate = ActiveWorldTemplate;
  } else {
    ActiveWorldConfig = world;
    const std::string package = Lower(world.WorldToLoad) + "-world";
    ShowLoadingText("Fetching Asset Bundle...");
    // Gives the loading text a frame to appear before the template lookup, which runs without
    // yielding.
    co_await Engine::Wait::NextFrame();
    worldTemplate = Templates() ? Templates()(package, world.WorldToLoad) : LoadedTemplate(package, world.WorldToLoad);
  }

  // Tested while the previous world's objects still exist, so a failed lookup destroys nothing.
  // Later steps rely on the template having a World component.
  if (!worldTemplate || !worldTemplate->GetComponent<World>()) {
    ShowLoadingIssue(world.WorldToLoad);
    co_return;
  }

  if (World* previous = ActiveWorld.Get()) {
    // CleanUp comes first because it runs on the component that DestroyImmediate removes. The
    // pools also need the old root, so they are dropped before it goes.
    previous->CleanUp();
    // The world's pooled templates go with it.
    if (auto* pools = Orrindale::ObjectPool::Instance()) pools->DropPoolsUnder(*ActiveWorldRoot);
    Engine::Scene::DestroyImmediate(ActiveWorldRoot.Get());
  }

  ShowLoadingText("Instantiating World...");
  const std::string rootName = "ActiveWorld-" + world.WorldToLoad;
  Engine::SceneObject* root = Engine::Scene::Instantiate(*worldTemplate, nullptr, &rootName);
  ActiveWorldRoot = root;
  ActiveWorld = root->GetComponent<World>();
  ActiveWorldTemplate = worldTemplate;

  // The record is keyed by saveId but the prestige count by world.Id. World "a" loaded with the
  // override "b" has its own balances yet shares the prestige of "a".
  const std::string saveId = overrideSaveId.value_or(world.Id);
  if (!SaveGame::GlobalData) SaveGame::GlobalData.emplace();
  GlobalData& global = *SaveGame::GlobalData;

  if (auto it = SaveGame::WorldData.find(saveId); it != SaveGame::WorldData.end()) {
    // Points at the entry inside SaveGame::WorldData, so changes made through it land in the
    // stored record without copying back.
    SaveGame::ActiveWorldData = &it->second;
  } else {
    ::Scripts::WorldData fresh;
    fresh.Version = ::Scripts::WorldData::CurrentVersion;
    fresh.GameStartTime = global.GameTime;
    fresh.RealStartTime = Orrindale::OrrTime::GetTime();
    SaveGame::ActiveWorldData = &(SaveGame::WorldData[saveId] = std::move(fresh));

    if (world.RequiresCharacter && !global.WorldToCharacterId.contains(saveId)) {
      // Cleared before the request goes out; a true left by an earlier grant would end the wait
      // below at once.
      characterCreated_ = false;
      Backend::ServerScriptRequest<GrantWorldCharacterRequest> request;
      request.FunctionName = "GrantWorldCharacter";
      request.FunctionParameter.WorldId = saveId;
      // Only the request carries the changed id: "x;y" is sent as "x_y", while the reply is stored
      // under "x;y", the key the contains check uses.
      std::replace(request.FunctionParameter.WorldId->begin(), request.FunctionParameter.WorldId->end(), ';', '_');
      if (auto* wrappers = Backend::BackendWrappers::Instance()) {
        // The callback holds a handle instead of a bare pointer, as the reply may come after this
        // object is gone. The character id is stored either way.
        wrappers->ExecuteAzureFunction<GrantWorldCharacterResponse>(
            std::move(request), [self = Engine::Handle<Worlds>(this), saveId](const GrantWorldCharacterResponse& reply) {
              if (SaveGame::GlobalData) SaveGame::GlobalData->WorldToCharacterId[saveId] = reply.CharacterId;
              if (Worlds* worlds = self.Get()) worlds->characterCreated_ = true;
            });
      }
      ShowLoadingText("Creating Event Character...");
      co_await Engine::Wait::Until([this] { return characterCreated_; });
    }

    SaveGame::GlobalData->VisitedWorlds.push_back(saveId);
    // A new world starts with a little money, kept in the record and the ledger.
    const double grant = 45 * GLOBAL_CURRENCY_MODIFIER;
    SaveGame::ActiveWorldData->Currency = grant;
    SaveGame::ActiveWorldData->TotalCurrency = grant;
    // The ledger needs the grant too, since OnBeforeSave overwrites the record's Currency with the
    // ledger balance and would otherwise erase it.
    if (Economy* economy = Economy::Instance()) economy->Deposit(Economy::ActiveWorldCurrency(), grant);
  }

  // Indexing creates a count of 0 on the first visit, so a new world starts at prestige 0.
  int& prestige = SaveGame::GlobalData->WorldIdToPrestigeCount[world.Id];
  Engine::Log::Info(fmt::format("Loading {} on prestige {}", world.Id, prestige));
  WorldPrestigeConfigs = GetWorldPrestigeConfig(prestige);
  if (!WorldPrestigeConfigs)
    Engine::Log::Error(fmt::format("No prestige row of world {} applies to prestige {}", world.ConfigId, prestige));

  // True on the first load and on a change of world; reloading the same world keeps the inventory
  // already fetched.
  if (!leftWorldId || *leftWorldId != world.Id) {
    if (Inventory* inventory = Inventory::Instance()) {
      inventory->FetchInventory();
      ShowLoadingText("Fetching Items...");
      Engine::Handle<Inventory> handle(inventory);
      // The handle also ends the wait if the inventory is destroyed meanwhile.
      co_await Engine::Wait::Until([handle] { return !handle || handle->InventoryReady; });
    }
    Neighbours::Meta().EventsCheckPreviousEvent();
  }

  Game* game = Game::Instance();
  if (game) game->GameReady = true;
  if (World* active = ActiveWorld.Get()) active->Initialize();
  // Cleared before the callbacks, so onDone and the WorldLoaded listeners see an initialised world
  // and no load in progress. onDone runs first, and SafeRun keeps its exceptions from stopping the
  // steps after it.
  WorldLoading = false;
  SafeRun(onDone);
  Orrindale::ActionExtensions::SafeFire(WorldLoaded);
  if (game) game->FinishedEverything = true;
  SaveGame::LoadedWorlds.insert(saveId);
}

}  // namespace Scripts
