// deps: vidhouse_game
// Cold load of every package the content build made, the way the game loads
// them: read and check the file, register the atlases' sprites and the fonts,
// build every template with the game's component types. Atlases are decoded
// when first drawn, so decoding them all is its own figure.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "engine/content/content_package.h"
#include "engine/core/device.h"
#include "game/game_app.h"
#include "presentation/presentation_components.h"

namespace {

std::filesystem::path PackagesFolder() {
  // VIDHOUSE_BUILD_DIR picks another build; by default the one this program belongs to.
  const char* build = std::getenv("VIDHOUSE_BUILD_DIR");
  std::filesystem::path root = build ? build : VIDHOUSE_BENCH_BUILD_DIR;
  return root / "content-out" / Engine::Device::AppVersion() / Engine::Device::PlatformName();
}

void RegisterComponentsOnce() {
  static const bool registered = [] {
    Vidhouse::RegisterGameComponents();
    Scripts::RegisterPresentationComponents();
    return true;
  }();
  (void)registered;
}

std::vector<std::filesystem::path> PackageFiles() {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(PackagesFolder(), ec))
    if (e.path().filename() != Engine::Device::PlatformName()) files.push_back(e.path());
  return files;
}

// Loads every package; false (with the state's error set) when one fails.
bool LoadAll(benchmark::State& state, const std::vector<std::filesystem::path>& files, int64_t& bytes) {
  Engine::Content::LoadedPackages::UnloadAll();
  for (const auto& file : files) {
    std::string error;
    auto package = Engine::Content::ContentPackage::FromFile(file, error);
    if (!package) {
      state.SkipWithError(error.c_str());
      return false;
    }
    Engine::Content::LoadedPackages::Add(package);
    bytes += static_cast<int64_t>(package->File().FileBytes().size());
  }
  for (const auto& package : Engine::Content::LoadedPackages::All()) {
    if (!package->LoadAllAssets()) {
      state.SkipWithError(("package " + package->Name() + " did not load whole (see the log)").c_str());
      return false;
    }
  }
  return true;
}

void BM_ColdLoadAllPackages(benchmark::State& state) {
  RegisterComponentsOnce();
  const auto files = PackageFiles();
  if (files.empty()) {
    state.SkipWithError("no packages: build the content first (or set VIDHOUSE_BUILD_DIR)");
    return;
  }
  int64_t bytes = 0;
  for (auto _ : state)
    if (!LoadAll(state, files, bytes)) break;
  state.SetBytesProcessed(bytes);
  state.counters["packages"] = static_cast<double>(files.size());
  Engine::Content::LoadedPackages::UnloadAll();
}
BENCHMARK(BM_ColdLoadAllPackages)->Unit(benchmark::kMillisecond);

// What drawing every atlas for the first time costs on top (a window does it
// for the atlases its first screens show).
void BM_DecodeEveryAtlas(benchmark::State& state) {
  RegisterComponentsOnce();
  const auto files = PackageFiles();
  if (files.empty()) {
    state.SkipWithError("no packages: build the content first (or set VIDHOUSE_BUILD_DIR)");
    return;
  }
  int64_t bytes = 0, decoded = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const bool loaded = LoadAll(state, files, bytes);
    state.ResumeTiming();
    if (!loaded) break;
    for (const auto& package : Engine::Content::LoadedPackages::All())
      for (const auto& atlas : package->Atlases())
        for (const auto& name : atlas->SpriteNames()) {
          const Engine::SpritePtr sprite = atlas->Find(name);
          if (sprite && sprite->Tex && !sprite->Tex->IsDecoded() && sprite->Tex->EnsurePixels())
            decoded += static_cast<int64_t>(sprite->Tex->Pixels.size());
          break;  // one sprite decodes its atlas's sheet
        }
  }
  state.counters["decoded_MB_per_load"] =
      static_cast<double>(decoded) / 1e6 / static_cast<double>(std::max<int64_t>(1, state.iterations()));
  Engine::Content::LoadedPackages::UnloadAll();
}
BENCHMARK(BM_DecodeEveryAtlas)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
