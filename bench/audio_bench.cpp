// Audio service cost: one PlaySound of a named effect on a pooled source
// (target: under 5 us), with the group's pool counted to show it does not
// grow while idle sources exist.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/audio_group.h"
#include "framework/audio/audio_stream.h"

namespace {

using Zell::AudioController;
using Zell::StreamGroup;

struct AudioWorld {
    std::filesystem::path root;
    std::unique_ptr<engine::Runtime> runtime;

    AudioWorld() {
        root = std::filesystem::temp_directory_path() / "tibby-audio-bench";
        std::filesystem::remove_all(root);
        auto sounds = root / "Resources" / "Sounds" / "NonLanguage";
        std::filesystem::create_directories(sounds);
        std::ofstream(sounds / "Effect.clip.json") << R"({"name": "Effect", "length": 0.5})";
        std::ofstream(root / "Resources" / "ProjectSettings.json") << R"({"first_scene_name": "Next"})";

        engine::RuntimeOptions options;
        options.dataRoot = root;
        options.buildList = std::vector<std::string>{"InitScene", "Next"};
        runtime = std::make_unique<engine::Runtime>(options);
        engine::SceneRegistry::Register("InitScene", [](engine::Scene&) {});
        engine::SceneRegistry::Register("Next", [](engine::Scene&) {});
        runtime->Start();
        runtime->RunUntil([] { return engine::SceneManager::ActiveScene().Name() == "Next"; }, 10.0f);
        runtime->RunFor(1.0f);
    }
    ~AudioWorld() {
        runtime.reset();
        std::filesystem::remove_all(root);
    }

    static size_t Pool() { return AudioController::GetGroup(StreamGroup::FX).Elements().size(); }
};

// Play and stop: the stop hands the source back, so every play finds an idle pooled one.
void BM_PlaySoundPooled(benchmark::State& state) {
    AudioWorld world;
    AudioController::PlaySound("Effect")->Stop();
    const size_t poolBefore = AudioWorld::Pool();
    long allocations = 0;
    for (auto _ : state) {
        long before = g_Allocations.load();
        auto handle = AudioController::PlaySound("Effect");
        allocations += g_Allocations.load() - before;
        state.PauseTiming();
        handle->Stop();
        state.ResumeTiming();
    }
    state.counters["pool_before"] = static_cast<double>(poolBefore);
    state.counters["pool_after"] = static_cast<double>(AudioWorld::Pool());
    state.counters["allocs_per_play"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PlaySoundPooled)->Unit(benchmark::kMicrosecond);

// Play and stop together, without pausing the timer: an upper bound free of timer overhead.
void BM_PlaySoundAndStop(benchmark::State& state) {
    AudioWorld world;
    for (auto _ : state) AudioController::PlaySound("Effect")->Stop();
    state.counters["pool"] = static_cast<double>(AudioWorld::Pool());
}
BENCHMARK(BM_PlaySoundAndStop)->Unit(benchmark::kMicrosecond);

// Four overlapping effects that end naturally, over and over: the pool stays at four.
void BM_OverlappingEffectsEndingNaturally(benchmark::State& state) {
    AudioWorld world;
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i) AudioController::PlaySound("Effect");
        state.PauseTiming();
        world.runtime->RunFor(0.6f);
        state.ResumeTiming();
    }
    state.counters["pool"] = static_cast<double>(AudioWorld::Pool());
}
BENCHMARK(BM_OverlappingEffectsEndingNaturally)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
