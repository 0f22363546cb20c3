// deps: vidhouse_core vidhouse_server
// Production: the game's frame step of a full main world (10 automated rooms,
// 14 vidlings, 5 businesses, 10 gear, both level prices asked every frame)
// with allocations per frame; buying to the next milestone in its worst case;
// thirty days of offline earnings; and the server's "RankUpManager" with
// eight clients at once.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/call_layer/percent_escape.h"
#include "backend/config/config.h"
#include "backend/save_game.h"
#include "bench/support/alloc_counter.h"
#include "core/battery_system.h"
#include "core/economy.h"
#include "core/generators.h"
#include "core/idle_earnings.h"
#include "core/inventory.h"
#include "core/managers.h"
#include "core/world.h"
#include "core/worlds.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/net/http_client.h"
#include "server/local_server.h"

namespace {

using Json = nlohmann::json;
using namespace Scripts;

// Measures production on two fixtures. The first builds a full main world in the process-wide
// scene and SaveGame records, so only one can exist at a time; the frame, price and offline
// benchmarks each make their own and then push level or balance to the case they need. The second
// is a local server with eight logged-in players, built once and shared by the client threads,
// where a thread ranks up its own player's item and restores it before the costs run out. Setup
// stays outside the timed loops or is paused out of them.
struct World {
  // Both pointers belong to components of the scene and are valid only until it is cleared.
  Generators* Gens = nullptr;
  Economy* Ledger = nullptr;

