// deps: vidhouse_screens vidhouse_engine_render
// The vidlings page's refresh with every vidling of a large world (30, half
// owned with cards to spare, the rest locked) and the pool holding its 50
// copies: CPU per refresh and heap allocations per refresh. A refresh only
// re-fills and re-orders the cards it took at set-up.
#include <benchmark/benchmark.h>

#include <string>

#include "backend/config/config.h"
#include "backend/save_game.h"
#include "bench/support/alloc_counter.h"
#include "core/economy.h"
#include "core/inventory.h"
#include "core/managers.h"
#include "core/prestige.h"
#include "core/world.h"
#include "core/worlds.h"
#include "engine/core/application.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "presentation/effects/count_up_helper.h"
#include "screens/cards/manager_card.h"
#include "screens/ui/widget_factory.h"
#include "screens/vidlings/manager_panel.h"
#include "toolkit/object_pool.h"

namespace {

using namespace Engine;
using Scripts::UI::ManagerPanel;

// With three vidlings per prestige level, 30 of them spread over unlock levels 0 to 9.
constexpr int kVidlings = 30;

// Builds a world just complete enough for the page: engine systems, services, tables, save record,
// managers, inventory and finally the page itself. The order matters, as later steps read what
// earlier ones filled in. The scene owns the returned panel, so the pointer is good only until
// Scene::Clear.
ManagerPanel* BuildWorld() {
  MainThread::MarkCurrent();
  Application::ClearSystems();
  AppConfig app;
  app.FixedStep = true;
  Application::Configure(app);
  Tweens::InstallSystem();
  UiRendering::Install(std::make_shared<NullRenderer>());
  Scene::Clear();
  Tweens::Clear();

  auto* services = SceneObject::Create("Services");
  auto* tables = services->AddComponent<Scripts::Configs::Config>();
  auto* worlds = services->AddComponent<Scripts::Worlds>();
  services->AddComponent<Scripts::Economy>();
  auto* inventory = services->AddComponent<Scripts::Inventory>();
  services->AddComponent<Scripts::Orrindale::ObjectPool>();
  services->AddComponent<Scripts::CountUpHelper>();
  services->AddComponent<Scripts::Prestige>();
  Scripts::Configs::WorldConfig main;
  main.Id = main.ConfigId = "main";
  main.SoftCurrencyDefinition = "main_Soft";
  main.SecondaryCurrency = "SC";
  tables->Worlds = {main};
  for (int i = 0; i < kVidlings; ++i) {
    Scripts::Configs::ItemDefinition d;
    d.Id = "vid_" + std::to_string(i);
    d.DisplayName = "Vidling " + std::to_string(i);
    d.Type = Scripts::ItemType::Manager;
    d.World = "main";
    // Cycles through the four rarities that receive a cost table below, so each vidling's rarity
    // has one.
    d.Rarity = static_cast<Scripts::Rarity>(i % 4);
    // Integer division puts three vidlings on each level: 6, 7 and 8 all unlock at prestige 2.
    d.UnlockPrestige = i / 3;
    d.AffectId = "global";
    d.Multipliers = {{0, {2.0, 1.5, 1.0, 1.0}}};
    tables->Managers[d.Id] = d;
  }
  // Each rarity gets the same cost steps, so rarity makes no difference to the upgrade costs.
  for (int r = 0; r < 4; ++r)
    tables->Costs[{"main", Scripts::ItemType::Manager, static_cast<Scripts::Rarity>(r)}] = {{0, 10}, {2, 50}, {5, 200}};
  worlds->ActiveWorldConfig = main;
  SceneObject* world = SceneObject::Create("ActiveWorld-Main");
  world->Rect.Stretch();
  worlds->ActiveWorld = world->AddComponent<Scripts::World>();
  Scripts::SaveGame::WorldData["main"] = Scripts::WorldData{};
  // Points into the map entry assigned just above, and has to be set before the economy reloads
  // for the active world.
  Scripts::SaveGame::ActiveWorldData = &Scripts::SaveGame::WorldData["main"];
  Scripts::Economy::Instance()->ReloadActiveWorld();
  auto* managers = world->AddComponent<Scripts::Managers>();
  // Build takes the tables as its source, so it runs after the definitions and costs are in place.
  managers->Build(*tables, "main", "main");
  // Only even numbers are owned, 15 of the 30; the odd ones stay locked.
  for (int i = 0; i < kVidlings; i += 2) {
    Scripts::ItemInstance item;
    item.ItemId = "vid_" + std::to_string(i);
    // Every id up to kVidlings was put in the table above, so at() finds it. It would throw for an
    // id that is missing there.
    item.Definition = tables->Managers.at(item.ItemId);
    item.Rank = 1 + i % 2;
    // Card counts vary from 1 to 7; vidling 8 gets 1 + 8 % 7 = 2.
    item.ItemCount = 1 + i % 7;
    inventory->PlayerManagerInventory.push_back(item);
  }

  SceneObject* ui = Scripts::UI::WidgetFactory::Stretched(world, "UI");
  ui->AddComponent<Canvas>();
  SceneObject* page = Scripts::UI::WidgetFactory::Stretched(ui, "ManagerPanel");
  page->AddComponent<CanvasGroup>();
  auto* panel = page->AddComponent<ManagerPanel>();
  // The page's widgets are built before Initialize runs on the panel.
  ManagerPanel::BuildPage(*panel);
  panel->Initialize();
  return panel;
}

// Set-up and the first refresh stay outside the timed loop, so the loop sees only refreshes of
// cards that already exist.
void BM_ManagerPanelRefresh(benchmark::State& state) {
  ManagerPanel* panel = BuildWorld();
  panel->Refresh();  // glyph and text caches warm
  uint64_t allocations = 0, refreshes = 0;
  for (auto _ : state) {
    BenchSupport::AllocationScope scope;
    panel->Refresh();
    allocations += scope.Allocations();
    ++refreshes;
  }
  state.counters["cards"] = static_cast<double>(panel->ManagerUIs.size());
  state.counters["pooled"] = ManagerPanel::PooledCards;
  // Without a single refresh the counter reads 0 instead of dividing by zero.
  state.counters["allocs/refresh"] = benchmark::Counter(refreshes ? static_cast<double>(allocations) / refreshes : 0);
  Scene::Clear();
  // The save records are static and outlive the scene, so they are cleared separately.
  Scripts::SaveGame::ClearRecords();
}
BENCHMARK(BM_ManagerPanelRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
