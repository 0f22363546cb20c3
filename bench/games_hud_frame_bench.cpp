// deps: vidhouse_game
// The player's whole frame on the games screen: the game booted headless
// against the in-process backend (the real house, rooms, heads-up display,
// bottom bar and goals list), all 10 rooms of the main world bought through
// their own unlock and buy buttons, and one
// `Application::Step` timed: world update, routines, tweens, layout and the
// mesh, everything but the present (the null renderer draws nothing).
// Three cases: 10 idle rooms all on screen (record prompts blinking), the
// page scrolled to the top as the player sees it (only the rooms in view do
// visual work), and 10 automated rooms on 0.3 s cycles (every room pays,
// punches and tosses several times a second). Reports heap allocations per
// frame after the warm-up (the aim is none), counting the game's thread only.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "backend/save_game.h"
#include "bench/support/alloc_counter.h"
#include "bench/support/game_steps.h"
#include "core/economy.h"
#include "core/generators.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/scroll_view.h"
#include "game/game_app.h"
#include "screens/games/generators_panel.h"
#include "screens/hud/main_ui.h"
#include "screens/cut_scenes/unlock_animation.h"
#include "screens/pages/panel.h"
#include "screens/window_manager.h"

namespace {

using Scripts::UI::GeneratorsPanel;

enum class Case { IdleOnScreen, ScrolledToTop, Automated };

std::filesystem::path DataDir() {
  static const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vidhouse-bench-games-hud";
  return dir;
}

bool Boot() { return BenchSupport::BootToMainWorld(DataDir()); }

// A first run downloads and caches the packages and makes the account, so
// every case starts from the same warm data folder.
void FirstRun() {
  static bool done = false;
  if (done) return;
  done = true;
  Engine::Log::SetConsoleLevel(Engine::LogLevel::Error);
  std::filesystem::remove_all(DataDir());
  Boot();
  Vidhouse::GameApp::Shutdown();
}

GeneratorsPanel* Games() { return Scripts::UI::Panel::FindPanel<GeneratorsPanel>(); }

// Steps frames, tapping the background now and then, until no window (an
// unlock cut-scene, a reward) is open or queued.
bool SettleWindows() {
  int frame = 0;
  return BenchSupport::StepUntil(
      [&frame] {
        auto* windows = Scripts::UI::WindowManager::Instance();
        if ((!windows || !windows->AnyWindowOpen()) && Scripts::UI::UnlockAnimation::Pending().empty())
          return frame++ > 2;
        if (frame++ % 10 == 0 && windows) windows->BackgroundClicked();
        return false;
      },
      6000);
}

// Every room unlocked and bought to level 5 as the player does it: the
// room's unlock and buy buttons' own listeners, one level a tap, with the
// cut-scenes and rewards they bring played out. `automated`: every room
// then runs itself on a short cycle.
bool Arrange(Case c) {
  auto* generators = Scripts::Generators::Instance();
  GeneratorsPanel* games = Games();
  auto* economy = Scripts::Economy::Instance();
  if (!generators || !games || !economy || generators->ActiveGenerators.size() < 10 ||
      games->Displays.size() < generators->ActiveGenerators.size())
    return false;
  Scripts::Generators::SetLevelPurchaseAmount(1);
  for (size_t i = 0; i < generators->ActiveGenerators.size(); ++i) {
    Scripts::GeneratorSlot& slot = generators->ActiveGenerators[i];
    auto& display = *games->Displays[i];
    for (int taps = 0; slot.SaveData->Level < 5 && taps < 10; ++taps) {
      economy->SetBalance(Scripts::Economy::ActiveWorldCurrency(), 1e12);
      if (slot.SaveData->Level == 0)
        games->UnlockTapped(display);
      else
        games->UpgradeTapped(display);
      if (!SettleWindows()) return false;
    }
    if (slot.SaveData->Level < 5) return false;
    if (c == Case::Automated) {
      slot.SaveData->Automated = true;
      slot.StatConfig.ProductionTime = 0.3f;
    }
  }
  economy->SetBalance(Scripts::Economy::ActiveWorldCurrency(), 1e6);
  if (c == Case::ScrolledToTop) {
    if (games->ScrollView) games->ScrollView->SetVerticalNormalizedPosition(1);
  } else {
    games->SetOverlapBuff({-1e5f, -1e5f});  // every room counts as on screen
  }
  return true;
}

void GamesHudFrame(benchmark::State& state, Case c) {
  FirstRun();
  if (!Boot()) {
    state.SkipWithError("start-up did not reach the main world");
    return;
  }
  // The loading cover goes and the opening windows settle.
  for (int i = 0; i < 300; ++i) Engine::Application::Step();
  if (!Arrange(c)) {
    state.SkipWithError("the main world has fewer than 10 rooms, or one could not be bought");
    Vidhouse::GameApp::Shutdown();
    return;
  }
  // Steady state: pools, glyph caches and mesh buffers have grown to what
  // these frames need; the automated rooms have paid many times.
  for (int i = 0; i < 600; ++i) Engine::Application::Step();
  // The game's own allocations: the in-process server's threads are not the frame.
  uint64_t allocations = 0, framesAllocating = 0;
  for (auto _ : state) {
    BenchSupport::ThreadAllocationScope scope;
    Engine::Application::Step();
    allocations += scope.Allocations();
    framesAllocating += scope.Allocations() > 0 ? 1 : 0;
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocations) / frames);
  // Periodic work (the autosave every 30 s) allocates on its own frames only.
  state.counters["frames allocating %"] = benchmark::Counter(100.0 * static_cast<double>(framesAllocating) / frames);
  int onScreen = 0;
  if (GeneratorsPanel* games = Games())
    for (const auto& gd : games->Displays) onScreen += gd->OnScreen ? 1 : 0;
  state.counters["rooms on screen"] = onScreen;
  Vidhouse::GameApp::Shutdown();
}

void BM_GamesHudFrameIdle(benchmark::State& state) { GamesHudFrame(state, Case::IdleOnScreen); }
void BM_GamesHudFrameScrolledToTop(benchmark::State& state) { GamesHudFrame(state, Case::ScrolledToTop); }
void BM_GamesHudFrameAutomated(benchmark::State& state) { GamesHudFrame(state, Case::Automated); }
BENCHMARK(BM_GamesHudFrameIdle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GamesHudFrameScrolledToTop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GamesHudFrameAutomated)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
