// deps: vidhouse_game
// The whole sample played by the autoplay: a new account through every
// prestige of the main world against the loopback server, through the
// screens' own buttons (game/autoplay/autoplay.h). Prints the pacing table
// (one line per prestige) and reports, as counters, the simulated minutes,
// goals, crates and device/server mismatches; the benchmark's time is the
// wall time of the whole game.
//   build/<preset>/bench/bench_autoplay [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/autoplay/autoplay.h"

namespace {

// The last prestige of the sample's main world with goals ("WorldPrestige"
// rows 0 to 12; the thirteenth run has none).
constexpr int LastPrestige = 12;

void BM_AutoplayWholeGame(benchmark::State& state) {
  Engine::Log::SetConsoleLevel(Engine::LogLevel::Error);
  Vidhouse::Autoplay::Result result;
  std::vector<std::string> lines;
  for (auto _ : state) {
    const auto data = std::filesystem::temp_directory_path() / "vidhouse-bench-autoplay";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    lines.clear();
    Vidhouse::Autoplay::Options options;
    options.Prestiges = LastPrestige;
    options.DataDir = data;
    options.Print = [&lines](const std::string& line) { lines.push_back(line); };
    result = Vidhouse::Autoplay::Run(options);
    std::filesystem::remove_all(data);
  }
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  std::printf("%s\n", result.Succeeded() ? Vidhouse::Autoplay::FinalLine(result).c_str()
                                         : ("autoplay: " + result.Failure).c_str());
  if (!result.Succeeded()) state.SkipWithError(result.Failure.c_str());
  state.counters["prestiges"] = result.Reached;
  state.counters["simulated_minutes"] = result.Total.SimulatedSeconds / 60;
  state.counters["goals"] = result.Total.Goals;
  state.counters["crates"] = result.Total.Crates;
  state.counters["taps"] = static_cast<double>(result.Total.Taps);
  state.counters["mismatches"] = result.Total.Mismatches;
}
BENCHMARK(BM_AutoplayWholeGame)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
