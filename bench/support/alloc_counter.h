#pragma once
// Counts heap allocations (global operator new) so benchmarks can report
// allocations per iteration.
#include <cstdint>

namespace BenchSupport {

uint64_t AllocationCount();
// Those of the calling thread only (a game frame beside an in-process server).
uint64_t ThreadAllocationCount();

// Reports "allocs/iter" on the benchmark state between construction and destruction.
class AllocationScope {
 public:
  AllocationScope() : start_(AllocationCount()) {}
  uint64_t Allocations() const { return AllocationCount() - start_; }

 private:
  uint64_t start_;
};

// The same for the calling thread's allocations only.
class ThreadAllocationScope {
 public:
  ThreadAllocationScope() : start_(ThreadAllocationCount()) {}
  uint64_t Allocations() const { return ThreadAllocationCount() - start_; }

 private:
  uint64_t start_;
};

}  // namespace BenchSupport
