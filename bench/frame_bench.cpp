// One headless frame: 1,000 active objects, each with one Update component
// and one running tween. Reports heap allocations of a steady-state frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "bench/allocation_counter.h"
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

}  // namespace

BENCHMARK_MAIN();
