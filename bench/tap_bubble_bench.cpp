// A frame of Zinnie's bubble dream on the shipped scene with every bubble of
// the pool out on its wobbling rise, a popped one sent out again at once.
#include <benchmark/benchmark.h>

#include "engine/base/log.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene.h"
#include "game/dreams/tap/bubble.h"
#include "game/frame/mission_controller.h"

namespace {

void BM_TapBubbleFrame(benchmark::State& state) {
    engine::Log::SetDefaultSinkEnabled(false);
    engine::RuntimeOptions options;
    engine::Runtime runtime(options);
    engine::SceneManager::LoadScene("TapBathRoom");
    runtime.StepFrames(30, 1.0f / 60);
    auto controller = MissionController::Instance;
    engine::Ref<Dreams::Tap::TapBathroom> game;
    if (controller && !controller->m_Sequence.empty()) game = controller->m_Sequence[0].As<Dreams::Tap::TapBathroom>();
    if (!game || !game->m_BubbleController || game->m_BubbleController->Pool().size() < 20) {
        state.SkipWithError("the bathroom dream did not load");
        return;
    }
    game->MainSettings.Time = 1e6f;  // the round never ends while measured
    auto& bubbles = *game->m_BubbleController;
    auto fill = [&] {
        for (auto& b : bubbles.Pool())
            if (!b->Active()) bubbles.SpawnBubble(2, false);
    };
    fill();
    runtime.StepFrames(60, 1.0f / 60);
    for (auto _ : state) {
        fill();
        runtime.Step(1.0f / 60);
    }
    int out = 0;
    for (auto& b : bubbles.Pool()) out += b->Active();
    state.counters["bubbles"] = out;
}
BENCHMARK(BM_TapBubbleFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