  World() {
    Engine::Log::SetConsoleLevel(Engine::LogLevel::Error);
    // The scene is global, so anything an earlier benchmark left goes first.
    Engine::Scene::Clear();
    auto* services = Engine::SceneObject::Create("Services");
    auto* config = services->AddComponent<Configs::Config>();
    auto* worlds = services->AddComponent<Worlds>();
    Ledger = services->AddComponent<Economy>();
    auto* inventory = services->AddComponent<Inventory>();
    Configs::WorldConfig main;
    main.Id = main.ConfigId = "main";
    main.WorldToLoad = "Main";
    main.SoftCurrencyDefinition = "main_Soft";
    main.SecondaryCurrency = "SC";
    config->Worlds = {main};
    worlds->ActiveWorldConfig = main;
    // This cached id is static and would otherwise carry over from an earlier world.
    Economy::CachedActiveWorldId.clear();
    SaveGame::GlobalData = GlobalData::NewAccount();
    auto* root = Engine::SceneObject::Create("ActiveWorld-Main");
    // Qualified, because plain World means this fixture here.
    worlds->ActiveWorld = root->AddComponent<Scripts::World>();
    Gens = root->AddComponent<Generators>();
    root->AddComponent<BatterySystem>();
    root->AddComponent<Managers>();
    SaveGame::WorldData["main"] = WorldData{};
    // Points into the record assigned just above, and has to be set before the rooms are added to
    // it and before Build reads it.
    SaveGame::ActiveWorldData = &SaveGame::WorldData["main"];
    Ledger->ReloadActiveWorld();

    std::vector<Configs::GeneratorSlotDefinition> rows;
    // Cycle times double from room to room, 1.5 s up to 1.5 * 2^9 = 768 s, so short and long
    // cycles run side by side.
    const float times[] = {1.5f, 3, 6, 12, 24, 48, 96, 192, 384, 768};
    for (int i = 0; i < 10; ++i) {
      const std::string id = "gen_" + std::to_string(i);
      Configs::GeneratorSlotDefinition row;
      row.Slot = i;
      row.Id = id;
      row.Milestone = {{10, 2}, {25, 2}, {50, 2}, {100, 2}, {200, 1.5}, {300, 1.5}, {400, 2}, {500, 3}};
      rows.push_back(row);
      Configs::GeneratorStatConfig stat;
      stat.World = "main";
      stat.Id = id;
      stat.InitialCost = 10;
      stat.Coefficient = 1.07 + 0.01 * i;
      stat.ProductionTime = times[i];
      stat.RevenueBase = 1.0 + i;
      stat.Mult = 4.0 * (i + 1);
      config->GeneratorSlots.push_back(stat);
      auto definition = std::make_shared<AssetDefinitions::GenratorDefinition>();
      definition->Id = id;
      Gens->Definitions[id] = definition;
      // The braces fill the record by position, so the values must follow the order of its fields.
      // Levels run from 30 to 39, between the milestones at 25 and 50.
      SaveGame::ActiveWorldData->Generators.push_back({i, true, false, static_cast<unsigned>(30 + i), 0});
    }
    // Runs after the loop, when rows, stats, definitions and save entries exist for all ten rooms.
    Gens->Build(rows, config->GeneratorSlots, "main", *SaveGame::ActiveWorldData);

    // Puts an item straight into one of the inventory lists, with no catalog or backend involved.
    auto own = [&](std::vector<ItemInstance>& list, ItemType type, const std::string& id, const std::string& affect) {
      ItemInstance item;
      item.ItemId = id;
      item.Definition.Id = id;
      item.Definition.Type = type;
      item.Definition.World = "main";
      item.Definition.AffectId = affect;
      // Ten steps of rising multipliers; step 4, the number given as the item's rank, holds {3, 3,
      // 1.16, 1}.
      for (int step = 0; step < 10; ++step)
        item.Definition.Multipliers.push_back({step, {1.0 + 0.5 * step, 1.0 + 0.5 * step, 1.0 + 0.04 * step, 1.0}});
      item.Rank = 4;
      item.ItemCount = 3;
      list.push_back(item);
    };
    // Fourteen vidlings on ten rooms: the modulo gives rooms 0 to 3 a second one, so vid_0 and
    // vid_10 both affect gen_0.
    for (int i = 0; i < 14; ++i)
      own(inventory->PlayerManagerInventory, ItemType::Manager, "vid_" + std::to_string(i), "gen_" + std::to_string(i % 10));
    // Odd businesses (1 and 3) are global, even ones (0, 2 and 4) belong to the room of the same
    // number.
    for (int i = 0; i < 5; ++i)
      own(inventory->PlayerBusinessInventory, ItemType::Business, "biz_" + std::to_string(i),
          i % 2 ? "global" : "gen_" + std::to_string(i));
    for (int i = 0; i < 10; ++i)
      own(inventory->PlayerGearInventory, ItemType::Gear, "gear_" + std::to_string(i), i < 5 ? "gen_" + std::to_string(i) : "");
    Ledger->SetBalance("main_Soft", 1e9);
  }
  ~World() {
    // Components go before the save records they were built on.
    Engine::Scene::Clear();
    SaveGame::ClearRecords();
  }
};

void BM_FrameStep_FullMainWorld(benchmark::State& state) {
  World world;
  // A static setting that outlives the world, so each benchmark that relies on it sets it again.
  // It governs the price call without an argument; the call with 1 names its own count.
  Generators::SetLevelPurchaseAmount(-1);
  double sink = 0;
  auto frame = [&] {
    world.Gens->UpdateGenerators(1.0f / 60);
    for (const GeneratorSlot& slot : world.Gens->ActiveGenerators) {
      sink += slot.GetLevelPurchaseData(1).Price;
      sink += slot.GetLevelPurchaseData().Price;
    }
  };
  // 120 frames are two seconds of play; first-time allocations happen here, before the counting
  // scope opens.
  for (int i = 0; i < 120; ++i) frame();  // steady state
  BenchSupport::AllocationScope allocations;
  for (auto _ : state) frame();
  benchmark::DoNotOptimize(sink);
  // The scope spans the whole loop, and kAvgIterations divides its total by the number of frames.
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations.Allocations()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameStep_FullMainWorld)->Unit(benchmark::kMicrosecond);

void BM_BuyToMilestone_WorstCase(benchmark::State& state) {
  World world;
  Generators::SetLevelPurchaseAmount(-1);
  GeneratorSlot& slot = world.Gens->ActiveGenerators[0];
  slot.SaveData->Level = 600;  // past the last milestone: only the balance bounds the count
  world.Ledger->SetBalance("main_Soft", 1e300);
  uint32_t levels = 0;
  // Only asks for the price and buys nothing, so level and balance are the same in each iteration.
  for (auto _ : state) levels = slot.GetLevelPurchaseData().Levels;
  state.counters["levels"] = levels;
}
BENCHMARK(BM_BuyToMilestone_WorstCase)->Unit(benchmark::kMicrosecond);

// The same price while the balance moves every frame (a room earning): the
// levels' running totals stay, only the count is searched again.
void BM_BuyToMilestone_WorstCase_MovingBalance(benchmark::State& state) {
  World world;
  Generators::SetLevelPurchaseAmount(-1);
  GeneratorSlot& slot = world.Gens->ActiveGenerators[0];
  slot.SaveData->Level = 600;
  uint32_t levels = 0;
  double balance = 1e300;
  for (auto _ : state) {
    // Starts at 1e300, so the first pass already switches to 0.999e300 and no two passes in a row
    // see the same balance. The exact comparison works because both values come from the same
    // literals.
    balance = balance == 1e300 ? 0.999e300 : 1e300;
    world.Ledger->SetBalance("main_Soft", balance);
    levels = slot.GetLevelPurchaseData().Levels;
  }
  state.counters["levels"] = levels;
}
BENCHMARK(BM_BuyToMilestone_WorstCase_MovingBalance)->Unit(benchmark::kMicrosecond);

// The first price after a purchase: every level up to the count summed anew.
void BM_BuyToMilestone_WorstCase_AfterAPurchase(benchmark::State& state) {
  World world;
  Generators::SetLevelPurchaseAmount(-1);
  GeneratorSlot& slot = world.Gens->ActiveGenerators[0];
  world.Ledger->SetBalance("main_Soft", 1e300);
  uint32_t levels = 0;
  for (auto _ : state) {
    // The room starts at level 30, so the first pass sets 600 and later ones alternate between 601
    // and 600. Writing the level directly stands for a purchase without spending the balance.
    slot.SaveData->Level = slot.SaveData->Level == 600 ? 601 : 600;
    levels = slot.GetLevelPurchaseData().Levels;
  }
  state.counters["levels"] = levels;
}
BENCHMARK(BM_BuyToMilestone_WorstCase_AfterAPurchase)->Unit(benchmark::kMicrosecond);

void BM_Offline_ThirtyDays(benchmark::State& state) {
  World world;
  const double start = 1.8e9;
  double earned = 0;
  for (auto _ : state) {
    // Clears the progress left by the previous pass, so the rooms start each one from the
    // beginning of a cycle.
    for (auto& slot : world.Gens->ActiveGenerators) slot.SaveData->ProductionProgress = 0;
    // Takes two points in time in seconds, not a duration: 30 * 86400 = 2,592,000 s apart. The
    // rooms are found through the active world, which is why the fixture must be alive.
    earned = IdleEarnings::RunForTime(start, start + 30 * 86400.0);
  }
  benchmark::DoNotOptimize(earned);
}
BENCHMARK(BM_Offline_ThirtyDays)->Unit(benchmark::kMicrosecond);

// ---- the server ----

struct RankUpServer {
  Server::LocalServer Server;
  std::filesystem::path Folder;
  // Tickets and Players run in parallel: a client thread's index picks the same player in both.
  std::vector<std::string> Tickets;
  std::vector<std::string> Players;

