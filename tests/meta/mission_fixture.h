/*
 * Builds a one-world game in code for the mission tests. SetUp puts the service components on one
 * object and fills in the rows; a test then adjusts config and calls Load, which installs the save
 * record, creates the world root and starts its Missions. Row changes belong before Load, since it
 * hands them to the world services. Hooks and save records are static, so TearDown puts them back
 * or clears them.
 */
#pragma once
// A loaded world for the missions: configuration rows, a world record, the
// prestige row and the ledger, with the analytics events sent collected.
#include <string>
#include <utility>
#include <vector>

#include "backend/analytics/orr_analytics.h"
#include "backend/config/config.h"
#include "backend/save_game.h"
#include "core/economy.h"
#include "core/prestige.h"
#include "core/worlds.h"
#include "meta/mission_hookups.h"
#include "meta/missions.h"
#include "tests/support/test_support.h"

namespace MetaTests {

using Scripts::Configs::MissionConfig;
using Scripts::Configs::MissionPosition;
using Scripts::Configs::MissionType;

class MissionFixture : public TestSupport::EngineTest {
 public:
  // Static and public, so tests that do not use the fixture can build rows too. The mission type
  // decides how target is read: a currency, a generator slot, a level or an item id.
  static MissionConfig Row(std::string id, MissionType type, double amount, MissionPosition position = MissionPosition::ANY,
                           std::string target = {}) {
    MissionConfig row;
    row.Id = std::move(id);
    row.World = "main";
    row.MissionType = type;
    row.AmountRequired = amount;
    row.Position = position;
    row.StringData = std::move(target);
    row.AlwaysAdd = true;
    row.RewardId = "Pack";
    return row;
  }

 protected:
  void SetUp() override {
    EngineTest::SetUp();
    auto* services = Engine::SceneObject::Create("Services");
    config = services->AddComponent<Scripts::Configs::Config>();
    worlds = services->AddComponent<Scripts::Worlds>();
    economy = services->AddComponent<Scripts::Economy>();
    prestige = services->AddComponent<Scripts::Prestige>();
    Scripts::Configs::WorldConfig main;
    // The id "main" ties everything together: Row's World, the prestige row's WorldId and the
    // record key in Load all use it.
    main.Id = "main";
    main.ConfigId = "main";
    main.SoftCurrencyDefinition = "main_Soft";
    config->Worlds = {main};
    Scripts::Configs::WorldPrestigeConfigs row;
    row.WorldId = "main";
    row.Prestige = 0;
    row.PrestigeCost = 2;
    // Up to three missions are active at once and the others wait. Tests that need a waiting
    // mission lower this before Load.
    row.MaxActiveMissions = 3;
    config->WorldPrestige = {row};
    Scripts::Economy::CachedActiveWorldId.clear();
    Scripts::SaveGame::GlobalData.emplace();
    // The callback captures this, so TearDown has to remove it before the fixture is destroyed.
    sink = Orrindale::OrrAnalytics::AddSink([this](const std::string& name, const Orrindale::AnalyticsParameters& p) {
      sent.emplace_back(name, p);
    });
    // Saved and emptied so that a test starts without this hook and may install its own.
    savedSimulate_ = Scripts::MissionHookups::Calls().SimulateTimeAway;
    Scripts::MissionHookups::Calls().SimulateTimeAway = {};
  }
  void TearDown() override {
    Orrindale::OrrAnalytics::RemoveSink(sink);
    Scripts::MissionHookups::Calls().SimulateTimeAway = savedSimulate_;
    // Tests install lambdas here that refer to their local variables, so the hook must not outlive
    // the test.
    Scripts::MissionHookups::Calls().FillWorldState = {};
    Scripts::SaveGame::ClearRecords();
    EngineTest::TearDown();
  }

  // Loads the main world with `record` and initialises its missions.
  Scripts::Missions& Load(Scripts::WorldData record = {}) {
    worlds->ActiveWorldConfig = config->Worlds[0];
    worlds->WorldPrestigeConfigs = config->WorldPrestige[0];
    auto* root = Engine::SceneObject::Create("ActiveWorld-Main");
    worlds->ActiveWorldRoot = root;
    worlds->ActiveWorld = root->AddComponent<Scripts::World>();
    // The record goes into the map first, because ActiveWorldData points at the stored entry.
    // Economy, prestige and missions start afterwards, with that record already active.
    Scripts::SaveGame::WorldData["main"] = std::move(record);
    Scripts::SaveGame::ActiveWorldData = &Scripts::SaveGame::WorldData["main"];
    economy->ReloadActiveWorld();
    prestige->WorldInitialize();
    auto* missions = root->AddComponent<Scripts::Missions>();
    missions->Initialize();
    return *missions;
  }

  // Keeps the order of the list, so tests can check the order of missions too.
  static std::vector<std::string> Ids(const std::vector<Scripts::MissionPtr>& list) {
    std::vector<std::string> ids;
    for (const auto& m : list) ids.push_back(m->Config.Id);
    return ids;
  }
  size_t CountSent(const std::string& name) const {
    size_t n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const auto& [event, p] : sent) n += event == name;
    return n;
  }

  // These four are not owned here; the components belong to the "Services" object made in SetUp.
  Scripts::Configs::Config* config = nullptr;
  Scripts::Worlds* worlds = nullptr;
  Scripts::Economy* economy = nullptr;
  Scripts::Prestige* prestige = nullptr;
  int sink = 0;
  std::vector<std::pair<std::string, Orrindale::AnalyticsParameters>> sent;

 private:
  std::function<double(double, bool)> savedSimulate_;
};

}  // namespace MetaTests
