// deps: vidhouse_toolkit
// The stable hash seeds every reward bundle; it must not allocate.
#include <string>

#include <benchmark/benchmark.h>

#include "bench/support/alloc_counter.h"
#include "toolkit/string_extensions.h"

namespace {

namespace StringExtensions = Scripts::Orrindale::StringExtensions;

void BM_GetStableHashCode(benchmark::State& state) {
  const std::string text(static_cast<size_t>(state.range(0)), 'a');
  BenchSupport::AllocationScope allocations;
  for (auto _ : state) benchmark::DoNotOptimize(StringExtensions::GetStableHashCode(text));
  state.counters["allocs/call"] =
      benchmark::Counter(static_cast<double>(allocations.Allocations()), benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_GetStableHashCode)->Arg(3)->Arg(16)->Arg(32)->Arg(256);

void BM_GetStableHashCodeNonAscii(benchmark::State& state) {
  // Player display names may carry accents and emoji: the UTF-8 decoding path.
  std::string text;
  for (int i = 0; i < 8; ++i) text += "\xC3\xA9\xF0\x9F\x98\x80x";
  BenchSupport::AllocationScope allocations;
  for (auto _ : state) benchmark::DoNotOptimize(StringExtensions::GetStableHashCode(text));
  state.counters["allocs/call"] =
      benchmark::Counter(static_cast<double>(allocations.Allocations()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GetStableHashCodeNonAscii);

}  // namespace

BENCHMARK_MAIN();
