// One frame of GrandPa's cleaning step on the shipped room: every blot's
// mask erasing under a finger that drags across them, the shares measured.
#include <benchmark/benchmark.h>

#include "bench/finger_rub.h"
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
    const double shares = benchsupport::RubRound(state, runtime, centre, 520, 250, *mask);
    benchmark::DoNotOptimize(shares);
}
BENCHMARK(BM_GrandpaCleaningFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
