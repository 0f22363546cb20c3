// deps: vidhouse_screens vidhouse_engine_render
// The game library's refresh (what the page does each time it slides in or
// a card ranks up) on a world of 10 rooms with 30 cards: 10 owned cards of
// the rooms, 10 cards of games without a room here and 10 global cards. The
// refresh on its own, and with the layout and mesh of the frame after it.
// Reports heap allocations per refresh.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "backend/config/config.h"
#include "backend/save_game.h"
#include "bench/support/alloc_counter.h"
#include "bench/support/headless_stage.h"
#include "bench/support/main_world_stub.h"
#include "core/battery_system.h"
#include "core/economy.h"
#include "core/generators.h"
#include "core/inventory.h"
#include "core/managers.h"
#include "core/vip_state.h"
#include "core/worlds.h"
#include "engine/core/application.h"
#include "engine/core/clock.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "screens/library/game_library_panel.h"

namespace {

using namespace Scripts;

UI::GameLibraryPanel* Build() {
  BenchSupport::HeadlessStage();
  Engine::Clock::Install(std::make_shared<Engine::FakeClock>());
  const BenchSupport::MainWorldStub world = BenchSupport::BuildMainWorldStub();
  auto* cfg = world.Tables;
  auto* inventory = world.Inventory;
  auto* generators = world.Generators;
  auto* managers = world.Managers;
  Engine::SceneObject* root = world.Root;
  cfg->Costs[{"main", ItemType::Business, Rarity::Common}] = {{2, 10}, {5, 20}, {10, 50}, {20, 100}};

  std::vector<Configs::GeneratorSlotDefinition> rows;
  std::vector<int>& seen = SaveGame::GlobalData->SeenGenerators["main"];
  for (int i = 0; i < 20; ++i) {
    const std::string id = "gen_" + std::to_string(i);
    auto definition = std::make_shared<AssetDefinitions::GenratorDefinition>();
    definition->Id = id;
    definition->DisplayName = "Game " + std::to_string(i);
    generators->Definitions[id] = definition;
    if (i >= 10) continue;  // games of another world: a picture, no room
    Configs::GeneratorSlotDefinition row;
    row.Slot = i;
    row.Id = id;
    row.AutomationCost = 100;
    rows.push_back(row);
    Configs::GeneratorStatConfig stat;
    stat.World = "main";
    stat.Id = id;
    stat.InitialCost = 5;
    stat.Coefficient = 1.07;
    stat.ProductionTime = 3;
    stat.RevenueBase = 1;
    stat.Mult = 10;
    cfg->GeneratorSlots.push_back(stat);
    seen.push_back(i);
  }
  generators->Build(rows, cfg->GeneratorSlots, "main", *SaveGame::ActiveWorldData);
  for (GeneratorSlot& slot : generators->ActiveGenerators) {
    slot.SaveData->Level = 5;
    slot.SaveData->Automated = slot.Slot() % 2 == 0;
  }
  for (int i = 0; i < 30; ++i) {
    Configs::ItemDefinition card;
    card.Id = "biz_" + std::to_string(i);
    card.Type = ItemType::Business;
    card.World = "main";
    card.Rarity = Rarity::Common;
    card.AffectId = i < 20 ? "gen_" + std::to_string(i) : "global";
    card.DisplayName = "Card " + std::to_string(i);
    card.Multipliers = {{0, {1.5, 1.0, 1.0, 1.0}}};
    managers->AllBusinesses.push_back(card);
    if (i < 10 || i >= 25) {
      ItemInstance owned;
      owned.ItemId = card.Id;
      owned.Definition = card;
      owned.Rank = i % 4;
      owned.ItemCount = 1 + i % 7;
      inventory->PlayerBusinessInventory.push_back(owned);
    }
  }

  Engine::SceneObject* canvas = Engine::SceneObject::Create("UI", root);
  canvas->Rect.Stretch();
  canvas->AddComponent<Engine::Canvas>();
  Engine::SceneObject* page = Engine::SceneObject::Create("GameLibraryPanel", canvas);
  page->Rect.Stretch();
  auto* panel = page->AddComponent<UI::GameLibraryPanel>();
  panel->Initialize();
  return panel;
}

void BM_GameLibraryRefresh(benchmark::State& state) {
  UI::GameLibraryPanel* panel = Build();
  // The first refresh places the entries and takes the templates' texts.
  for (int i = 0; i < 3; ++i) {
    panel->Refresh();
    Engine::Application::Step();
  }
  uint64_t allocations = 0;
  for (auto _ : state) {
    BenchSupport::AllocationScope scope;
    panel->Refresh();
    allocations += scope.Allocations();
  }
  state.counters["allocs/refresh"] = benchmark::Counter(static_cast<double>(allocations) / state.iterations());
  state.counters["entries"] = static_cast<double>(panel->Entries.size());
}
BENCHMARK(BM_GameLibraryRefresh);

// The refresh and the frame that shows it: layout and mesh, no present.
void BM_GameLibraryRefreshAndFrame(benchmark::State& state) {
  UI::GameLibraryPanel* panel = Build();
  for (int i = 0; i < 3; ++i) {
    panel->Refresh();
    Engine::Application::Step();
    Engine::UiRendering::RenderNow();
  }
  uint64_t allocations = 0;
  for (auto _ : state) {
    BenchSupport::AllocationScope scope;
    panel->Refresh();
    Engine::Application::Step();
    Engine::UiRendering::RenderNow();
    allocations += scope.Allocations();
  }
  state.counters["allocs/refresh"] = benchmark::Counter(static_cast<double>(allocations) / state.iterations());
}
BENCHMARK(BM_GameLibraryRefreshAndFrame);

}  // namespace

BENCHMARK_MAIN();
