// Headless frames: 1,000 objects with an Update and a tween each; 1,000
// objects with an Update against a plain loop of virtual calls (inlined by
// the compiler, and kept as calls); and scenes
// of 1,000 to 100,000 objects of which 100 have an Update. Each reports the
// heap allocations of a steady frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/pair_timer.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/runtime/runtime.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tween.h"

namespace {

struct Spinner : engine::Behaviour {
    float angle = 0;
    void Update() override { angle += 1.0f; }
};

struct World {
    std::unique_ptr<engine::Runtime> runtime;
    World() {
        engine::RuntimeOptions options;
        options.buildList = std::vector<std::string>{};
        runtime = std::make_unique<engine::Runtime>(options);
        for (int i = 0; i < 1000; ++i) {
            auto o = engine::SceneObject::Create("Object");
            o->AddComponent<Spinner>();
            engine::tween::Move(o->GetTransform(), engine::Vector3{10, 0, 0}, 2.0f)
                .SetLoops(-1, engine::tween::LoopType::Yoyo);
        }
        for (int i = 0; i < 10; ++i) runtime->Step(1.0f / 60.0f);
    }
};

void BM_Frame(benchmark::State& state) {
    World world;
    long allocations = 0;
    long frames = 0;
    for (auto _ : state) {
        long before = g_Allocations.load(std::memory_order_relaxed);
        world.runtime->Step(1.0f / 60.0f);
        allocations += g_Allocations.load(std::memory_order_relaxed) - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void Update() = 0;
};
struct PlainSpinner : PlainBase {
    float angle = 0;
    void Update() override { angle += 1.0f; }
};

std::unique_ptr<engine::Runtime> NewRuntime() {
    engine::RuntimeOptions options;
    options.buildList = std::vector<std::string>{};
    return std::make_unique<engine::Runtime>(options);
}

// Objects without per-frame work; `updaters` of them carry an Update.
void AddObjects(int count, int updaters) {
    for (int i = 0; i < count; ++i) {
        auto o = engine::SceneObject::Create("Object");
        if (i < updaters) o->AddComponent<Spinner>();
    }
}

void Steady(engine::Runtime& runtime) {
    for (int i = 0; i < 10; ++i) runtime.Step(1.0f / 60.0f);
}

using PlainList = std::vector<std::unique_ptr<PlainBase>>;

// Ratio: one frame of 1,000 updating objects / `loop` over 1,000 plain objects, counters "frame_us", "<name>_us".
template <class Loop>
void FrameAgainst(benchmark::State& state, const std::string& name, Loop loop) {
    auto runtime = NewRuntime();
    AddObjects(1000, 1000);
    Steady(*runtime);
    PlainList plain;
    for (int i = 0; i < 1000; ++i) plain.push_back(std::make_unique<PlainSpinner>());
    PairTimer timer;
    long allocations = 0;
    for (auto _ : state) {
        const long before = g_Allocations.load(std::memory_order_relaxed);
        timer.TimeA([&] { runtime->Step(1.0f / 60.0f); });
        allocations += g_Allocations.load(std::memory_order_relaxed) - before;
        timer.TimeB([&] {
            loop(plain);
            benchmark::ClobberMemory();
        });
    }
    timer.Report(state, "frame", name);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

// Against the same 1,000 Update calls written as a loop here: the compiler
// sees every class below PlainBase and inlines the call.
void BM_Frame1000VsVirtualLoop(benchmark::State& state) {
    FrameAgainst(state, "loop", [](PlainList& plain) {
        for (auto& p : plain) p->Update();
    });
}
BENCHMARK(BM_Frame1000VsVirtualLoop)->Unit(benchmark::kMicrosecond);

// Each call stays a call through the virtual table, as a walk over
// components of types built elsewhere must make it.
[[gnu::noinline, gnu::optimize("no-devirtualize", "no-devirtualize-speculatively")]] void VirtualCalls(
    PlainList& plain) {
    for (auto& p : plain) p->Update();
}

void BM_Frame1000VsVirtualCalls(benchmark::State& state) {
    FrameAgainst(state, "calls", VirtualCalls);
}
BENCHMARK(BM_Frame1000VsVirtualCalls)->Unit(benchmark::kMicrosecond);

// One frame of a scene of N objects, 100 of them with an Update.
void BM_Scene100Updaters(benchmark::State& state) {
    auto runtime = NewRuntime();
    AddObjects(static_cast<int>(state.range(0)), 100);
    Steady(*runtime);
    long allocations = 0;
    for (auto _ : state) {
        const long before = g_Allocations.load(std::memory_order_relaxed);
        runtime->Step(1.0f / 60.0f);
        allocations += g_Allocations.load(std::memory_order_relaxed) - before;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Scene100Updaters)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Ratio: the scene grown from 1,000 to 100,000 objects (still 100 updaters) / the 1,000-object scene.
void BM_SceneGrowthRatio(benchmark::State& state) {
    auto runtime = NewRuntime();
    AddObjects(1000, 100);
    Steady(*runtime);
    constexpr int kFrames = 3000;
    std::vector<double> small, large;
    small.reserve(kFrames);
    large.reserve(kFrames);
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i)
            small.push_back(PairTimer::Measure([&] { runtime->Step(1.0f / 60.0f); }));
        state.PauseTiming();
        AddObjects(99000, 0);
        Steady(*runtime);
        state.ResumeTiming();
        for (int i = 0; i < kFrames; ++i)
            large.push_back(PairTimer::Measure([&] { runtime->Step(1.0f / 60.0f); }));
    }
    const double a = PairTimer::Median(large), b = PairTimer::Median(small);
    state.counters["objects100k_us"] = a;
    state.counters["objects1k_us"] = b;
    state.counters["ratio"] = b > 0 ? a / b : 0;
}
BENCHMARK(BM_SceneGrowthRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
