// deps: vidhouse_core
// Pacing of the first run, measured on the game's own production code and the
// sample configuration: a scripted active player taps the rooms that are not
// automated (at 60 % efficiency), and once a second automates what it can
// afford (once a room is at level 10, when its vidling has come), or buys the
// level or unlock that pays back soonest. Reports (as counters, in
// minutes of play) the first milestone, the first automation and the moment
// the eighth goal of prestige 0 is reached, which opens the first prestige.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "backend/config/config.h"
#include "backend/config/config_folder.h"
#include "backend/config/config_loader.h"
#include "backend/save_game.h"
#include "core/battery_system.h"
#include "core/economy.h"
#include "core/generators.h"
#include "core/inventory.h"
#include "core/world.h"
#include "core/worlds.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace {

using namespace Scripts;

struct Timeline {
  double FirstMilestone = -1, FirstAutomation = -1, EighthGoal = -1;
};

Timeline PlayFirstRun(double minutes) {
  Engine::Log::SetConsoleLevel(Engine::LogLevel::Error);
  Engine::Scene::Clear();
  auto* services = Engine::SceneObject::Create("Services");
  auto* config = services->AddComponent<Configs::Config>();
  auto* worlds = services->AddComponent<Worlds>();
  auto* ledger = services->AddComponent<Economy>();
  services->AddComponent<Inventory>();
  const char* source = std::getenv("VIDHOUSE_SOURCE_DIR");
  const std::filesystem::path root =
      source ? std::filesystem::path(source) : std::filesystem::path(__FILE__).parent_path().parent_path();
  Configs::ConfigFolder folder;
  Configs::ReadConfigFolder(root / "content" / "config", folder);
  Configs::ConfigLoadInput input;
  input.AllConfigs = &folder.Tables;
  input.GateApplies = false;
  Configs::LoadConfigTables(*config, input);
  for (const auto& w : config->Worlds)
    if (w.Id == "main") worlds->ActiveWorldConfig = w;
  Economy::CachedActiveWorldId.clear();
  SaveGame::GlobalData = GlobalData::NewAccount();
  auto* worldRoot = Engine::SceneObject::Create("ActiveWorld-Main");
  worlds->ActiveWorld = worldRoot->AddComponent<World>();
  auto* generators = worldRoot->AddComponent<Generators>();
  worldRoot->AddComponent<BatterySystem>();
  SaveGame::WorldData["main"] = WorldData{};
  SaveGame::ActiveWorldData = &SaveGame::WorldData["main"];
  SaveGame::ActiveWorldData->Currency = 45 * 0.75;  // a new world's grant
  ledger->ReloadActiveWorld();
  const auto& rows = config->Prestiges.at({"main", 0});
  for (const auto& row : rows) {
    auto d = std::make_shared<AssetDefinitions::GenratorDefinition>();
    d->Id = row.Id;
    generators->Definitions[row.Id] = d;
  }
  generators->Build(rows, config->GeneratorSlots, "main", *SaveGame::ActiveWorldData);

  Timeline t;
  auto& slots = generators->ActiveGenerators;
  const std::string soft = Economy::ActiveWorldCurrency();
  double unboxingViews = 0;
  auto token = generators->GeneratorEarnedMoney += [&](std::pair<GeneratorSlot*, double> e) {
    if (e.first->Id() == "gen_unboxing") unboxingViews += e.second;
  };
  const float dt = 1.0f / 30;
  const int frames = static_cast<int>(minutes * 60 / dt);
  double goalTimes[8];
  for (double& g : goalTimes) g = -1;
  auto level = [&](const char* id) {
    GeneratorSlot* s = generators->FindById(id);
    return s ? s->SaveData->Level : 0u;
  };
  // Taps come at 60 % efficiency: a finished manual room waits two thirds of
  // its cycle before the next tap.
  std::vector<double> idleSince(slots.size(), 0);
  for (int f = 0; f < frames; ++f) {
    const double now = f * dt / 60.0;
    for (size_t i = 0; i < slots.size(); ++i) {
      auto& s = slots[i];
      if (s.SaveData->Level == 0 || s.SaveData->Automated || s.SaveData->Clicked) continue;
      if (idleSince[i] < 0) idleSince[i] = now * 60;
      if (now * 60 - idleSince[i] >= s.GetProductionTime() * (1 / 0.6 - 1)) {
        s.Click();
        idleSince[i] = -1;
      }
    }
    generators->UpdateGenerators(dt);
    if (f % 30 == 0) {
      // Once a second: automate, unlock, else the level that pays back soonest.
      bool bought = true;
      while (bought) {
        bought = false;
        for (auto& s : slots) {
          // The room's vidling comes with its level-10 goal (or the first packs).
          if (s.SaveData->Level >= 10 && !s.SaveData->Automated && ledger->Balance(soft) >= s.AutomationCost()) {
            ledger->Withdraw(soft, s.AutomationCost());
            s.SaveData->Automated = true;
            bought = true;
          }
        }
        GeneratorSlot* best = nullptr;
        double bestPayback = std::numeric_limits<double>::infinity();
        for (auto& s : slots) {
          const auto price = s.GetLevelPurchaseData(1);
          if (price.Price > ledger->Balance(soft)) continue;
          const double rateNow = s.SaveData->Level ? s.GetSingleTickRevenue() / s.GetProductionTime() : 0;
          s.SaveData->Level += 1;
          const double rateNext = s.GetSingleTickRevenue() / s.GetProductionTime();
          s.SaveData->Level -= 1;
          const double payback = price.Price / std::max(rateNext - rateNow, 1e-12);
          if (payback < bestPayback) {
            bestPayback = payback;
            best = &s;
          }
        }
        if (best) {
          best->PurchaseLevels(1);
          bought = true;
        }
      }
    }
    auto mark = [&](int i, bool reached) {
      if (reached && goalTimes[i] < 0) goalTimes[i] = now;
    };
    uint32_t maxLevel = 0;
    double rate = 0;
    bool anyAutomated = false;
    for (auto& s : slots) {
      maxLevel = std::max(maxLevel, s.SaveData->Level);
      anyAutomated |= s.SaveData->Automated;
      if (s.SaveData->Automated) rate += s.GetSingleTickRevenue() / s.GetProductionTime();
    }
    if (t.FirstMilestone < 0 && maxLevel >= 10) t.FirstMilestone = now;
    if (t.FirstAutomation < 0 && anyAutomated) t.FirstAutomation = now;
    mark(0, level("gen_vlog") >= 10);
    mark(1, generators->FindById("gen_vlog") && generators->FindById("gen_vlog")->SaveData->Automated);
    mark(2, unboxingViews >= 2000);
    mark(3, level("gen_unboxing") >= 25);
    mark(4, maxLevel >= 25);
    mark(5, rate * 600 >= 1 && f > 0);  // 600 s of idle production is there to collect
    mark(6, level("gen_cooking") >= 25);
    mark(7, level("gen_music") >= 10);
  }
  generators->GeneratorEarnedMoney -= token;
  // The two goals with no production in them (tap vidlings, collect Ben) are
  // done on the way; the eighth goal is the last of these eight.
  double last = 0;
  for (double g : goalTimes) last = g < 0 ? std::numeric_limits<double>::infinity() : std::max(last, g);
  t.EighthGoal = last;
  Engine::Scene::Clear();
  SaveGame::ClearRecords();
  return t;
}

void BM_FirstRunPacing(benchmark::State& state) {
  Timeline t;
  for (auto _ : state) t = PlayFirstRun(90);
  state.counters["min_first_milestone"] = t.FirstMilestone;
  state.counters["min_first_automation"] = t.FirstAutomation;
  state.counters["min_first_prestige"] = t.EighthGoal;
}
BENCHMARK(BM_FirstRunPacing)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
