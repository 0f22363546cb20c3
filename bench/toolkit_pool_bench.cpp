// deps: vidhouse_toolkit
// Taking a copy from a warm pool and giving it back: no instantiation and no
// heap allocation in steady state.
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/support/alloc_counter.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "toolkit/object_pool.h"

namespace {

using Engine::SceneObject;
using Scripts::Orrindale::ObjectPool;

void BM_PoolGetReturn(benchmark::State& state) {
  SceneObject* services = SceneObject::Create("Services");
  auto* pool = services->AddComponent<ObjectPool>();
  auto spark = SceneObject::CreateDetached("Spark");
  const int batch = static_cast<int>(state.range(0));
  pool->PreparePool(spark.get(), batch);
  std::vector<ObjectPool::ObjectHandle> taken;
  taken.reserve(static_cast<size_t>(batch));
  // One warm-up round fills the taken map's node memory.
  pool->GetMany(spark.get(), batch, taken);
  pool->ReturnAll(taken);

  BenchSupport::AllocationScope allocations;
  for (auto _ : state) {
    pool->GetMany(spark.get(), batch, taken);
    pool->ReturnAll(taken);
  }
  state.counters["allocs/copy"] = benchmark::Counter(static_cast<double>(allocations.Allocations()) / batch,
                                                     benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * batch);
  Engine::Scene::Clear();
}
BENCHMARK(BM_PoolGetReturn)->Arg(1)->Arg(20)->Arg(200);

}  // namespace

BENCHMARK_MAIN();
