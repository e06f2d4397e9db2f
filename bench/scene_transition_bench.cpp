// A full scene change between two small scenes through the scene loader,
// headless, with fades of duration 0: request, dark moment, offers, loading
// work, asynchronous load, activation and fade back, frame by frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/scene_object.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene.h"
#include "framework/scenes/scene_loader_base.h"

namespace {

using Zell::SceneManagement::SceneLoaderBase;

void SmallScene(engine::Scene&) {
    for (int i = 0; i < 20; ++i) engine::SceneObject::Create("Item" + std::to_string(i));
}

void BM_SceneTransition(benchmark::State& state) {
    engine::Log::SetDefaultSinkEnabled(false);
    engine::RuntimeOptions options;
    options.buildList = std::vector<std::string>{"Start", "A", "B"};
    engine::Runtime runtime(options);
    for (const char* name : {"Start", "A", "B"}) engine::SceneRegistry::Register(name, &SmallScene);
    runtime.Start();
    runtime.StepFrames(3);

    bool toA = true;
    int64_t frames = 0;
    for (auto _ : state) {
        const std::string target = toA ? "A" : "B";
        toA = !toA;
        SceneLoaderBase::SwitchToScene(target, 0);
        while (SceneLoaderBase::IsLoadingLevel() || engine::SceneManager::ActiveScene().Name() != target) {
            runtime.Step();
            ++frames;
            if (frames > 1000000) {
                state.SkipWithError("transition did not finish");
                return;
            }
        }
    }
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SceneTransition)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
BENCHMARK_MAIN();
