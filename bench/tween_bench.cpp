// One frame of 10,000 running tweens, and the heap allocations a steady-state frame makes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/allocation_counter.h"
#include "engine/core/time.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_loop.h"

namespace {

using namespace engine::tween;

constexpr int kTweens = 10000;

struct World {
    std::vector<float> floats = std::vector<float>(kTweens / 2);
    std::vector<engine::Vector3> vectors = std::vector<engine::Vector3>(kTweens / 2);
    int updates = 0;

    World() {
        engine::Time::Driver::Reset(0.02f);
        loop::Reset();
        for (int i = 0; i < kTweens / 2; ++i) {
            float* f = &floats[i];
            To<float>([f] { return *f; }, [f](float v) { *f = v; }, 10.0f, 1.0f + (i % 7) * 0.25f)
                .SetLoops(-1, LoopType::Yoyo)
                .SetEase(static_cast<Ease>(i % 31));
            engine::Vector3* v = &vectors[i];
            To<engine::Vector3>([v] { return *v; }, [v](engine::Vector3 x) { *v = x; }, {1, 2, 3}, 0.75f)
                .SetLoops(-1, LoopType::Restart)
                .OnUpdate([this] { ++updates; });
        }
        Frame();  // every tween has started
    }
    ~World() { loop::Reset(); }

    void Frame() {
        engine::Time::Driver::BeginFrame(1.0f / 60.0f);
        loop::Advance(loop::Pass::Normal);
        loop::Advance(loop::Pass::Late);
    }
};

void BM_TweenFrame10k(benchmark::State& state) {
    World world;
    long allocations = 0;
    for (auto _ : state) {
        long before = g_Allocations.load(std::memory_order_relaxed);
        world.Frame();
        allocations += g_Allocations.load(std::memory_order_relaxed) - before;
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    if (allocations != 0) state.SkipWithError("a steady-state tween frame allocated");
    benchmark::DoNotOptimize(world.floats.data());
}
BENCHMARK(BM_TweenFrame10k)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
