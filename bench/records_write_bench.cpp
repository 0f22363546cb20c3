// deps: vidhouse_backend
// Writing every record of a session as the save game does every 30 s: the
// account record and one record per world loaded, each to JSON text.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "backend/records/global_data.h"
#include "backend/records/record_reader.h"
#include "backend/records/world_data.h"
#include "bench/support/alloc_counter.h"

namespace {

using namespace Scripts;

// A player some weeks in: a long purchase list, every map filled a little.
GlobalData SessionAccount() {
  // The account starts from NewAccount and is filled with fixed values, so the records hold the
  // same content in every run.
  GlobalData g = GlobalData::NewAccount();
  for (int i = 0; i < 40; ++i) g.StoreData.Receipts.push_back({"Pack" + std::to_string(i), "main", 1766700000.0 + i});
  for (int i = 0; i < 30; ++i) g.CompletedTutorialSteps.push_back("step-" + std::to_string(i));
  g.WorldIdToPrestigeCount = {{"main", 9}, {"festival", 2}};
  g.SeenGenerators["main"] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  g.CharacterEquipment = {{GearSlot::Hair, "gear_hair_long", "#AA3300"}, {GearSlot::Top, "gear_top_hoodie", "#112233"}};
  g.GameTime = 360000;
  return g;
}

WorldData SessionWorld() {
  WorldData w;
  w.Version = 1;
  // Generator 0 gets 25 * (10 - 0) = 250 and generator 9 gets 25; i < 8 is false for the last two,
  // so both flag values get written.
  for (int i = 0; i < 10; ++i) w.Generators.push_back({i, i < 8, true, static_cast<unsigned>(25 * (10 - i)), 0.5f});
  for (int i = 0; i < 3; ++i) w.Missions.push_back({"m" + std::to_string(i), 10.0 * i, 100, true, false, 1, 0, 2, 0, std::nullopt});
  for (int i = 0; i < 60; ++i) w.CompletedMissions.push_back("main_p00_m" + std::to_string(i));
  w.Currency = 1.5e15;
  w.TotalCurrency = 9.5e16;
  w.GameStartTime = 1200;
  w.RealStartTime = 1766000000;
  return w;
}

void BM_WriteSessionRecords(benchmark::State& state) {
  const GlobalData account = SessionAccount();
  // Each world is a copy of one session world, built before the loop so that only writing is
  // timed.
  const std::vector<WorldData> worlds(static_cast<size_t>(state.range(0)), SessionWorld());
  size_t bytes = 0;
  // Opened after the records are built, so their own allocations stay out of the count.
  BenchSupport::AllocationScope allocations;
  for (auto _ : state) {
    std::string text = Records::Write(account);
    bytes += text.size();
    // Keeps the compiler from dropping a text that nothing else reads.
    benchmark::DoNotOptimize(text);
    for (const WorldData& w : worlds) {
      std::string worldText = Records::Write(w);
      bytes += worldText.size();
      benchmark::DoNotOptimize(worldText);
    }
  }
  // kAvgIterations divides the total by the iterations; one iteration is a whole save, the account
  // and all its worlds.
  state.counters["allocs/save"] =
      benchmark::Counter(static_cast<double>(allocations.Allocations()), benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
// The argument is the number of worlds, so an iteration writes 2, 3 or 13 records.
BENCHMARK(BM_WriteSessionRecords)->Arg(1)->Arg(2)->Arg(12);

}  // namespace

BENCHMARK_MAIN();
