// deps: vidhouse_screens vidhouse_engine_render
// A crate reveal of the size of the largest sample crate's draw (two
// currencies and five vidlings: seven cards, then the overview grid), run
// reveal after reveal with a tap every ten frames. Frame CPU without drawing
// (layout and mesh with the null renderer) and heap allocations per frame,
// first reveals excluded: currency cards are kept, vidling cards pooled, and
// each card's entrance and overview moves are made once and replayed.
#include <benchmark/benchmark.h>

#include <memory>

#include "backend/config/config.h"
#include "backend/save_game.h"
#include "bench/support/alloc_counter.h"
#include "core/economy.h"
#include "core/gacha.h"
#include "core/game_definitions.h"
#include "core/inventory.h"
#include "core/world.h"
#include "core/worlds.h"
#include "engine/core/application.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input.h"
#include "presentation/effects/count_up_helper.h"
#include "screens/crate_reveal/crate_reveal_builder.h"
#include "screens/crate_reveal/crate_revealer.h"
#include "screens/overlays/system_overlays.h"
#include "screens/window_manager.h"
#include "toolkit/object_pool.h"

namespace {

using namespace Engine;
using Scripts::CrateReveal::CrateRevealer;

// These ids tie the fixture together: BuildWorld registers a definition and owned copies under
// each one, and Draw rewards the same ids, so an id added here reaches the tables, the inventory
// and the reveal at once.
const char* const kVidlings[] = {"vid_a", "vid_b", "vid_c", "vid_d", "vid_e"};

// Builds the fixture in dependency order: engine systems first, then the services, the tables and
// save record they work on, and last the window. The scene holds the returned window, so the
// pointer must not be used after Scene::Clear. The headless input goes out through the parameter
// because the caller has to inject taps into it.
CrateRevealer* BuildWorld(std::shared_ptr<HeadlessInput>& input) {
  MainThread::MarkCurrent();
  Application::ClearSystems();
  AppConfig config;
  config.FixedStep = true;
  Application::Configure(config);
  input = Input::UseHeadless();
  EventSystem::InstallSystem();
  Tweens::InstallSystem();
  UiRendering::Install(std::make_shared<NullRenderer>());
  Scene::Clear();
  Tweens::Clear();

  auto* services = SceneObject::Create("Services");
  auto* tables = services->AddComponent<Scripts::Configs::Config>();
  auto* worlds = services->AddComponent<Scripts::Worlds>();
  services->AddComponent<Scripts::Economy>();
  auto* inventory = services->AddComponent<Scripts::Inventory>();
  services->AddComponent<Scripts::Orrindale::ObjectPool>();
  services->AddComponent<Scripts::CountUpHelper>();
  services->AddComponent<Scripts::Gacha>()->CrateDefinitions["CommonCrate"] =
      std::make_shared<Scripts::AssetDefinitions::CrateDefinition>();
  auto* definitions = services->AddComponent<Scripts::UI::GameDefinitions>();
  Scripts::Configs::WorldConfig main;
  main.Id = main.ConfigId = "main";
  main.SoftCurrencyDefinition = "main_Soft";
  main.SecondaryCurrency = "SC";
  tables->Worlds = {main};
  for (const char* id : kVidlings) {
    Scripts::Configs::ItemDefinition d;
    d.Id = id;
    d.DisplayName = id;
    d.Type = Scripts::ItemType::Manager;
    d.World = "main";
    d.Rarity = Scripts::Rarity::Common;
    d.AffectId = "gen_a";
    d.Multipliers = {{0, {2.0, 1.5, 1.0, 1.0}}};
    tables->Managers[id] = d;
  }
  // The key repeats the world, type and rarity given to each definition above; changing one of
  // those there without changing it here would leave the vidlings without a cost row.
  tables->Costs[{"main", Scripts::ItemType::Manager, Scripts::Rarity::Common}] = {{0, 10}, {2, 50}, {5, 200}};
  worlds->ActiveWorldConfig = main;
  worlds->ActiveWorld = SceneObject::Create("ActiveWorld-Main")->AddComponent<Scripts::World>();
  Scripts::SaveGame::WorldData["main"] = Scripts::WorldData{};
  // The active record is the map's own entry, not a copy, and it is set before ReloadActiveWorld
  // so that the economy reloads with a current world in place.
  Scripts::SaveGame::ActiveWorldData = &Scripts::SaveGame::WorldData["main"];
  Scripts::Economy::Instance()->ReloadActiveWorld();
  for (const char* code : {"HA", "main_Soft", "SC"}) {
    auto def = std::make_shared<Scripts::AssetDefinitions::CurrencyDefinition>();
    def->DisplayName = code;
    def->Description = "Spend {currency} on anything";
    definitions->Currencies[code] = def;
  }
  Scripts::Gacha::ItemList owned;
  // Each vidling is already owned three times before the first reveal.
  for (const char* id : kVidlings) owned.emplace_back(id, 3);
  inventory->AddLocalItems(owned, true);

  SceneObject* world = SceneObject::Create("ActiveWorld-Bench");
  world->Rect.Stretch();
  world->AddComponent<Canvas>();
  auto* manager = Scripts::UI::BuildWindowLayer(world);
  CrateRevealer* window = Scripts::CrateReveal::BuildCrateRevealer(manager->GetSceneObject());
  manager->Initialize();
  return window;
}

// Builds a new value for each reveal. The call happens inside the measured step, so its own vector
// and string allocations are part of the reported figures.
Scripts::RevealedRewards Draw() {
  Scripts::RevealedRewards r;
  r.Currencies = {{"HA", 136}, {"SOFT", 375}};
  for (const char* id : kVidlings) r.Items.emplace_back(id, 4);
  return r;
}

// Drives the window frame by frame through one lambda, used first for warm-up and then for
// measuring, so both follow the same tap rhythm and reveal restarts.
void BM_CrateRevealFrame(benchmark::State& state) {
  std::shared_ptr<HeadlessInput> input;
  CrateRevealer* window = BuildWorld(input);
  auto* manager = Scripts::UI::WindowManager::Instance();
  int frame = 0;
  int reveals = 0, firstMeasured = 0;
  uint64_t allocations = 0, measured = 0;
  auto step = [&] {
    // A new crate starts only when the window is closed and no longer revealing, so reveals never
    // overlap.
    if (!window->IsOpen && !window->Revealing()) {
      window->DisplayCrate("CommonCrate");
      window->DisplayRewards(Draw());
      ++reveals;
    }
    // The press lasts one application step: pressed on frame 10, released on frame 11, pressed
    // again on frame 20.
    if (++frame % 10 == 0) input->PressPointer({10, 10});
    if (frame % 10 == 1) input->ReleasePointer({10, 10});
    Application::Step();
    manager->UpdateWindowManager(1.f / 60);
  };
  // The first reveal makes the cards, the pool's copies and the glyphs.
  while (reveals < 2) step();
  // Warm-up stops in the frame that starts the second reveal, so this is 2 and measuring begins
  // inside that reveal.
  firstMeasured = reveals;
  for (auto _ : state) {
    const bool counting = reveals >= 2;
    BenchSupport::AllocationScope scope;
    step();
    if (counting) {
      allocations += scope.Allocations();
      ++measured;
    }
  }
  // Already an average, hence a plain counter without a per-iteration flag; the check avoids
  // dividing by zero.
  state.counters["allocs/frame"] = benchmark::Counter(measured ? static_cast<double>(allocations) / measured : 0);
  state.counters["reveals"] = reveals;
  // Divides by the reveals started during measuring: if the count ends at 12, the divisor is 12 -
  // 2 = 10.
  state.counters["allocs/reveal"] =
      benchmark::Counter(reveals > firstMeasured ? static_cast<double>(allocations) / (reveals - firstMeasured) : 0);
  Scene::Clear();
  // The save records are static and outlive the scene, so they are cleared separately.
  Scripts::SaveGame::ClearRecords();
}
// A fixed count keeps runs comparable: 6000 frames at 1/60 s are 100 simulated seconds with 600
// taps.
BENCHMARK(BM_CrateRevealFrame)->Unit(benchmark::kMicrosecond)->Iterations(6000);

}  // namespace

BENCHMARK_MAIN();
