// How much a node tree's spawn costs when its particles carry effects. A root with one blank node
// whose point group makes 100,000 particles is made afresh and spawned each iteration (only the
// spawn is timed); each particle runs its own copy of each of the node's six effects (spin,
// pulsation, random colour, swinging, random factor, drag: kinds that draw a random number for
// each particle). The baseline, spawned in the same run, is the same tree whose node has no
// effects. Reports for each the median processor time of a spawn (a median, so that a busy
// machine moves it less) and the allocations a particle (the program's operator new calls), and
// the ratio of the times (with / without). The effects' copies of one particle share one
// allocation: the allocations of the two trees differ by one a particle, not one an effect.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "core/crt_rand.h"
#include "particles/behaviour/effects/angle_effects.h"
#include "particles/behaviour/effects/color_effects.h"
#include "particles/behaviour/effects/motion_effects.h"
#include "particles/behaviour/effects/multiplier_effects.h"
#include "particles/behaviour/effects/periodic_effects.h"
#include "particles/behaviour/physics/point_groups.h"
#include "particles/tree/picture_node.h"
#include "particles/tree/ptclsys_constructor.h"
#include "process_time.h"

// Every allocation through operator new is counted. None of these is inlined, so that the
// compiler sees each new paired with its delete rather than malloc with delete.
std::atomic<uint64_t> allocations{0};

[[gnu::noinline]] void* operator new(size_t bytes) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(bytes != 0 ? bytes : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept {
  std::free(p);
}

namespace {

constexpr unsigned kParticles = 100000;

template <class E>
void AddEffect(ZKW_PtclSysNode_Picture& node) {
  node.effects.Insert(
      INT_MAX, DS_SafePtr<ZKW_ParticlSystem_Effect>(std::make_unique<ZKW_PtclSysEffect<E>>()));
}

std::unique_ptr<ZKW_PtclSys_Constructor> MakeTree(bool withEffects) {
  auto system = std::make_unique<ZKW_PtclSys_Constructor>();
  auto node = std::make_unique<ZKW_PtclSysNode_Blank>();
  auto group = std::make_unique<ZKW_PtclSysPhys_ConstPntGroup>();
  group->count.RawValue() = kParticles;
  node->SetPhysics(std::move(group));
  if (withEffects) {
    AddEffect<ZKW_PtclSysEffect_Spin>(*node);
    AddEffect<ZKW_PtclSysEffect_Pulsation>(*node);
    AddEffect<ZKW_PtclSysEffect_ColorV>(*node);
    AddEffect<ZKW_PtclSysEffect_Swinging>(*node);
    AddEffect<ZKW_PtclSysEff_VariatorMF>(*node);
    AddEffect<ZKW_PtclSysEffect_ForceDrag>(*node);
  }
  system->Root().AddChild(DS_SafePtr<ZKW_PtclSys_Node>(std::move(node)));
  return system;
}

struct Spawns {
  std::vector<double> seconds;
  uint64_t allocations = 0;

  // A fresh tree spawned once; only the spawn counts.
  void Add(bool withEffects) {
    const std::unique_ptr<ZKW_PtclSys_Constructor> tree = MakeTree(withEffects);
    const uint64_t before = ::allocations.load(std::memory_order_relaxed);
    const double start = ThreadSeconds();
    tree->Root().SpawnFromParents(nullptr);
    seconds.push_back(ThreadSeconds() - start);
    allocations += ::allocations.load(std::memory_order_relaxed) - before;
  }

  double Median() {
    std::sort(seconds.begin(), seconds.end());
    return seconds.empty() ? 0 : seconds[seconds.size() / 2];
  }
  double PerParticle() const { return double(allocations) / double(seconds.size() * kParticles); }
};

void BM_TreeSpawn(benchmark::State& state) {
  crt_srand(11);
  Spawns ours, baseline;
  for (auto _ : state) {
    ours.Add(true);
    baseline.Add(false);
  }
  const double median = ours.Median(), baselineMedian = baseline.Median();
  state.counters["six_effects_ms"] = median * 1e3;
  state.counters["no_effects_ms"] = baselineMedian * 1e3;
  state.counters["ratio"] = baselineMedian > 0 ? median / baselineMedian : 0;
  state.counters["six_effects_allocs"] = ours.PerParticle();
  state.counters["no_effects_allocs"] = baseline.PerParticle();
}
BENCHMARK(BM_TreeSpawn)->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace
