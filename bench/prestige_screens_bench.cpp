// deps: vidhouse_game
// A prestige as the player sees it, headless against the in-process local
// backend: from the tap on Continue in the details window to the next
// prestige's world, through the level-up screen, the subscriber counter and
// the crate, each tapped through as soon as it waits for the player.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>

#include "bench/support/game_steps.h"
#include "backend/save_game.h"
#include "core/prestige.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/ui/input.h"
#include "game/game_app.h"
#include "meta/missions.h"
#include "screens/crate_reveal/crate_revealer.h"
#include "screens/prestige/level_up_screen.h"
#include "screens/prestige/prestige_details_window.h"
#include "screens/prestige/sub_counter_screen.h"
#include "screens/window_manager.h"

namespace {

using Scripts::UI::WindowManager;

std::filesystem::path GameData() {
  static const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vidhouse-bench-prestige-screens";
  return dir;
}



// The player's tap for whichever prestige screen waits for one; the crate
// gets a tap every few frames. Returns the taps made.
int TapAsThePlayer(Engine::HeadlessInput& input, int64_t frame) {
  WindowManager* manager = WindowManager::Instance();
  if (!manager) return 0;
  auto* levelUp = manager->GetWindow<Scripts::UI::LevelUpScreen>();
  auto* counter = manager->GetWindow<Scripts::UI::SubCounterScreen>();
  Scripts::UI::Window* top = manager->TopWindow();
  if ((top == levelUp && levelUp && levelUp->WaitingForTap()) || (top == counter && counter && counter->WaitingForTap())) {
    manager->BackgroundClicked();
    return 1;
  }
  auto* revealer = manager->GetWindow<Scripts::CrateReveal::CrateRevealer>();
  if (revealer && revealer->IsOpen && frame % 10 == 0) {
    input.PressPointer({540, 300});
    Engine::Application::Step();
    input.ReleasePointer({540, 300});
    return 1;
  }
  return 0;
}

void BM_PrestigeFromContinueToTheNextWorld(benchmark::State& state) {
  Engine::Log::SetConsoleLevel(Engine::LogLevel::Error);
  std::filesystem::remove_all(GameData());
  auto input = Engine::Input::UseHeadless();
  if (!BenchSupport::BootToMainWorld(GameData())) {
    state.SkipWithError("start-up did not reach the main world");
    return;
  }
  int64_t frames = 0, taps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!BenchSupport::ReachPrestige()) {
      state.SkipWithError("the goals did not allow a prestige");
      break;
    }
    WindowManager* manager = WindowManager::Instance();
    auto* details = manager ? manager->GetWindow<Scripts::UI::PrestigeDetailsWindow>() : nullptr;
    if (!details) {
      state.SkipWithError("no details window");
      break;
    }
    manager->ShowWindow(details, true);
    BenchSupport::StepUntil([] { return false; }, 30);
    state.ResumeTiming();

    details->ContinueButton->Press();
    auto* prestige = Scripts::Prestige::Instance();
    auto settled = [prestige] {
      WindowManager* m = WindowManager::Instance();
      auto* revealer = m ? m->GetWindow<Scripts::CrateReveal::CrateRevealer>() : nullptr;
      return !prestige->PrestigeInProgress && (!revealer || !revealer->IsOpen) && Vidhouse::GameApp::ReachedMainWorld();
    };
    for (int i = 0; i < 6000 && !settled(); ++i, ++frames) {
      taps += TapAsThePlayer(*input, frames);
      Engine::Application::Step();
    }
    if (!settled()) state.SkipWithError("the prestige did not reach the next world");
  }
  const double n = static_cast<double>(state.iterations() ? state.iterations() : 1);
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames) / n);
  state.counters["taps"] = benchmark::Counter(static_cast<double>(taps) / n);
  Vidhouse::GameApp::Shutdown();
  Engine::Input::SetSource(nullptr);
}
BENCHMARK(BM_PrestigeFromContinueToTheNextWorld)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
