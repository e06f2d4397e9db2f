// One frame of Zinnie's washing step on the shipped bathroom: the sponge
// rubbing the dirt mask under a moving touch and 18 soap bubbles in flight.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene.h"
#include "game/quests/zinnie/soap_bubbles.h"
#include "game/quests/zinnie/washing_step.h"
#include "game/widgets/draw_erase_mask.h"

namespace {

void BM_ZinnieWashingFrame(benchmark::State& state) {
    engine::Log::SetDefaultSinkEnabled(false);
    engine::RuntimeOptions options;
    engine::Runtime runtime(options);
    engine::SceneManager::LoadScene("ZinnieQuest");
    runtime.StepFrames(3, 1.0f / 60);
    auto bubbles = InteractiveBubbleController::instance;
    auto mask = DrawAndErase::ControllerMask::instance;
    auto sponge = Sponge::instance;
    if (!bubbles || !mask || !sponge) {
        state.SkipWithError("the bathroom scene did not load");
        return;
    }
    // Most bubbles one cycle can hold together: six cycles of three, no more spawning.
    bubbles->m_MaxCountSpawnBubblePerCycle = 3;
    bubbles->m_MaxTimeDelayForSpawnCycle = 1;
    bubbles->m_BubbleLifetime = 1e6f;
    for (int i = 0; i < 6; ++i) {
        bubbles->StartSpawn();
        bubbles->StopSpawn();
    }
    while (bubbles->OutCount() < 18) {
        bubbles->StartSpawn();
        bubbles->StopSpawn();
    }
    mask->percentToRdy = 2;  // never completes while measured
    mask->EnableAction();
    sponge->SetMove(true);
    auto camera = engine::Camera::Main();
    const auto centre = camera->WorldToScreenPoint({-1, -1.9f, 0});
    engine::PlatformInput::TouchEvent(0, engine::TouchPhase::Began, {centre.x, centre.y});
    engine::PlatformInput::EndFrame();
    int frame = 0;
    for (auto _ : state) {
        const float a = static_cast<float>(frame++) * 0.2f;
        engine::PlatformInput::TouchEvent(0, engine::TouchPhase::Moved,
                                          {centre.x + 120 * std::cos(a), centre.y + 90 * std::sin(a * 1.3f)});
        engine::PlatformInput::EndFrame();
        runtime.Step(1.0f / 60);
    }
    state.counters["bubbles"] = static_cast<double>(bubbles->OutCount());
}
BENCHMARK(BM_ZinnieWashingFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
