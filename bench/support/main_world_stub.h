#pragma once
// A main world without content for the screen benchmarks: the services the
// pages read (tables, worlds, economy, inventory) and an active world root
// with its generators, booster and vidlings, on a new account's save data.
// Header-only; the benchmarks that include it link the core.
#include "backend/config/config.h"
#include "backend/save_game.h"
#include "core/battery_system.h"
#include "core/economy.h"
#include "core/generators.h"
#include "core/inventory.h"
#include "core/managers.h"
#include "core/worlds.h"
#include "engine/core/scene_object.h"

namespace BenchSupport {

struct MainWorldStub {
  Scripts::Configs::Config* Tables = nullptr;
  Scripts::Worlds* Worlds = nullptr;
  Scripts::Economy* Economy = nullptr;
  Scripts::Inventory* Inventory = nullptr;
  Engine::SceneObject* Root = nullptr;
  Scripts::Generators* Generators = nullptr;
  Scripts::Managers* Managers = nullptr;
};

inline MainWorldStub BuildMainWorldStub() {
  using namespace Scripts;
  MainWorldStub stub;
  auto* services = Engine::SceneObject::Create("Services");
  stub.Tables = services->AddComponent<Configs::Config>();
  stub.Worlds = services->AddComponent<Worlds>();
  stub.Economy = services->AddComponent<Economy>();
  stub.Inventory = services->AddComponent<Inventory>();
  Configs::WorldConfig main;
  main.Id = main.ConfigId = "main";
  main.WorldToLoad = "Main";
  main.SoftCurrencyDefinition = "main_Soft";
  stub.Tables->Worlds = {main};
  stub.Worlds->ActiveWorldConfig = main;
  Economy::CachedActiveWorldId.clear();
  SaveGame::GlobalData = GlobalData::NewAccount();
  stub.Root = Engine::SceneObject::Create("ActiveWorld-Main");
  stub.Worlds->ActiveWorld = stub.Root->AddComponent<World>();
  stub.Generators = stub.Root->AddComponent<Generators>();
  stub.Root->AddComponent<BatterySystem>();
  stub.Managers = stub.Root->AddComponent<Managers>();
  SaveGame::WorldData["main"] = {};
  SaveGame::ActiveWorldData = &SaveGame::WorldData["main"];
  stub.Economy->ReloadActiveWorld();
  return stub;
}

}  // namespace BenchSupport
