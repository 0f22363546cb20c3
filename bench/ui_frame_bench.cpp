// deps: vidhouse_engine_render vidhouse_toolkit_ui
// A busy screen, 500 widgets and 50 rich-text labels, in its steady state:
// the layout pass and mesh on their own, and with the software renderer.
// Reports heap allocations per frame (the aim is none).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/support/alloc_counter.h"
#include "engine/core/application.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/render/renderer.h"
#include "engine/render/sdl_font_backend.h"
#include "engine/render/software_renderer.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_frame.h"

namespace {

using namespace Engine;

// Clears the scene and the tweens first, so every benchmark in the process starts from the same
// screen. The atlas is registered before the labels are made because their text names its "coin"
// sprite.
void BuildScreen() {
  Scene::Clear();
  Tweens::Clear();
  auto atlas = std::make_shared<SpriteAtlas>("TextIcons");
  atlas->Add(Sprite::FromTexture("coin", Texture::Solid("coin", 32, 32, {1, 0.8f, 0.2f, 1})));
  SpriteLibrary::RegisterAtlas(atlas);
  auto panel = Sprite::FromTexture("panel", Texture::Solid("panel", 32, 32, Color::White()), {8, 8, 8, 8});

  SceneObject* root = SceneObject::Create("Screen");
  root->AddComponent<Canvas>();
  SceneObject* grid = SceneObject::Create("Grid", root);
  grid->Rect.Stretch();
  auto* g = grid->AddComponent<GridLayoutGroup>();
  g->CellSize = {50, 50};
  g->Spacing = {4, 4};
  for (int i = 0; i < 500; ++i) {
    SceneObject* o = SceneObject::Create("W" + std::to_string(i), grid);
    auto* img = o->AddComponent<Image>();
    img->SourceSprite = panel;
    // Every third widget is sliced, 167 of the 500, so the mesh mixes both image types.
    img->Type = i % 3 == 0 ? ImageType::Sliced : ImageType::Simple;
    // Red cycles through seven values from 0.3 to 0.9; i = 9 gives 9 % 7 = 2 and so 0.5.
    img->Colour = {0.3f + (i % 7) * 0.1f, 0.5f, 0.8f, 1};
    if (i % 10 == 0) o->AddComponent<Button>();
  }
  SceneObject* column = SceneObject::Create("Labels", root);
  column->Rect.Stretch();
  auto* v = column->AddComponent<VerticalLayoutGroup>();
  v->Spacing = 2;
  for (int i = 0; i < 50; ++i) {
    SceneObject* o = SceneObject::Create("L" + std::to_string(i), column);
    o->Rect.SizeDelta = {1000, 34};
    auto* label = o->AddComponent<TextLabel>();
    label->FontSize = 28;
    // Each label mixes bold, colour, an inline sprite and a size change, so its layout passes
    // through several styles. Label 4 reads "Room 4 earns 500", then the coin, then "per second".
    // BM_RichTextRelayout overwrites a character by its index, so a change to the start of this
    // text affects it.
    label->Text = "<b>Room " + std::to_string(i) + "</b> earns <color=#30A050>" + std::to_string(i * 125) +
                  "</color> <sprite name=coin> per <size=80%>second</size>";
  }
  // A few running tweens, as a real screen has.
  for (int i = 0; i < 20; ++i)
    TweenTo::Scale(grid->Child(i), 1.1f, 0.75f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
}

// Brings the engine to a steady state for one benchmark. Systems left by an earlier benchmark are
// removed before new ones are installed, and the screen is built before the warm-up frames so that
// these fill the caches with its own content. A caller that wants to question the renderer later
// keeps its own shared pointer to it.
void Setup(std::shared_ptr<Renderer> renderer) {
  MainThread::MarkCurrent();
  Application::ClearSystems();
  AppConfig config;
  // A fixed step moves the tweens by the same amount each frame, however fast the machine runs.
  config.FixedStep = true;
  Application::Configure(config);
  Input::UseHeadless();
  EventSystem::InstallSystem();
  Tweens::InstallSystem();
  UiRendering::Install(std::move(renderer));
  BuildScreen();
  Application::RunFrames(3);  // warm caches: glyph atlases, buffers
}

// The null renderer leaves out the drawing of pixels, so the time is that of the frame's other
// work: input, tweens, layout and mesh.
void BM_UiFrameLayoutAndMesh(benchmark::State& state) {
  Setup(std::make_shared<NullRenderer>());
  uint64_t allocations = 0;
  for (auto _ : state) {
    // A scope per frame counts only what happens inside the step and leaves out the benchmark
    // loop's own work.
    BenchSupport::AllocationScope scope;
    Application::Step();
    allocations += scope.Allocations();
  }
  state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocations) / state.iterations());
  state.counters["vertices"] = static_cast<double>(UiRendering::LastMesh().Vertices.size());
  state.counters["batches"] = static_cast<double>(UiRendering::LastMesh().Batches.size());
  Scene::Clear();
}
BENCHMARK(BM_UiFrameLayoutAndMesh)->Unit(benchmark::kMicrosecond);

