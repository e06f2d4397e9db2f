// One frame of Mom's ironing close-up on the shipped laundry room: the iron
// dragged across the crumpled cloth, every mask erasing, the shares measured.
#include <benchmark/benchmark.h>

#include "bench/finger_rub.h"
#include "engine/base/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene.h"
#include "game/frame/mission_controller.h"
#include "game/quests/laundry/ironing.h"
#include "game/quests/laundry/shirts.h"
#include "game/widgets/draw_erase_mask.h"

namespace {

// The scene gets three frames before the mask controller and the mission are looked up, and the
// ironing is set up by hand before the loop, so loading and opening the close-up stay out of the
// measured time.
void BM_LaundryIroningFrame(benchmark::State& state) {
    engine::Log::SetDefaultSinkEnabled(false);
    engine::RuntimeOptions options;
    engine::Runtime runtime(options);
    engine::SceneManager::LoadScene("MotherWashingRoomQuest");
    runtime.StepFrames(3, 1.0f / 60);
    auto mask = DrawAndErase::ControllerMask::instance;
    auto controller = MissionController::Instance;
    auto step = controller ? controller->GetMission<MotherMissionIronClothes>() : engine::Ref<MotherMissionIronClothes>();
    // The order matters: step is tested before its fields are read through it.
    if (!mask || !step || !step->m_ironingClothesMinigame || !step->m_tShirt) {
        state.SkipWithError("the laundry scene did not load");
        return;
    }
    auto& ironing = *step->m_ironingClothesMinigame;
    step->m_tShirt->ApplyShirtSkin(0);
    ironing.InitMinigame(0);
    mask->percentToRdy = 2;  // never completes while measured
    ironing.ShowMinigame();
    runtime.StepFrames(2, 1.0f / 60);
    auto camera = engine::Camera::Main();
    // Projected only after the close-up is shown and has run two frames, so the rub is centred on
    // where the cloth then stands on screen.
    const auto centre = camera->WorldToScreenPoint(ironing.m_currentCloth->GetTransform().Position());
    const double shares = benchsupport::RubRound(state, runtime, centre, 150, 100, *mask);
    // Summed afresh because shares adds up every frame and grows with the iteration count; two
    // masks at 0.5 give 1.0 here, but 1.0 per frame there.
    double erased = 0;
    for (auto& m : mask->cameraMasks) erased += m->PaintedShare();
    state.counters["erased"] = erased;
    benchmark::DoNotOptimize(shares);
}
BENCHMARK(BM_LaundryIroningFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
