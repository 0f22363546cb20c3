// deps: vidhouse_backend
// Parsing every table of the sample configuration: what a start from the
// device cache costs before the game can load its world.
#include <cstdlib>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "backend/config/config_folder.h"
#include "backend/config/config_loader.h"
#include "bench/support/alloc_counter.h"
#include "engine/core/log.h"

namespace {

using namespace Scripts::Configs;

const ConfigFolder& Sample() {
  static ConfigFolder folder = [] {
    ConfigFolder f;
    const char* source = std::getenv("VIDHOUSE_SOURCE_DIR");
    // By default the source tree this program was built from.
    std::filesystem::path root = source ? std::filesystem::path(source) : std::filesystem::path(VIDHOUSE_BENCH_SOURCE_DIR);
    ReadConfigFolder(root / "content" / "config", f);
    return f;
  }();
  return folder;
}

void BM_ParseAllTables(benchmark::State& state) {
  Engine::Log::SetConsoleEnabled(false);
  const ConfigFolder& folder = Sample();
  ConfigLoadInput input;
  input.AllConfigs = &folder.Tables;
  if (auto it = folder.TitleData.find("YoutubeStats"); it != folder.TitleData.end()) input.YoutubeStats = it->second;
  input.AppVersion = "1.0.0";
  size_t bytes = 0;
  for (const auto& [key, text] : folder.Tables) bytes += text.size();
  BenchSupport::AllocationScope allocations;
  for (auto _ : state) {
    ConfigTables tables;
    ConfigLoadReport report = LoadConfigTables(tables, input);
    benchmark::DoNotOptimize(report);
    benchmark::DoNotOptimize(tables.Managers.size());
  }
  state.counters["tables"] = static_cast<double>(folder.Tables.size());
  state.counters["allocs/parse"] =
      benchmark::Counter(static_cast<double>(allocations.Allocations()), benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ParseAllTables)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