// Arg 0: every frame drawn whole; arg 1: only where the mesh changed (the
// twenty scaling widgets).
void BM_UiFrameSoftwareRender(benchmark::State& state) {
  auto renderer = std::make_shared<SoftwareRenderer>();
  // Set before Setup, so the warm-up frames already run in the mode being measured.
  renderer->RedrawChangesOnly = state.range(0) != 0;
  Setup(renderer);
  uint64_t allocations = 0;
  int64_t redrawn = 0;
  for (auto _ : state) {
    BenchSupport::AllocationScope scope;
    Application::Step();
    allocations += scope.Allocations();
    // Adds up the area redrawn in each frame; the counter below turns the sum into an average.
    redrawn += renderer->LastRedrawn().Area();
  }
  state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocations) / state.iterations());
  // Average redrawn area per frame as a share of the whole target. With a 1000 x 500 target and
  // 50,000 pixels redrawn per frame this gives 10.
  state.counters["redrawn %"] = 100.0 * static_cast<double>(redrawn) / state.iterations() /
                                (static_cast<double>(renderer->Width()) * renderer->Height());
  Scene::Clear();
}
BENCHMARK(BM_UiFrameSoftwareRender)->Arg(0)->Arg(1)->ArgName("changes_only")->Unit(benchmark::kMillisecond);

// Measures the layout of one label per iteration, without a frame step around it.
void BM_RichTextRelayout(benchmark::State& state) {
  Setup(std::make_shared<NullRenderer>());
  std::vector<TextLabel*> labels;
  // The path follows the names given in BuildScreen, and the modulo below relies on its 50 labels.
  Scene::Find("Screen/Labels")->GetComponentsInChildren(labels);
  int i = 0;
  for (auto _ : state) {
    // A changed text every frame: the cost of a real relayout.
    TextLabel* l = labels[static_cast<size_t>(i++ % 50)];
    // Index 6 is the last letter of "Room", behind the three characters of the opening bold tag,
    // so the markup stays whole. Since i has already moved on, label 0 gets '0' at i = 1 and '1'
    // at i = 51, so a label's text differs from the one it had on its previous turn.
    l->Text[6] = static_cast<char>('0' + (i / 50) % 10);
    l->RefreshLayout();
  }
  Scene::Clear();
}
BENCHMARK(BM_RichTextRelayout)->Unit(benchmark::kMicrosecond);

// Where a frame's allocations come from, phase by phase.
void BM_UiFramePhases(benchmark::State& state) {
  // Runs the phases by hand and then a whole step, which goes through the installed systems again.
  // The "whole step" figure is therefore a measurement of its own and not the sum of the other
  // three.
  Setup(std::make_shared<NullRenderer>());
  uint64_t input = 0, tweens = 0, render = 0, step = 0;
  for (auto _ : state) {
    // The four scopes all live to the end of the loop body, but each count is read right after its
    // own phase, before the next scope opens. Moving a read further down would add later phases to
    // it.
    BenchSupport::AllocationScope a;
    Input::Update();
    EventSystem::Process();
    input += a.Allocations();
    BenchSupport::AllocationScope b;
    // One frame's time at 60 frames a second, passed by hand because no application step supplies
    // it here.
    Tweens::Update(1 / 60.f, 1 / 60.f);
    tweens += b.Allocations();
    BenchSupport::AllocationScope c;
    UiRendering::RenderNow();
    render += c.Allocations();
    BenchSupport::AllocationScope d;
    Application::Step();
    step += d.Allocations();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["input"] = input / n;
  state.counters["tweens"] = tweens / n;
  state.counters["render"] = render / n;
  state.counters["whole step"] = step / n;
  Scene::Clear();
}
BENCHMARK(BM_UiFramePhases)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