  RankUpServer() {
    Engine::Log::SetConsoleLevel(Engine::LogLevel::Error);
    // The process id keeps two benchmark processes from sharing a database.
    Folder = std::filesystem::temp_directory_path() / ("vidhouse-rankup-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Folder);
    // The member named Server does not hide the namespace, since a name before :: is looked up
    // only among namespaces and types.
    Server::ServerSettings settings;
    settings.DatabasePath = (Folder / "backend.sqlite").string();
    const char* source = std::getenv("VIDHOUSE_SOURCE_DIR");
    // Without the variable the path is relative, so the benchmark must be started from the source
    // root.
    settings.ConfigFolder = std::string(source ? source : ".") + "/content/config";
    // One worker for each of the eight clients.
    settings.WorkerThreads = 8;
    if (!Server.Start(settings)) std::abort();
    for (int t = 0; t < 8; ++t) {
      Engine::Net::HttpRequest login;
      login.Url = Server.BaseUrl() + "/Client/LoginWithCustomID";
      login.Body = Json{{"CustomId", "rank-bench-" + std::to_string(t)}, {"CreateAccount", true}}.dump();
      auto reply = Json::parse(Engine::Net::HttpClient::SendBlocking(login).Body, nullptr, false);
      Tickets.push_back(reply["data"].value("SessionTicket", ""));
      Players.push_back(reply["data"].value("PlayerId", ""));
    }
  }
  ~RankUpServer() {
    // The server stops before its database folder is deleted, and the error_code form keeps a
    // failed delete from throwing out of the destructor.
    Server.Stop();
    std::error_code ec;
    std::filesystem::remove_all(Folder, ec);
  }
  // Every player owns Ava at rank 0 with plenty of cards and tickets.
  void Reset() {
    for (size_t i = 0; i < Players.size(); ++i) Reset(i);
  }
  void Reset(size_t index) {
    Server.RunInTransaction([&](Engine::Sql::Database& db) {
      for (const std::string& player : {Players[index]}) {
        // Removes all items of the player, so the row below can use the same instance id again.
        auto clear = db.Prepare("DELETE FROM inventory_items WHERE player_id = ?1");
        clear.Bind(1, player).Run();
        auto item = db.Prepare(
            "INSERT INTO inventory_items (instance_id, player_id, item_id, item_class, remaining_uses, custom_data, "
            "catalog_version) VALUES (?1, ?2, 'vid_ava', 'Manager', 1000000, '{\"Rank\":\"0\"}', 'main')");
        item.Bind(1, "ava-" + player).Bind(2, player).Run();
        // An existing balance is overwritten, not added to, so repeated resets always end at the
        // same amount.
        auto money = db.Prepare(
            "INSERT INTO inventory_currencies (player_id, currency, amount) VALUES (?1, 'SC', 1000000000) "
            "ON CONFLICT (player_id, currency) DO UPDATE SET amount = excluded.amount");
        money.Bind(1, player).Run();
      }
      return true;
    });
  }
};

RankUpServer& TheServer() {
  static RankUpServer server;
  return server;
}

void BM_Server_RankUpManager(benchmark::State& state) {
  // One thread restores all eight players. The library holds the threads at the start of the loop
  // until all have arrived, so no call is timed before this is done.
  if (state.thread_index() == 0) TheServer().Reset();
  Engine::Net::HttpRequest request;
  request.Url = TheServer().Server.FunctionUrl() + "/RankUpManager";
  // Each thread uses its own ticket, so the clients compete for the server but not for one
  // player's item. There are eight tickets, so the thread count must not exceed that.
  Json args = {{"SessionTicket", TheServer().Tickets[static_cast<size_t>(state.thread_index())]},
               {"ManagerId", "vid_ava"}, {"WorldId", "main"}, {"NonConfigWorldId", "main"}, {"ConfigVersion", 1}};
  request.Body = Backend::PercentEscapeBody(args.dump());
  int64_t refused = 0;
  int64_t sinceReset = 0;
  for (auto _ : state) {
    // The cost list ends after nine ranks: start the item over (untimed) before it runs out.
    if (++sinceReset > 9) {
      state.PauseTiming();
      // Resets this thread's player only; the others are in the middle of their own nine ranks.
      TheServer().Reset(static_cast<size_t>(state.thread_index()));
      state.ResumeTiming();
      // One, not zero, because the call below is already the first after the reset: calls 1 to 9
      // go through, and the tenth triggers the next reset.
      sinceReset = 1;
    }
    auto reply = Engine::Net::HttpClient::SendBlocking(request);
    // The reply is JSON wrapped in a JSON string, so its inner quotes arrive with backslashes and
    // the search text must contain them.
    if (reply.Status != 200 || reply.Body.find("\\\"Success\\\":true") == std::string::npos) ++refused;
  }
  state.counters["calls_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["refused"] = benchmark::Counter(static_cast<double>(refused));
}
BENCHMARK(BM_Server_RankUpManager)->Threads(8)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
