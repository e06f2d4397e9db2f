// One frame of 10,000 routines on timed waits (a few resume each frame).
// Reports heap allocations of a steady-state frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "bench/allocation_counter.h"
#include "engine/core/scene_object.h"
#include "engine/routine/routine.h"
#include "engine/runtime/runtime.h"

namespace {

// Measures how long one frame takes while 10,000 endless coroutines, spread over 100 host
// components, wait on timers, and how many heap allocations it makes. All routines add to one
// counter through a pointer, so it has to outlive the last stepped frame. Allocations are read
// right before and after Step, which keeps the benchmark loop's own out of the sum.
struct Host : engine::Behaviour {};

engine::Routine Pulse(float seconds, int* steps) {
    for (;;) {
        co_yield engine::WaitForSeconds{seconds};
        ++*steps;
    }
}

void BM_RoutineFrame(benchmark::State& state) {
    engine::RuntimeOptions options;
    options.buildList = std::vector<std::string>{};
    engine::Runtime runtime(options);
    int steps = 0;
    std::vector<engine::Ref<Host>> hosts;
    for (int i = 0; i < 100; ++i) hosts.push_back(engine::SceneObject::Create("Host")->AddComponent<Host>());
    // Each host gets 100 routines. The waits cycle through 97 lengths, from 0.5 s to 0.5 + 96 *
    // 0.02 = 2.42 s, so the resumes spread over many frames.
    for (int i = 0; i < 10000; ++i)
        hosts[static_cast<size_t>(i % 100)]->StartCoroutine(Pulse(0.5f + (i % 97) * 0.02f, &steps));
    for (int i = 0; i < 10; ++i) runtime.Step(1.0f / 60.0f);
    long allocations = 0;
    long frames = 0;
    for (auto _ : state) {
        long before = g_Allocations.load(std::memory_order_relaxed);
        runtime.Step(1.0f / 60.0f);
        allocations += g_Allocations.load(std::memory_order_relaxed) - before;
        ++frames;
    }
    state.counters["resumes"] = steps;
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_RoutineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
