// One frame of 10,000 running tweens, and the heap allocations a steady-state
// frame makes; the same frame against a struct-of-arrays loop with the same eases.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/pair_timer.h"
#include "engine/time/time.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_loop.h"

namespace {

using namespace engine::tween;

// Half of these are float tweens and half vector tweens, 5,000 of each, so the count must stay
// even.
constexpr int kTweens = 10000;

// The tweens hold raw pointers into both arrays and to this object, so neither vector may be
// resized and the object may not be copied or moved while they run.
struct World {
    std::vector<float> floats = std::vector<float>(kTweens / 2);
    std::vector<engine::Vector3> vectors = std::vector<engine::Vector3>(kTweens / 2);
    int updates = 0;

    // The clock and the tween loop are reset before the first tween is made, so a run starts from
    // the same state whatever ran earlier.
    World() {
        engine::Time::Driver::Reset(0.02f);
        loop::Reset();
        for (int i = 0; i < kTweens / 2; ++i) {
            float* f = &floats[i];
            // Durations are spread from 1.0 s (i % 7 is 0) to 2.5 s (i % 7 is 6), so the tweens do
            // not all wrap in the same frame.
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
    // This body runs before the vectors are destroyed, while the pointers captured by the tweens
    // are still valid.
    ~World() { loop::Reset(); }

    // The clock moves first, because both passes belong to the frame it opens.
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
        // Reading the counter on both sides of the frame keeps the allocations of the setup and of
        // the benchmark library out of the sum.
        long before = g_Allocations.load(std::memory_order_relaxed);
        world.Frame();
        allocations += g_Allocations.load(std::memory_order_relaxed) - before;
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    // A single allocation in any measured frame turns the whole run into an error.
    if (allocations != 0) state.SkipWithError("a steady-state tween frame allocated");
    benchmark::DoNotOptimize(world.floats.data());
}
BENCHMARK(BM_TweenFrame10k)->Unit(benchmark::kMicrosecond);

// The floor: the same tweens as plain arrays, looped and eased by hand.
struct Arrays {
    static constexpr int kHalf = kTweens / 2;
    std::vector<float> floatValue = std::vector<float>(kHalf), floatElapsed = std::vector<float>(kHalf),
                       floatDuration = std::vector<float>(kHalf);
    // Counts finished passes; an odd count means the value is on its way back.
    std::vector<int> floatLoop = std::vector<int>(kHalf);
    std::vector<Ease> floatEase = std::vector<Ease>(kHalf);
    std::vector<engine::Vector3> vectorValue = std::vector<engine::Vector3>(kHalf);
    std::vector<float> vectorElapsed = std::vector<float>(kHalf);
    int updates = 0;

    Arrays() {
        for (int i = 0; i < kHalf; ++i) {
            floatDuration[i] = 1.0f + (i % 7) * 0.25f;
            floatEase[i] = static_cast<Ease>(i % 31);
        }
    }

    void Frame(float dt) {
        for (int i = 0; i < kHalf; ++i) {
            float e = floatElapsed[i] + dt;
            const float d = floatDuration[i];
            // One subtraction is enough, since the shortest duration of 1 s is far longer than a
            // 1/60 s step.
            if (e >= d) {
                e -= d;
                ++floatLoop[i];
            }
            floatElapsed[i] = e;
            float u = e / d;
            // With d = 1 and e reaching 1.01, e wraps to 0.01 and the count becomes 1, so u is
            // 0.99 and the value starts to fall from 10.
            if (floatLoop[i] & 1) u = 1.0f - u;  // yoyo
            floatValue[i] = 10.0f * Evaluate(floatEase[i], u);
        }
        const engine::Vector3 end{1, 2, 3};
        for (int i = 0; i < kHalf; ++i) {
            float e = vectorElapsed[i] + dt;
            if (e >= 0.75f) e -= 0.75f;  // restart
            vectorElapsed[i] = e;
            vectorValue[i] = end * Evaluate(Ease::OutQuad, e / 0.75f);
            ++updates;
        }
    }
};

// Ratio: one frame of the 10,000 tweens / the struct-of-arrays loop.
void BM_TweenFrame10kVsArrays(benchmark::State& state) {
    World world;
    Arrays arrays;
    PairTimer timer;
    long allocations = 0;
    for (auto _ : state) {
        const long before = g_Allocations.load(std::memory_order_relaxed);
        timer.TimeA([&] { world.Frame(); });
        allocations += g_Allocations.load(std::memory_order_relaxed) - before;
        timer.TimeB([&] {
            arrays.Frame(1.0f / 60.0f);
            // Forces the array writes to count as observable, so the compiler cannot drop the loop
            // being timed.
            benchmark::ClobberMemory();
        });
    }
    timer.Report(state, "tweens", "arrays");
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(arrays.floatValue.data());
    benchmark::DoNotOptimize(arrays.vectorValue.data());
}
BENCHMARK(BM_TweenFrame10kVsArrays)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
