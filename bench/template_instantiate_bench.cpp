// deps: vidhouse_engine_ui
// Instantiating a 500-object template (rows of nested cards, each with
// components that refer to objects inside the card).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "engine/content/content_package.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene.h"

namespace {

// Carries plain values only, one text and one number. Each of the seven children of a card gets
// one, so the screen holds 20 x 3 x 7 = 420 of them.
class BenchMarker : public Engine::Component {
  VH_COMPONENT(BenchMarker, Engine::Component)
 public:
  std::string Label;
  float Weight = 1;
  VH_FIELDS(BenchMarker, Label, Weight)
};

// Both handles point at children of the card that carries the link, so a copied card needs links
// to its own children. One per card makes 60 in the screen.
class BenchLink : public Engine::Component {
  VH_COMPONENT(BenchLink, Engine::Component)
 public:
  Engine::Handle<Engine::SceneObject> Target;
  Engine::Handle<BenchMarker> Marker;
  VH_FIELDS(BenchLink, Target, Marker)
};

// 1 root + 20 rows x (1 row + 3 cards x (1 card + 7 children)) = 1 + 20 * 25 = 501 objects.
Engine::Content::ContentPackagePtr MakePackage() {
  using nlohmann::json;
  // The handle fields are written as child names, so "Icon" and "Title" must stay in the child
  // list below.
  json card{{"Name", "Card"},
            {"Components", {{{"Type", "BenchLink"}, {"Fields", {{"Target", "Icon"}, {"Marker", "Title"}}}}}},
            {"Children", json::array()}};
  for (const char* child : {"Frame", "Icon", "Title", "Level", "Cards", "Badge", "Glow"})
    card["Children"].push_back({{"Name", child},
                                {"Rect", {{"SizeDelta", {100, 40}}}},
                                {"Components", {{{"Type", "BenchMarker"}, {"Fields", {{"Label", child}}}}}}});
  json root{{"Name", "Screen"}, {"Children", json::array()}};
  for (int r = 0; r < 20; ++r) {
    json row{{"Name", "Row" + std::to_string(r)}, {"Children", json::array()}};
    // A row refers to the card by template name instead of embedding it, so the package must hold
    // a Template asset called "Card". Name gives each copy its own name within the row.
    for (int c = 0; c < 3; ++c) row["Children"].push_back({{"Template", "Card"}, {"Name", "Card" + std::to_string(c)}});
    root["Children"].push_back(row);
  }
  Engine::Content::PackageWriter writer("bench");
  writer.AddAsset("Template", "Card", card.dump());
  writer.AddAsset("Template", "Screen", root.dump());
  std::string error;
  return Engine::Content::ContentPackage::FromBytes(writer.Serialize(), error);
}

// Counts the object itself plus everything below it; a leaf gives 1, a card 1 + 7 = 8 and a row 1
// + 3 * 8 = 25.
int CountObjects(const Engine::SceneObject& o) {
  int n = 1;
  for (const auto& c : o.Children()) n += CountObjects(*c);
  return n;
}

void BM_Instantiate500ObjectTemplate(benchmark::State& state) {
  // The template names its components by type, so both types are registered before anything is
  // loaded.
  Engine::ComponentRegistry::Register<BenchMarker>();
  Engine::ComponentRegistry::Register<BenchLink>();
  auto package = MakePackage();
  auto screen = package ? package->LoadTemplate("Screen") : nullptr;
  if (!screen) {
    state.SkipWithError("template did not build");
    return;
  }
  state.counters["objects"] = CountObjects(*screen);
  for (auto _ : state) {
    Engine::SceneObject* copy = Engine::Scene::Instantiate(*screen);
    benchmark::DoNotOptimize(copy);
    // Each copy is destroyed before the next one is made, which keeps the scene from growing, and
    // the clock is paused so that only the instantiation counts.
    state.PauseTiming();
    Engine::Scene::DestroyImmediate(copy);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Instantiate500ObjectTemplate)->Unit(benchmark::kMicrosecond);

void BM_Load500ObjectTemplateFromPackage(benchmark::State& state) {
  Engine::ComponentRegistry::Register<BenchMarker>();
  Engine::ComponentRegistry::Register<BenchLink>();
  for (auto _ : state) {
    // The timed body includes building the JSON, serialising the package and reading it back, not
    // the template load alone.
    auto package = MakePackage();
    benchmark::DoNotOptimize(package->LoadTemplate("Screen"));
  }
}
BENCHMARK(BM_Load500ObjectTemplateFromPackage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
