// deps: vidhouse_toolkit
// Number and duration text as the screens ask for it every frame. Short texts
// fit the string's own buffer, so a call should allocate nothing.
#include <benchmark/benchmark.h>

#include "bench/support/alloc_counter.h"
#include "toolkit/orr_format.h"
#include "toolkit/orr_time.h"

namespace {

using Scripts::Orrindale::OrrTime;
namespace Orr = Scripts::Orrindale::Orr;

constexpr double kValues[] = {999, 1234, 1234567.89, 1e15, 1.2345678901234567e17, 1e300};

void BM_FormatDouble(benchmark::State& state) {
  const double value = kValues[state.range(0)];
  BenchSupport::AllocationScope allocations;
  for (auto _ : state) {
    std::string text = Orr::FormatDouble(value, 4, 2, " ", false);
    benchmark::DoNotOptimize(text);
  }
  state.counters["allocs/call"] =
      benchmark::Counter(static_cast<double>(allocations.Allocations()), benchmark::Counter::kAvgIterations);
  state.SetLabel(Orr::FormatDouble(value, 4, 2, " ", false));
}
BENCHMARK(BM_FormatDouble)->DenseRange(0, 5);

void BM_MakeLetterDHMS(benchmark::State& state) {
  const double seconds = static_cast<double>(state.range(0));
  BenchSupport::AllocationScope allocations;
  for (auto _ : state) {
    std::string text = OrrTime::MakeLetterDHMS(seconds, 3, false, false);
    benchmark::DoNotOptimize(text);
  }
  state.counters["allocs/call"] =
      benchmark::Counter(static_cast<double>(allocations.Allocations()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MakeLetterDHMS)->Arg(45)->Arg(90061)->Arg(86400 * 1000 + 3599);

}  // namespace

BENCHMARK_MAIN();
