// deps: vidhouse_meta vidhouse_engine_render
// The main screen's frame with a rank-up cut-scene over it: the heads-up
// display, the tab pages and the window layer built, the vidling cut-scene
// playing (its scene, the dancing vidling, the turning ray, the fades its
// events start). Frame CPU without drawing, and heap allocations per frame:
// frozen at the tap prompt (the steady state: the aim is none) and averaged
// over whole runs of the scene, taps and restarts included. Uses the built
// "common" package for the skeletons.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "bench/support/alloc_counter.h"
#include "core/item_instance.h"
#include "engine/content/content_package.h"
#include "engine/core/application.h"
#include "engine/core/device.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/render/renderer.h"
#include "engine/skeleton/skeleton_library.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input.h"
#include "engine/ui/register_ui_components.h"
#include "screens/cut_scenes/vidling_upgrade_window.h"
#include "screens/hud/main_shell.h"
#include "screens/hud/main_ui.h"
#include "screens/pages/panel.h"
#include "screens/window_manager.h"

namespace {

using namespace Engine;
using Scripts::UI::VidlingUpgradeWindow;
using Scripts::UI::WindowManager;

bool LoadCommon() {
  static bool loaded = [] {
    MainThread::MarkCurrent();
    RegisterUiComponents();
    std::string error;
    const char* build = std::getenv("VIDHOUSE_BUILD_DIR");
    const std::filesystem::path root = build ? build : VIDHOUSE_BENCH_BUILD_DIR;
    auto package = Content::ContentPackage::FromFile(
        root / "content-out" / Device::AppVersion() / Device::PlatformName() / "common", error);
    if (!package) return false;
    Content::LoadedPackages::Add(package);
    return Skeletal::SkeletonLibrary::Find("vidling_upgrade") != nullptr;
  }();
  return loaded;
}

struct Stage {
  WindowManager* Manager = nullptr;
  VidlingUpgradeWindow* Window = nullptr;
  Scripts::ItemInstance Vidling;
};

Stage Build() {
  MainThread::MarkCurrent();
  Application::ClearSystems();
  AppConfig config;
  config.FixedStep = true;
  Application::Configure(config);
  Input::UseHeadless();
  EventSystem::InstallSystem();
  Tweens::InstallSystem();
  UiRendering::Install(std::make_shared<NullRenderer>());
  Scene::Clear();
  Tweens::Clear();
  Scripts::UI::Panel::ClearStatics();
  SceneObject* world = SceneObject::Create("ActiveWorld-Bench");
  world->Rect.Stretch();
  world->AddComponent<Canvas>();
  Scripts::UI::MainShell::Build(world);
  Scripts::UI::Panel::InitializeAll();
  Stage stage;
  stage.Manager = WindowManager::Instance();
  stage.Window = VidlingUpgradeWindow::Build(stage.Manager->GetSceneObject());
  stage.Manager->Initialize();
  stage.Vidling.ItemId = stage.Vidling.Definition.Id = "vid_ben";
  stage.Vidling.Definition.DisplayName = "Ben";
  stage.Vidling.Definition.SkinName = "vid_ben";
  stage.Vidling.Definition.AffectId = "global";
  stage.Vidling.Definition.Multipliers = {{0, {2.0, 1.5, 1.0, 1.0}}};
  stage.Vidling.Rank = 2;
  stage.Vidling.ItemCount = 4;
  return stage;
}

void Frame(const Stage& stage) {
  Application::Step();
  stage.Manager->UpdateWindowManager(1.f / 60);
}

void Restart(Stage& stage) {
  stage.Manager->ShowWindow(stage.Window, true);
  stage.Window->StartAnimation(stage.Vidling, nullptr);
}

void BM_CutSceneFrozenAtPrompt(benchmark::State& state) {
  if (!LoadCommon()) {
    state.SkipWithError("build the content first (content-out/common)");
    return;
  }
  Stage stage = Build();
  Restart(stage);
  for (int i = 0; i < 600 && !stage.Window->CanClose; ++i) Frame(stage);
  if (!stage.Window->CanClose) {
    state.SkipWithError("the cut-scene never reached its tap prompt");
    return;
  }
  for (int i = 0; i < 60; ++i) Frame(stage);  // the prompt's fade done, buffers grown
  uint64_t allocations = 0;
  for (auto _ : state) {
    BenchSupport::AllocationScope scope;
    Frame(stage);
    allocations += scope.Allocations();
  }
  state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocations) / state.iterations());
  state.counters["vertices"] = static_cast<double>(UiRendering::LastMesh().Vertices.size());
  Scripts::UI::Panel::ClearStatics();
  Scene::Clear();
}
BENCHMARK(BM_CutSceneFrozenAtPrompt)->Unit(benchmark::kMicrosecond);

// Whole runs: play, freeze, tap, play out, close, start again.
void BM_CutScenePlaying(benchmark::State& state) {
  if (!LoadCommon()) {
    state.SkipWithError("build the content first (content-out/common)");
    return;
  }
  Stage stage = Build();
  Restart(stage);
  uint64_t allocations = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    BenchSupport::AllocationScope scope;
    if (stage.Window->CanClose && stage.Window->Animation->TimeScale == 0) stage.Window->BackgroundClicked();
    if (!stage.Window->IsOpen) {
      Restart(stage);
      ++runs;
    }
    Frame(stage);
    allocations += scope.Allocations();
  }
  state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocations) / state.iterations());
  state.counters["runs"] = static_cast<double>(runs);
  Scripts::UI::Panel::ClearStatics();
  Scene::Clear();
}
BENCHMARK(BM_CutScenePlaying)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
