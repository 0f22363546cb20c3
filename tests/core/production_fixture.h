/*
 * Builds a small main world in memory, so that a test can check production against numbers it
 * chose itself. SetUp installs a fake clock and the services with one world configuration; Load
 * then adds the world root, stores the save record and turns each spec into a slot row, a stat row
 * and a definition before Generators builds from them. Load uses the services, so it must come
 * after SetUp. The clock, the save records, the VIP state and the battery switch are static and
 * outlive a test, which is why TearDown sets them back.
 */
#pragma once
// A loaded main world for the production tests: configuration, ledger,
// records and a world root holding Generators and BatterySystem, built from
// explicit generator rows (no content packages).
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backend/config/config.h"
#include "backend/save_game.h"
#include "core/battery_system.h"
#include "core/economy.h"
#include "core/generators.h"
#include "core/inventory.h"
#include "core/managers.h"
#include "core/vip_state.h"
#include "core/worlds.h"
#include "engine/core/clock.h"
#include "tests/support/test_support.h"

namespace ProductionTest {

// The defaults let a test write just the leading fields: {"a", 2, 10} is generator "a" with a
// production time of 2 seconds and a base revenue of 10.
struct GeneratorSpec {
  std::string Id;
  float ProductionTime = 1;
  double RevenueBase = 1;
  double Coefficient = 1.1;
  double Mult = 10;
  double Add = 0;
  std::vector<std::pair<uint32_t, double>> Milestones = {};
};

class ProductionWorld : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Time starts at a fixed instant, so results do not depend on when the tests run. The fixture
    // keeps its own pointer to the clock it installs.
    clock = std::make_shared<Engine::FakeClock>(1767225600.0);
    Engine::Clock::Install(clock);
    auto* services = Engine::SceneObject::Create("Services");
    config = services->AddComponent<Scripts::Configs::Config>();
    worlds = services->AddComponent<Scripts::Worlds>();
    economy = services->AddComponent<Scripts::Economy>();
    inventory = services->AddComponent<Scripts::Inventory>();
    Scripts::Configs::WorldConfig main;
    main.Id = "main";
    main.ConfigId = "main";
    main.WorldToLoad = "Main";
    main.SoftCurrencyDefinition = "main_Soft";
    main.SecondaryCurrency = "main_Secondary";
    config->Worlds = {main};
    // This cached id is static and would otherwise carry over from an earlier test.
    Scripts::Economy::CachedActiveWorldId.clear();
    Scripts::SaveGame::GlobalData = Scripts::GlobalData::NewAccount();
    Scripts::VipState::SetForTests(false);
    Scripts::BatterySystem::Enabled = true;
  }
  void TearDown() override {
    Scripts::VipState::SetForTests(false);
    Scripts::BatterySystem::Enabled = true;
    Scripts::SaveGame::ClearRecords();
    Engine::Clock::UseSystemClock();
    EngineTest::TearDown();
  }

  // Loads the main world with these generators (slot = list position).
  Scripts::Generators& Load(const std::vector<GeneratorSpec>& specs, Scripts::WorldData record = {}) {
    worlds->ActiveWorldConfig = config->Worlds[0];
    root = Engine::SceneObject::Create("ActiveWorld-Main");
    worlds->ActiveWorld = root->AddComponent<Scripts::World>();
    generators = root->AddComponent<Scripts::Generators>();
    root->AddComponent<Scripts::BatterySystem>();
    managers = root->AddComponent<Scripts::Managers>();
    // The record is moved into the save game first and its address is taken from there, because
    // the parameter itself is gone once Load returns.
    Scripts::SaveGame::WorldData["main"] = std::move(record);
    Scripts::SaveGame::ActiveWorldData = &Scripts::SaveGame::WorldData["main"];
    economy->ReloadActiveWorld();
    // Both lists start empty, so a second Load does not add its rows to those of the first.
    rows.clear();
    config->GeneratorSlots.clear();
    for (size_t i = 0; i < specs.size(); ++i) {
      const GeneratorSpec& s = specs[i];
      Scripts::Configs::GeneratorSlotDefinition row;
      row.Slot = static_cast<int32_t>(i);
      row.Id = s.Id;
      row.AutomationCost = 100;
      row.Milestone = s.Milestones;
      rows.push_back(row);
      Scripts::Configs::GeneratorStatConfig stat;
      stat.World = "main";
      stat.Id = s.Id;
      stat.InitialCost = 5;
      stat.Coefficient = s.Coefficient;
      stat.ProductionTime = s.ProductionTime;
      stat.RevenueBase = s.RevenueBase;
      stat.Mult = s.Mult;
      stat.Add = s.Add;
      config->GeneratorSlots.push_back(stat);
      // The definition is stored under the same id as the two rows, and before Build runs.
      auto definition = std::make_shared<Scripts::AssetDefinitions::GenratorDefinition>();
      definition->Id = s.Id;
      definition->DisplayName = s.Id;
      generators->Definitions[s.Id] = definition;
    }
    generators->Build(rows, config->GeneratorSlots, "main", *Scripts::SaveGame::ActiveWorldData);
    return *generators;
  }

 public:
  // An owned item with one tier (money a * b^rank, time c * d^rank) affecting `affect`.
  Scripts::ItemInstance& Own(Scripts::ItemType type, const std::string& id, const std::string& affect, double money,
                             double time = 1, int rank = 0, int count = 1) {
    Scripts::ItemInstance item;
    item.ItemId = id;
    item.Definition.Id = id;
    item.Definition.Type = type;
    item.Definition.World = "main";
    item.Definition.AffectId = affect;
    item.Definition.Rarity = Scripts::Rarity::Common;
    // Both growth factors are 1, so the rank leaves the values alone: money 3 at rank 2 gives 3 *
    // 1^2 = 3.
    item.Definition.Multipliers = {{0, {money, 1.0, time, 1.0}}};
    item.Rank = rank;
    item.ItemCount = count;
    // A type that is neither Manager nor Business lands in the gear list.
    auto& list = type == Scripts::ItemType::Manager    ? inventory->PlayerManagerInventory
                 : type == Scripts::ItemType::Business ? inventory->PlayerBusinessInventory
                                                       : inventory->PlayerGearInventory;
    list.push_back(item);
    // The reference is to the entry in the inventory, not to the local item, so a test can go on
    // changing what is owned. Take it again after another Own into the same list, since adding may
    // move the entries.
    return list.back();
  }

 protected:
  // The id has to match the SoftCurrencyDefinition given to the world in SetUp.
  double Views() const { return economy->Balance("main_Soft"); }
  void SetViews(double v) { economy->SetBalance("main_Soft", v); }
  static double Now() { return Engine::Clock::Current().UtcNowSeconds(); }

  std::shared_ptr<Engine::FakeClock> clock;
  // The fixture deletes none of these pointers. root, managers and generators stay null until
  // Load.
  Scripts::Configs::Config* config = nullptr;
  Scripts::Worlds* worlds = nullptr;
  Scripts::Economy* economy = nullptr;
  Scripts::Inventory* inventory = nullptr;
  Scripts::Managers* managers = nullptr;
  Engine::SceneObject* root = nullptr;
  Scripts::Generators* generators = nullptr;
  std::vector<Scripts::Configs::GeneratorSlotDefinition> rows;
};

}  // namespace ProductionTest
