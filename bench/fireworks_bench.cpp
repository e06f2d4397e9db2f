// A frame of GrandPa's fireworks on the shipped scene while rockets launch:
// the 30-rocket background show running and the player's rocket with the
// others burning, climbing and bursting, launched again whenever a round ends.
#include <benchmark/benchmark.h>

#include "engine/base/log.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene.h"
#include "game/dreams/family/firework_rockets.h"
#include "game/dreams/family/fireworks.h"
#include "game/frame/mission_controller.h"

namespace {

void BM_FireworksLaunchFrame(benchmark::State& state) {
    engine::Log::SetDefaultSinkEnabled(false);
    engine::RuntimeOptions options;
    engine::Runtime runtime(options);
    engine::SceneManager::LoadScene("GrandDadFireworks");
    runtime.StepFrames(120, 1.0f / 60);
    auto controller = MissionController::Instance;
    engine::Ref<GrandDadFireworks> step;
    if (controller && controller->m_Sequence.size() > 1) step = controller->m_Sequence[1].As<GrandDadFireworks>();
    if (!step || !step->m_Rocket || step->m_RocketSprites.empty() || step->m_Rocket->m_FireworkSprites.empty()) {
        state.SkipWithError("the fireworks scene did not load");
        return;
    }
    step->m_CountPlaingMission = 1 << 30;  // rounds never run out while measured
    for (auto _ : state) {
        if (!step->Launched()) {
            step->SelectRocket(step->m_RocketSprites.front());
            step->SelectFirework(step->m_Rocket->m_FireworkSprites.front());
            step->Lauch();
        }
        runtime.Step(1.0f / 60);
    }
}
BENCHMARK(BM_FireworksLaunchFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
