// deps: vidhouse_engine_render
// Skeletal animation in steady state: 40 animated vidlings stepped and meshed
// per frame, with heap allocations per frame (the aim is none); composing an
// avatar skin; reading skeleton data; reading and composing the largest files
// the reader accepts, in each shape that once took quadratic time (aim: at
// most 200 ms each). Uses the built "common" package.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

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

// ---- the largest files the reader accepts ----

// A skeleton of about `bytes` bytes in one of the shapes a hostile or careless
// file can take: everything in one skin, one attachment per skin, animations
// that key every attachment, or a flood of events.
enum class Shape { OneBigSkin, ManySkins, AttachmentKeys, Events };

std::string LargeSkeleton(Shape shape, size_t bytes) {
  std::string j = R"({"Bones":[{"Name":"root"}],"Slots":[)";
  for (int s = 0; s < 256; ++s) j += fmt::format(R"({}{{"Name":"s{}","Bone":"root"}})", s ? "," : "", s);
  j += R"(],"Skins":[)";
  auto attachment = [](size_t i) { return fmt::format(R"({{"Slot":"s{}","Name":"a{}","Sprite":"p"}})", i % 256, i); };
  const size_t budget = bytes - 4096;  // room for the last piece and the closing brackets
  switch (shape) {
    case Shape::OneBigSkin:
      j += R"({"Name":"default","Attachments":[)";
      for (size_t i = 0; j.size() < budget; ++i) j += (i ? "," : "") + attachment(i);
      j += "]}]";
      break;
    case Shape::ManySkins:
      for (size_t i = 0; j.size() < budget; ++i)
        j += fmt::format(R"({}{{"Name":"k{}","Attachments":[{}]}})", i ? "," : "", i, attachment(i));
      j += "]";
      break;
    case Shape::AttachmentKeys: {
      constexpr size_t kNames = 20000;
      j += R"({"Name":"default","Attachments":[)";
      for (size_t i = 0; i < kNames; ++i) j += (i ? "," : "") + attachment(i);
      j += R"(]}],"Animations":[)";
      // Each animation keys one slot's attachments (at most the reader's keys per timeline).
      for (size_t a = 0; j.size() < budget; ++a) {
        j += fmt::format(R"({}{{"Name":"n{}","Slots":[{{"Slot":"s{}","Attachment":[)", a ? "," : "", a, a % 256);
        for (size_t k = 0; k < 64; ++k) {
          const size_t name = (a % 256) + 256 * ((a / 256 * 64 + k) % (kNames / 256));
          j += fmt::format(R"({}{{"Time":{},"Name":"a{}"}})", k ? "," : "", k, name);
        }
        j += "]}]}";
      }
      j += "]";
      break;
    }
    case Shape::Events:
      j += R"({"Name":"default","Attachments":[]}],"Events":[)";
      for (size_t i = 0; i < 20000; ++i) j += fmt::format(R"({}{{"Name":"e{}"}})", i ? "," : "", i);
      j += R"(],"Animations":[)";
      // As many animations as fit, each with the most event keys a timeline may hold.
      for (size_t a = 0; j.size() < budget; ++a) {
        j += fmt::format(R"({}{{"Name":"n{}","Events":[)", a ? "," : "", a);
        for (size_t k = 0; k < 4096 && j.size() < budget; ++k)
          j += fmt::format(R"({}{{"Time":{},"Name":"e{}"}})", k ? "," : "", k * 0.5, (a * 4096 + k) * 7 % 20000);
        j += "]}";
      }
      j += "]";
      break;
  }
  j += "}";
  return j;
}

// Reading an accepted file of the reader's largest size, building a figure
// on it and composing every skin into one (what an avatar does), in one go.
void BM_ReadAndComposeLargestFile(benchmark::State& state) {
  const auto shape = static_cast<Shape>(state.range(0));
  const std::string json = LargeSkeleton(shape, Skeletal::SkeletonLimits::MaxBytes);
  std::string error;
  if (!Skeletal::ReadSkeletonData(json, "large", {}, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    auto data = Skeletal::ReadSkeletonData(json, "large", {}, error);
    Skeletal::Skeleton skeleton(data);
    auto skin = std::make_shared<Skeletal::Skin>("composed");
    for (const auto& each : data->Skins) data->ComposeInto(*skin, each->Name());
    skeleton.SetSkin(skin);
    skeleton.SetToSetupPose();
    benchmark::DoNotOptimize(skeleton.Slots().data());
  }
  state.counters["bytes"] = static_cast<double>(json.size());
}
BENCHMARK(BM_ReadAndComposeLargestFile)
    ->ArgName("shape")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
