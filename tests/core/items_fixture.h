/*
 * Builds a small main world around real services and gives the tests helpers for card definitions
 * and backend entries. SetUp goes from configuration to active world to save record, and reloads
 * the economy last, once what it depends on is in place. Cards from another world and an id
 * present in two tables are there on purpose, to exercise the world check and the choice of list.
 * Save records and the cached world id are static, so they are cleared around each test.
 */
#pragma once
// Services for the item tests: configuration with a few cards, a loaded
// main world, the economy and the inventory.
#include <gtest/gtest.h>

#include "backend/config/config.h"
#include "backend/save_game.h"
#include "core/economy.h"
#include "core/inventory.h"
#include "core/world.h"
#include "core/worlds.h"
#include "tests/support/test_support.h"

namespace CoreTests {

class ItemsFixture : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    auto* services = Engine::SceneObject::Create("Services");
    config = services->AddComponent<Scripts::Configs::Config>();
    worlds = services->AddComponent<Scripts::Worlds>();
    economy = services->AddComponent<Scripts::Economy>();
    inventory = services->AddComponent<Scripts::Inventory>();
    Scripts::Configs::WorldConfig main;
    main.Id = "main";
    main.ConfigId = "main";
    main.SoftCurrencyDefinition = "main_Soft";
    main.SecondaryCurrency = "SC";
    config->Worlds = {main};
    // Static state outlives a test, so an id cached by an earlier one must not reach this economy.
    Scripts::Economy::CachedActiveWorldId.clear();
    AddItem(config->Managers, "vid_a", Scripts::ItemType::Manager, "main", Scripts::Rarity::Common);
    AddItem(config->Managers, "vid_fest", Scripts::ItemType::Manager, "festival", Scripts::Rarity::Common);
    AddItem(config->Businesses, "biz_a", Scripts::ItemType::Business, "main", Scripts::Rarity::Rare);
    AddItem(config->Gear, "hat", Scripts::ItemType::Gear, "", Scripts::Rarity::Common);
    AddItem(config->Gear, "vid_a", Scripts::ItemType::Gear, "", Scripts::Rarity::Common);  // also a vidling id
    // Three ranks of costs for common vidlings: (cards, price).
    config->Costs[{"main", Scripts::ItemType::Manager, Scripts::Rarity::Common}] = {{0, 10}, {2, 50}, {5, 200}};
    worlds->ActiveWorldConfig = main;
    auto* root = Engine::SceneObject::Create("ActiveWorld-Main");
    worlds->ActiveWorld = root->AddComponent<Scripts::World>();
    Scripts::SaveGame::WorldData["main"] = Scripts::WorldData{};
    // Points at the entry created just above, so that entry must exist first and stay in place for
    // the whole test.
    Scripts::SaveGame::ActiveWorldData = &Scripts::SaveGame::WorldData["main"];
    economy->ReloadActiveWorld();
  }
  void TearDown() override {
    Scripts::SaveGame::ClearRecords();
    EngineTest::TearDown();
  }
  // Stores the definition under its id and replaces an earlier one with the same id in that table.
  // The same id in another table is untouched.
  static void AddItem(std::map<std::string, Scripts::Configs::ItemDefinition>& table, const std::string& id,
                      Scripts::ItemType type, const std::string& world, Scripts::Rarity rarity) {
    Scripts::Configs::ItemDefinition d;
    d.Id = id;
    d.Type = type;
    d.World = world;
    d.Rarity = rarity;
    // Each step holds its first rank, then revenue base, revenue growth per rank, time base and
    // time growth per rank.
    d.Multipliers = {{0, {2.0, 1.5, 1.0, 1.0}}, {10, {100.0, 2.0, 1.0, 0.9}}};
    table[id] = d;
  }
  // Makes an entry as the backend would send it. Absent uses and absent custom data stay absent,
  // which the inventory treats differently from 0 uses.
  static Backend::ItemInstance Backend(const std::string& id, std::optional<int> uses = std::nullopt,
                                       std::optional<std::map<std::string, std::string>> custom = std::nullopt,
                                       const std::string& itemClass = "Manager") {
    // The namespace is still found here although the function has the same name, because lookup
    // before :: ignores functions.
    Backend::ItemInstance i;
    i.ItemId = id;
    i.ItemInstanceId = id + "-instance";
    i.ItemClass = itemClass;
    i.RemainingUses = uses;
    i.CustomData = std::move(custom);
    return i;
  }

  Scripts::Configs::Config* config = nullptr;
  Scripts::Worlds* worlds = nullptr;
  Scripts::Economy* economy = nullptr;
  Scripts::Inventory* inventory = nullptr;
};

}  // namespace CoreTests
