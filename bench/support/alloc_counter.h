#pragma once
// Counts heap allocations (global operator new) so benchmarks can report
// allocations per iteration.
#include <cstdint>

namespace BenchSupport {

uint64_t AllocationCount();

// Reports "allocs/iter" on the benchmark state between construction and destruction.
class AllocationScope {
 public:
  AllocationScope() : start_(AllocationCount()) {}
  uint64_t Allocations() const { return AllocationCount() - start_; }

 private:
  uint64_t start_;
};

}  // namespace BenchSupport
