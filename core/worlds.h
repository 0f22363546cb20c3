#pragma once
// Worlds loads a world: it saves the ledger into the record being left, takes
// the world's template from its content package, replaces the previous
// world's objects with a new copy, selects or creates the world's record,
// fetches the inventory when the world changed and runs World::Initialize.
// Start-up, prestige and events all load worlds through LoadWorld.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/call_layer/default_parameters.h"
#include "backend/config/world_config.h"
#include "backend/config/generator_configs.h"
#include "backend/records/world_data.h"
#include "core/prestige.h"
#include "core/world.h"
#include "engine/core/scene_object.h"
#include "toolkit/event.h"
#include "toolkit/singleton.h"

namespace Scripts {

struct GrantWorldCharacterRequest : Backend::DefaultParameters {
  VH_FIELDS_EXTENDS(GrantWorldCharacterRequest, Backend::DefaultParameters)
};

struct GrantWorldCharacterResponse {
  std::string CharacterId;
  VH_FIELDS(GrantWorldCharacterResponse, CharacterId)
};

class Worlds : public Orrindale::Singleton<Worlds> {
 public:
  using Action = std::function<void()>;
  // Finds a world template: the asset `assetName` in the loaded content
  // package `packageName`. Empty: the content packages loaded by
  // OrrAssetBundles (tests install their own).
  using TemplateSource =
      std::function<std::shared_ptr<const Engine::SceneObject>(const std::string& packageName, const std::string& assetName)>;
  static TemplateSource& Templates();

  Engine::Handle<Engine::SceneObject> ActiveWorldRoot;
  Engine::Handle<World> ActiveWorld;
  std::shared_ptr<const Engine::SceneObject> ActiveWorldTemplate;
  std::optional<Configs::WorldConfig> ActiveWorldConfig;
  Orrindale::Event<> WorldLoaded;
  bool WorldLoading = false;
  std::optional<Configs::WorldPrestigeConfigs> WorldPrestigeConfigs;

  void LoadWorld(const Configs::WorldConfig& world, std::optional<std::string> overrideSaveId = std::nullopt,
                 Action onDone = {});
  void LoadMainWorld();
  void UpdateWorlds(float dt);
  // The generator slot rows of the current prestige (asserting lookup).
  std::vector<Configs::GeneratorSlotDefinition> PrestigeGenerators() const;
  // The last prestige row of the active world with Prestige <= prestige.
  std::optional<Configs::WorldPrestigeConfigs> GetWorldPrestigeConfig(int prestige) const;
  // The generator id at that position of the active generators (a list
  // position, not a slot number); "" with an error line when there is none.
  static std::string SlotToGeneratorId(int index);
  // The main world's configuration row, or nothing (asserts) when none matches.
  static std::optional<Configs::WorldConfig> FindMainWorld();
  // The "Loading Issue" pop-up of a world that cannot be loaded (its button quits).
  static void ShowLoadingIssue(const std::string& worldToLoad);
  // Copies the server time and the active world's balances into a record before it is saved.
  static void OnBeforeSave(WorldData& record);

 private:
  Engine::Routine LoadRoutine(Configs::WorldConfig world, std::optional<std::string> overrideSaveId, Action onDone);
  bool characterCreated_ = false;
};

}  // namespace Scripts
