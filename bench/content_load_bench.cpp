// deps: vidhouse_engine_ui
// Cold load of every package the content build made: read and check the file,
// decode the atlases, register sprites and fonts, build every template.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "engine/content/content_package.h"
#include "engine/core/device.h"

namespace {

std::filesystem::path PackagesFolder() {
  // VIDHOUSE_BUILD_DIR picks another build; by default the one this program belongs to.
  const char* build = std::getenv("VIDHOUSE_BUILD_DIR");
  std::filesystem::path root = build ? build : VIDHOUSE_BENCH_BUILD_DIR;
  return root / "content-out" / Engine::Device::AppVersion() / Engine::Device::PlatformName();
}

void BM_ColdLoadAllPackages(benchmark::State& state) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(PackagesFolder(), ec))
    if (e.path().filename() != Engine::Device::PlatformName()) files.push_back(e.path());
  if (files.empty()) {
    state.SkipWithError("no packages: build the content first (or set VIDHOUSE_BUILD_DIR)");
    return;
  }
  int64_t bytes = 0;
  for (auto _ : state) {
    Engine::Content::LoadedPackages::UnloadAll();
    for (const auto& file : files) {
      std::string error;
      auto package = Engine::Content::ContentPackage::FromFile(file, error);
      if (!package) {
        state.SkipWithError(error.c_str());
        return;
      }
      Engine::Content::LoadedPackages::Add(package);
      bytes += static_cast<int64_t>(package->File().FileBytes().size());
    }
    for (const auto& package : Engine::Content::LoadedPackages::All()) benchmark::DoNotOptimize(package->LoadAllAssets());
  }
  state.SetBytesProcessed(bytes);
  Engine::Content::LoadedPackages::UnloadAll();
}
BENCHMARK(BM_ColdLoadAllPackages)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
