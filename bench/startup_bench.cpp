// deps: vidhouse_game
// Start-up to the main world with the in-process backend and a warm package
// cache, and the frame step of an idle main world.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "bench/support/alloc_counter.h"
#include "bench/support/game_steps.h"
#include "engine/core/application.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/game_app.h"

namespace {

std::filesystem::path DataDir() {
  static const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vidhouse-bench-startup";
  return dir;
}

bool Boot() { return BenchSupport::BootToMainWorld(DataDir()); }

// Both benchmarks call this, so either can run alone under a filter, and the flag makes the second
// call free. It is set before the boot, so a failed warm-up is not tried again. The folder is
// wiped once here and then kept: later boots find the packages and account this one left.
void WarmUp() {
  static bool warmed = false;
  if (warmed) return;
  warmed = true;
  Engine::Log::SetConsoleLevel(Engine::LogLevel::Error);
  std::filesystem::remove_all(DataDir());
  Boot();  // downloads and caches the packages, creates the account
  Vidhouse::GameApp::Shutdown();
}

void BM_StartupWarmCache(benchmark::State& state) {
  WarmUp();
  for (auto _ : state) {
    Engine::Time::Reset();
    if (!Boot()) state.SkipWithError("start-up did not reach the main world");
    // Shutting down is needed before the next iteration can boot afresh, but its time is kept out
    // of the start-up figure.
    state.PauseTiming();
    Vidhouse::GameApp::Shutdown();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartupWarmCache)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_IdleMainWorldFrame(benchmark::State& state) {
  WarmUp();
  if (!Boot()) {
    state.SkipWithError("start-up did not reach the main world");
    return;
  }
  for (int i = 0; i < 120; ++i) Engine::Application::Step();  // settle
  // Opened after the settling frames so their allocations are left out. It counts every thread,
  // the in-process backend's included.
  BenchSupport::AllocationScope allocations;
  int64_t frames = 0;
  for (auto _ : state) {
    Engine::Application::Step();
    ++frames;
  }
  // 240 allocations over 120 frames read as 2; the fallback to 1 avoids dividing by zero.
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(allocations.Allocations()) / static_cast<double>(frames ? frames : 1));
  Vidhouse::GameApp::Shutdown();
}
BENCHMARK(BM_IdleMainWorldFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
