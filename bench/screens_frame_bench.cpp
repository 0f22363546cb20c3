// deps: vidhouse_meta vidhouse_engine_render
// The main screen's frame in its steady state: the heads-up display, the
// bottom bar, three tab pages and the missions list's rows built, the
// counters counting and two sheens running. Frame CPU without any drawing
// (layout and mesh with the null renderer) and heap allocations per frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/alloc_counter.h"
#include "engine/core/application.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/render/renderer.h"
#include "engine/render/software_renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input.h"
#include "engine/ui/screen.h"
#include "presentation/effects/count_up_helper.h"
#include "presentation/effects/sheen_controller.h"
#include "screens/hud/bottom_bar.h"
#include "screens/hud/main_shell.h"
#include "screens/hud/main_ui.h"
#include "screens/pages/panel.h"
#include "screens/screen_components.h"

namespace {

using namespace Engine;
using Scripts::UI::MainUI;

MainUI* BuildWorld() {
  Scene::Clear();
  Tweens::Clear();
  Scripts::UI::Panel::ClearStatics();
  SceneObject* world = SceneObject::Create("ActiveWorld-Bench");
  world->Rect.Stretch();
  world->AddComponent<Canvas>();
  MainUI* hud = Scripts::UI::MainShell::Build(world);
  MainUI::Calls().PrestigeProgress = [] { return std::pair<int, int>{3, 8}; };
  Scripts::UI::Panel::InitializeAll();
  hud->BottomUI->Initialize();
  hud->SetUpPrestigeBar();
  // Two sheens: the prestige bar's and the subscriber button's.
  auto* sheens = Scripts::SheenController::Instance();
  sheens->AddSheen(hud->PrestigeProgressBarFill.Get());
  sheens->AddSheen(hud->SubsBackground.Get());
  return hud;
}

void Setup(std::shared_ptr<Renderer> renderer = std::make_shared<NullRenderer>()) {
  MainThread::MarkCurrent();
  Application::ClearSystems();
  AppConfig config;
  config.FixedStep = true;
  Application::Configure(config);
  Input::UseHeadless();
  EventSystem::InstallSystem();
  Tweens::InstallSystem();
  UiRendering::Install(std::move(renderer));
}

// Counts long enough to outlast the benchmark; each frame's number changes.
void StartCounting(MainUI* hud) {
  auto* counter = Scripts::CountUpHelper::Instance();
  counter->CountUp(hud->SoftCurrency.CurrencyText.Get(), 0, 5e12, 1e6f);
  counter->CountUp(hud->HardCurrency.CurrencyText.Get(), 0, 9e9, 1e6f);
}

void BM_MainScreenFrame(benchmark::State& state) {
  Setup();
  MainUI* hud = BuildWorld();
  StartCounting(hud);
  Application::RunFrames(10);  // warm: glyph atlases, layout caches, buffers
  uint64_t allocations = 0;
  for (auto _ : state) {
    BenchSupport::AllocationScope scope;
    Application::Step();
    hud->UpdateUi(1.f / 60);
    allocations += scope.Allocations();
  }
  state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocations) / state.iterations());
  state.counters["vertices"] = static_cast<double>(UiRendering::LastMesh().Vertices.size());
  Scripts::UI::Panel::ClearStatics();
  Scene::Clear();
}
BENCHMARK(BM_MainScreenFrame)->Unit(benchmark::kMicrosecond);

// The same frame with nothing counting: what the idle screen costs.
void BM_MainScreenFrameIdle(benchmark::State& state) {
  Setup();
  MainUI* hud = BuildWorld();
  Application::RunFrames(10);
  uint64_t allocations = 0;
  for (auto _ : state) {
    BenchSupport::AllocationScope scope;
    Application::Step();
    hud->UpdateUi(1.f / 60);
    allocations += scope.Allocations();
  }
  state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocations) / state.iterations());
  Scripts::UI::Panel::ClearStatics();
  Scene::Clear();
}
BENCHMARK(BM_MainScreenFrameIdle)->Unit(benchmark::kMicrosecond);

// The windowed game's frame: the same screen drawn by the software renderer
// at the window's size (540 x 960), counting (arg 1) or idle (arg 0), drawn
// whole every frame ("whole") or only where the mesh changed ("changes").
void MainScreenSoftware(benchmark::State& state, bool changesOnly) {
  Screen::SetSize(540, 960);
  auto renderer = std::make_shared<SoftwareRenderer>();
  renderer->RedrawChangesOnly = changesOnly;
  Setup(renderer);
  MainUI* hud = BuildWorld();
  if (state.range(0)) StartCounting(hud);
  Application::RunFrames(10);
  uint64_t allocations = 0;
  int64_t redrawn = 0;
  for (auto _ : state) {
    BenchSupport::AllocationScope scope;
    Application::Step();
    hud->UpdateUi(1.f / 60);
    allocations += scope.Allocations();
    redrawn += renderer->LastRedrawn().Area();
  }
  state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocations) / state.iterations());
  state.counters["redrawn %"] = 100.0 * static_cast<double>(redrawn) / state.iterations() / (540.0 * 960.0);
  Scripts::UI::Panel::ClearStatics();
  Scene::Clear();
}
void BM_MainScreenSoftwareWhole(benchmark::State& state) { MainScreenSoftware(state, false); }
void BM_MainScreenSoftwareChanges(benchmark::State& state) { MainScreenSoftware(state, true); }
BENCHMARK(BM_MainScreenSoftwareWhole)->Arg(0)->Arg(1)->ArgName("counting")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainScreenSoftwareChanges)->Arg(0)->Arg(1)->ArgName("counting")->Unit(benchmark::kMillisecond);

// A deposit while the counter is already counting: a retarget, no new count.
void BM_CountUpRetarget(benchmark::State& state) {
  Setup();
  MainUI* hud = BuildWorld();
  StartCounting(hud);
  auto* counter = Scripts::CountUpHelper::Instance();
  TextLabel* label = hud->SoftCurrency.CurrencyText.Get();
  uint64_t allocations = 0;
  double target = 6e12;
  for (auto _ : state) {
    BenchSupport::AllocationScope scope;
    counter->CountUp(label, 0, target += 1e9, 1e6f);
    allocations += scope.Allocations();
  }
  state.counters["allocs/deposit"] = benchmark::Counter(static_cast<double>(allocations) / state.iterations());
  Scripts::UI::Panel::ClearStatics();
  Scene::Clear();
}
BENCHMARK(BM_CountUpRetarget);

}  // namespace

BENCHMARK_MAIN();
