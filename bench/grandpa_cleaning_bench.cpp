// One frame of GrandPa's cleaning step on the shipped room: every blot's
// mask erasing under a finger that drags across them, the shares measured.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene.h"
#include "game/frame/mission_controller.h"
#include "game/quests/grandpa/cleaning.h"
#include "game/widgets/draw_erase_mask.h"

namespace {

void BM_GrandpaCleaningFrame(benchmark::State& state) {
    engine::Log::SetDefaultSinkEnabled(false);
    engine::RuntimeOptions options;
    engine::Runtime runtime(options);
    engine::SceneManager::LoadScene("GranddadQuest");
    runtime.StepFrames(3, 1.0f / 60);
    auto mask = DrawAndErase::ControllerMask::instance;
    auto controller = MissionController::Instance;
    auto step = controller ? controller->GetMission<GranddadMissionCleaning>() : engine::Ref<GranddadMissionCleaning>();
    if (!mask || !step) {
        state.SkipWithError("the room scene did not load");
        return;
    }
    mask->percentToRdy = 2;  // never completes while measured
    step->EnableMission();
    runtime.RunFor(3.2f, 1.0f / 60);  // the rag is in and follows the finger
    auto camera = engine::Camera::Main();
    const auto centre = camera->WorldToScreenPoint({0, 0, 0});
    engine::PlatformInput::TouchEvent(0, engine::TouchPhase::Began, {centre.x, centre.y});
    engine::PlatformInput::EndFrame();
    int frame = 0;
    double shares = 0;
    for (auto _ : state) {
        const float a = static_cast<float>(frame++) * 0.05f;
        engine::PlatformInput::TouchEvent(0, engine::TouchPhase::Moved,
                                          {centre.x + 520 * std::cos(a), centre.y + 250 * std::sin(a * 1.7f)});
        engine::PlatformInput::EndFrame();
        runtime.Step(1.0f / 60);
        for (auto& m : mask->cameraMasks) shares += m->PaintedShare();
    }
    state.counters["masks"] = static_cast<double>(mask->cameraMasks.size());
    benchmark::DoNotOptimize(shares);
}
BENCHMARK(BM_GrandpaCleaningFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
