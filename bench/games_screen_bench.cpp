// deps: vidhouse_screens vidhouse_engine_render
// The games page with 10 rooms in its steady state: the page's per-frame
// refresh on its own and per room, the whole frame (generators, refresh,
// layout and mesh) without the GPU, and with 10 automated rooms on short
// cycles. Reports heap allocations per frame (the aim is none).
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
#include "engine/core/time.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "screens/games/generators_panel.h"

namespace {

using namespace Scripts;

struct GamesWorld {
  UI::GeneratorsPanel* panel = nullptr;
  Generators* generators = nullptr;
};

GamesWorld Build(bool automated, float cycle) {
  BenchSupport::HeadlessStage();
  Engine::Clock::Install(std::make_shared<Engine::FakeClock>());
  const BenchSupport::MainWorldStub world = BenchSupport::BuildMainWorldStub();
  auto* cfg = world.Tables;
  auto* economy = world.Economy;
  auto* generators = world.Generators;
  Engine::SceneObject* root = world.Root;
  std::vector<Configs::GeneratorSlotDefinition> rows;
  for (int i = 0; i < 10; ++i) {
    Configs::GeneratorSlotDefinition row;
    row.Slot = i;
    row.Id = "gen_" + std::to_string(i);
    row.AutomationCost = 100;
    row.Milestone = {{10, 2}, {25, 2}, {50, 2}};
    rows.push_back(row);
    Configs::GeneratorStatConfig stat;
    stat.World = "main";
    stat.Id = row.Id;
    stat.InitialCost = 5;
    stat.Coefficient = 1.07;
    stat.ProductionTime = cycle;
    stat.RevenueBase = 1;
    stat.Mult = 10;
    cfg->GeneratorSlots.push_back(stat);
    auto definition = std::make_shared<AssetDefinitions::GenratorDefinition>();
    definition->Id = row.Id;
    definition->DisplayName = row.Id;
    generators->Definitions[row.Id] = definition;
  }
  generators->Build(rows, cfg->GeneratorSlots, "main", *SaveGame::ActiveWorldData);
  for (GeneratorSlot& slot : generators->ActiveGenerators) {
    slot.SaveData->Level = 5;
    slot.SaveData->Automated = automated;
  }
  economy->SetBalance("main_Soft", 1e6);
  Engine::SceneObject* canvas = Engine::SceneObject::Create("UI", root);
  canvas->Rect.Stretch();
  canvas->AddComponent<Engine::Canvas>();
  Engine::SceneObject* page = Engine::SceneObject::Create("GeneratorsPanel", canvas);
  page->Rect.Stretch();
  auto* panel = page->AddComponent<UI::GeneratorsPanel>();
  panel->Initialize();
  // Every room on screen.
  panel->SetOverlapBuff({-1e5f, -1e5f});
  return {panel, generators};
}

// Steady state: the mesh buffers, glyph caches and tween pools have grown
// to what these frames need before anything is counted.
void Warm(GamesWorld& w, int frames) {
  for (int i = 0; i < frames; ++i) {
    Engine::Application::Step();
    w.generators->UpdateGenerators(1.0f / 60);
    w.panel->UpdateDisplay(1.0f / 60);
    Engine::UiRendering::RenderNow();
  }
}

void BM_GamesUpdateDisplay(benchmark::State& state) {
  GamesWorld w = Build(false, 3);
  Warm(w, 120);
  uint64_t allocations = 0;
  for (auto _ : state) {
    BenchSupport::AllocationScope scope;
    w.panel->UpdateDisplay(1.0f / 60);
    allocations += scope.Allocations();
  }
  state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocations) / state.iterations());
  state.counters["per room (ns)"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 10, benchmark::Counter::kIsRate |
                                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_GamesUpdateDisplay);

// Generators, the page, tweens, layout and mesh: everything but the present.
void BM_GamesFrame(benchmark::State& state) {
  const bool automated = state.range(0) != 0;
  GamesWorld w = Build(automated, automated ? 0.3f : 3);
  Warm(w, 240);
  uint64_t allocations = 0;
  for (auto _ : state) {
    BenchSupport::AllocationScope scope;
    Engine::Application::Step();
    w.generators->UpdateGenerators(1.0f / 60);
    w.panel->UpdateDisplay(1.0f / 60);
    Engine::UiRendering::RenderNow();
    allocations += scope.Allocations();
  }
  state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocations) / state.iterations());
}
BENCHMARK(BM_GamesFrame)->Arg(0)->Arg(1)->ArgName("automated");

}  // namespace

// The scene goes before the statics it registers with are torn down at exit.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Engine::Scene::Clear();
  Engine::Tweens::Clear();
  return 0;
}
