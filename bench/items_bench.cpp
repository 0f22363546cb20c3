// deps: vidhouse_server vidhouse_core_items vidhouse_engine
// The seeded bundle opening on the device code (openings per second of the
// largest sample crate and heap allocations per opening), and the item
// functions on the local backend: "ProcessItems" round trips with 1 and 8
// client threads, and "FetchInventory" of a player holding 500 instances.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/call_layer/percent_escape.h"
#include "backend/config/config_folder.h"
#include "backend/config/config_loader.h"
#include "backend/items/purchase_date.h"
#include "bench/support/alloc_counter.h"
#include "core/items/gacha_opening.h"
#include "engine/core/log.h"
#include "engine/net/http_client.h"
#include "server/items/item_grants.h"
#include "server/items/server_catalog.h"
#include "bench/support/bench_grants.h"
#include "bench/support/bench_server.h"
#include "server/local_server.h"
#include "toolkit/backend_extensions.h"

namespace {

using Json = nlohmann::json;

// Two function-local statics carry the shared state here: the parsed sample tables, and a running
// local server, both built on first use and kept until the process exits. The opening benchmark
// needs only the tables and calls the gacha code directly, in process. The other two go over HTTP:
// a login yields a player's ticket, "BenchGive" fills the inventory before the timed loop starts,
// and the loop then posts function calls through one helper that encodes the body and unwraps the
// reply. A failed call is counted and reported beside the rate, so a fast run of refusals can be
// told from a good one.
const Scripts::Configs::ConfigTables& SampleTables() {
  static Scripts::Configs::ConfigTables tables = [] {
    Engine::Log::SetConsoleLevel(Engine::LogLevel::Error);
    Scripts::Configs::ConfigFolder folder;
    Scripts::Configs::ReadConfigFolder(Bench::SampleConfigFolder(), folder);
    Scripts::Configs::ConfigTables t;
    Scripts::Configs::ConfigLoadInput input;
    // The input only points at the folder's tables, so the folder must stay alive until
    // LoadConfigTables returns.
    input.AllConfigs = &folder.Tables;
    input.GateApplies = false;
    Scripts::Configs::LoadConfigTables(t, input);
    return t;
  }();
  return tables;
}

// The sample bundle that takes the most draws: the one the device opens slowest.
std::string LargestCrate() {
  const auto& tables = SampleTables();
  std::string best;
  size_t bestDraws = 0;
  for (const auto& [id, bundle] : tables.ConfigBundleData.at("main")) {
    size_t draws = bundle.HardcodedDrops.size();
    // An upper estimate, not a simulation: a drop with Max 3, one currency and two cards adds 3 *
    // (1 * 2 + 2 * 4) = 30 draws.
    for (const auto& chance : bundle.ChanceDrops)
      for (const auto& root : chance.Drops)
        draws += static_cast<size_t>(root.Max) * (root.Drops.Currencies.size() * 2 + root.Drops.Cards.size() * 4);
    // The strict comparison keeps the first bundle met when two tie.
    if (draws > bestDraws) bestDraws = draws, best = id;
  }
  return best;
}

void BM_OpenLargestSampleCrate(benchmark::State& state) {
  const auto& tables = SampleTables();
  const std::string crate = LargestCrate();
  const Scripts::OwnedItems owned = {"biz_studio", "vid_ava"};
  // Seeds restart at 1 with each run and rise by one per opening, so runs of equal length open the
  // same series of crates.
  uint32_t seed = 1;
  uint64_t allocations = 0, openings = 0;
  for (auto _ : state) {
    BenchSupport::AllocationScope scope;
    auto result = Scripts::GachaOpening::LocalGrantBundleItemToPlayer(tables, "main", crate, 5, owned, seed++);
    benchmark::DoNotOptimize(result);
    // Read while the result is still alive and before the scope ends, so the figure covers this
    // one opening.
    allocations += scope.Allocations();
    ++openings;
  }
  state.SetLabel(crate);
  state.counters["openings_per_s"] = benchmark::Counter(static_cast<double>(openings), benchmark::Counter::kIsRate);
  state.counters["allocs_per_opening"] = static_cast<double>(allocations) / static_cast<double>(openings);
}
BENCHMARK(BM_OpenLargestSampleCrate)->MinTime(1.0);


// Client threads may arrive here together; initialization of a local static lets one build the
// server while the others wait.
Bench::BenchServer& TheServer() {
  static Bench::BenchServer server = [] {
    std::vector<std::unique_ptr<Server::ServerModule>> extra;
    extra.push_back(std::make_unique<Bench::BenchGrants>());
    return Bench::BenchServer(
        "items-bench", [](const auto&, Server::ServerSettings& settings) { settings.ConfigFolder = Bench::SampleConfigFolder().string(); },
        std::move(extra));
  }();
  return server;
}

// Function calls differ from client calls both ways: the body goes out percent-escaped, and the
// reply may be a JSON string that itself holds JSON, which takes a second parse.
Json Post(const std::string& path, const Json& body, bool function) {
  Engine::Net::HttpRequest request;
  request.Url = TheServer().Server.BaseUrl() + path;
  request.Body = function ? Backend::PercentEscapeBody(body.dump()) : body.dump();
  auto reply = Engine::Net::HttpClient::SendBlocking(request);
  // With exceptions off, a body that is not JSON gives a discarded value, which the benchmarks'
  // is_object checks count as a failure.
  Json json = Json::parse(reply.Body, nullptr, false);
  if (json.is_string()) json = Json::parse(json.get<std::string>(), nullptr, false);
  return json;
}

struct BenchPlayer {
  std::string Id, Ticket;
};

BenchPlayer Login(const std::string& name) {
  Json r = Post("/Client/LoginWithCustomID", Json{{"CustomId", name}, {"CreateAccount", true}}, false);
  return {r["data"].value("PlayerId", ""), r["data"].value("SessionTicket", "")};
}

// The arguments are taken by value, so the ticket and version are added to a copy.
Json Function(const BenchPlayer& p, const std::string& name, Json args) {
  args["SessionTicket"] = p.Ticket;
  args["ConfigVersion"] = 1;
  return Post("/api/" + name, args, true);
}

void BM_ProcessItems(benchmark::State& state) {
  // Shared by all client threads and by repeated runs of this function, so no two of them open
  // crates of the same player.
  static std::atomic<int> next{0};
  const BenchPlayer player = Login("bench-open-" + std::to_string(next++));
  // Enough unopened crates for the run, created ahead of it.
  const Json given = Function(player, "BenchGive", Json{{"ItemId", "RareCrate"}, {"Count", 6000}});
  std::vector<std::pair<std::string, uint32_t>> bundles;
  for (const auto& i : given["Payload"]["Instances"]) {
    const auto ticks = Scripts::Orrindale::BackendExtensions::ParsePurchaseDateTicks(i["Date"].get<std::string>());
    // The seed depends on the crate's purchase ticks, its item id and the player, and is worked
    // out here to keep date parsing and hashing out of the timed loop.
    bundles.emplace_back(i["Id"], Scripts::Orrindale::BackendExtensions::GetStableHashcode({ticks, "RareCrate"}, player.Id));
  }
  size_t at = 0;
  int64_t failures = 0;
  for (auto _ : state) {
    // A crate is sent once only, so a thread that gets through its whole list ends the run with an
    // error instead of sending an id again.
    if (at == bundles.size()) {
      state.SkipWithError("ran out of crates");
      break;
    }
    const auto& [id, seed] = bundles[at++];
    Json r = Function(player, "ProcessItems", Json{{"ItemInstanceIds", {id}}, {"Seed", seed}, {"MainCatalogVersion", "main"}});
    if (!r.is_object() || !r.value("Success", false)) ++failures;
  }
  // Counters of the threads are summed, so with 8 clients this is the total throughput.
  state.counters["round_trips_per_s"] = benchmark::Counter(static_cast<double>(at), benchmark::Counter::kIsRate);
  state.counters["failures"] = static_cast<double>(failures);
}
// Wall time is used because a client thread spends its time waiting for the reply, which CPU time
// would not show.
BENCHMARK(BM_ProcessItems)->Threads(1)->Threads(8)->UseRealTime()->MinTime(2.0);

void BM_FetchInventory500(benchmark::State& state) {
  // Static, because the library may call this function several times while it settles the
  // iteration count; a new grant each time would grow the inventory past 300 + 200.
  static const BenchPlayer player = [] {
    BenchPlayer p = Login("bench-fetch");
    Function(p, "BenchGive", Json{{"ItemId", "RareCrate"}, {"Count", 300}});
    Function(p, "BenchGive", Json{{"ItemId", "Timewarp1h"}, {"Count", 200}});
    return p;
  }();
  int64_t failures = 0;
  // Keeps the size from the last successful fetch and stays 0 if none succeeds, so the counter
  // also shows whether the grants arrived.
  size_t items = 0;
  for (auto _ : state) {
    Json r = Function(player, "FetchInventory", Json::object());
    if (!r.is_object() || !r.value("Success", false)) ++failures;
    else items = r["Payload"]["Inventory"].size();
  }
  state.counters["instances"] = static_cast<double>(items);
  state.counters["fetches_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["failures"] = static_cast<double>(failures);
}
BENCHMARK(BM_FetchInventory500)->Threads(1)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
