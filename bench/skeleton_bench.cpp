// deps: vidhouse_engine_render
// Skeletal animation in steady state: 40 animated vidlings stepped and meshed
// per frame, with heap allocations per frame (the aim is none); composing an
// avatar skin; reading skeleton data. Uses the built "common" package.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bench/support/alloc_counter.h"
#include "engine/content/content_package.h"
#include "engine/core/device.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/skeleton/skeleton_graphic.h"
#include "engine/skeleton/skeleton_library.h"
#include "engine/ui/canvas.h"
#include "engine/ui/register_ui_components.h"
#include "engine/ui/ui_frame.h"

using namespace Engine;

namespace {

bool LoadCommon() {
  static bool loaded = [] {
    MainThread::MarkCurrent();
    RegisterUiComponents();
    std::string error;
    const char* build = std::getenv("VIDHOUSE_BUILD_DIR");
    const std::filesystem::path root = build ? build : "build/ci";
    auto package = Content::ContentPackage::FromFile(
        root / "content-out" / Device::AppVersion() / Device::PlatformName() / "common", error);
    if (!package) return false;
    Content::LoadedPackages::Add(package);
    return Skeletal::SkeletonLibrary::Find("vidling") != nullptr;
  }();
  return loaded;
}

void BM_FortyFiguresUpdateAndMesh(benchmark::State& state) {
  if (!LoadCommon()) {
    state.SkipWithError("build the content first (content-out/common)");
    return;
  }
  auto* canvas = SceneObject::Create("Canvas");
  canvas->AddComponent<Canvas>();
  std::vector<SkeletonGraphic*> figures;
  const char* moves[] = {"WalkLoop", "IdleLoop", "Dab", "Wave"};
  for (int i = 0; i < 40; ++i) {
    auto* o = SceneObject::Create("Figure", canvas);
    o->Rect.AnchoredPosition = {static_cast<float>((i % 8) * 120 - 420), static_cast<float>((i / 8) * 300 - 600)};
    auto* g = o->AddComponent<SkeletonGraphic>();
    g->SkeletonDataName = "vidling";
    g->Initialize();
    g->GetSkeleton()->SetSkin(i % 2 ? "vid_ava" : "vid_ben");
    g->GetAnimationState()->SetAnimation(0, moves[i % 4], true);
    figures.push_back(g);
  }
  UiMesh mesh;
  auto frame = [&] {
    for (auto* g : figures) g->Step(1.f / 60);
    UiFrame::BuildMesh(mesh);
  };
  for (int i = 0; i < 120; ++i) frame();  // warm-up: pools and buffers reach their size
  const BenchSupport::AllocationScope allocations;
  for (auto _ : state) frame();
  state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocations.Allocations()) / state.iterations());
  state.counters["vertices"] = static_cast<double>(mesh.Vertices.size());
  Scene::Clear();
}
BENCHMARK(BM_FortyFiguresUpdateAndMesh)->Unit(benchmark::kMicrosecond);

void BM_FortyFiguresUpdateOnly(benchmark::State& state) {
  if (!LoadCommon()) {
    state.SkipWithError("build the content first");
    return;
  }
  auto data = Skeletal::SkeletonLibrary::Find("vidling");
  std::vector<std::unique_ptr<Skeletal::Skeleton>> skeletons;
  std::vector<std::unique_ptr<Skeletal::AnimationState>> states;
  for (int i = 0; i < 40; ++i) {
    skeletons.push_back(std::make_unique<Skeletal::Skeleton>(data));
    states.push_back(std::make_unique<Skeletal::AnimationState>(data));
    states.back()->SetAnimation(0, i % 2 ? "WalkLoop" : "Dab", i % 2 == 1);
    if (i % 2 == 0) states.back()->AddAnimation(0, "IdleLoop", true, -1);
  }
  for (auto _ : state) {
    for (int i = 0; i < 40; ++i) {
      states[i]->Update(1.f / 60);
      states[i]->Apply(*skeletons[i]);
      skeletons[i]->UpdateWorldTransform();
    }
  }
}
BENCHMARK(BM_FortyFiguresUpdateOnly)->Unit(benchmark::kMicrosecond);

void BM_ComposeAvatarSkin(benchmark::State& state) {
  if (!LoadCommon()) {
    state.SkipWithError("build the content first");
    return;
  }
  auto data = Skeletal::SkeletonLibrary::Find("avatar");
  Skeletal::Skeleton skeleton(data);
  const char* outfit[] = {"hair:hair_long", "face:face_glasses", "skull:skull_cap", "top:top_dress", "legs:legs_jeans",
                          "shoes:shoes_boots"};
  for (auto _ : state) {
    auto skin = std::make_shared<Skeletal::Skin>("CustomSkin");
    for (const char* name : outfit) data->ComposeInto(*skin, name);
    skeleton.SetSkin(skin);
    skeleton.SetToSetupPose();
    benchmark::DoNotOptimize(skeleton.Slots().data());
  }
}
BENCHMARK(BM_ComposeAvatarSkin)->Unit(benchmark::kMicrosecond);

void BM_ReadSkeletonData(benchmark::State& state) {
  const char* source = std::getenv("VIDHOUSE_SOURCE_DIR");
  std::ifstream in(std::filesystem::path(source ? source : ".") / "content/packages/common/skeletons/avatar.json");
  std::stringstream text;
  text << in.rdbuf();
  const std::string json = text.str();
  if (json.empty()) {
    state.SkipWithError("avatar.json not found");
    return;
  }
  for (auto _ : state) {
    std::string error;
    auto data = Skeletal::ReadSkeletonData(json, "avatar", {}, error);
    benchmark::DoNotOptimize(data.get());
  }
  state.counters["bytes"] = static_cast<double>(json.size());
}
BENCHMARK(BM_ReadSkeletonData)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
