// One frame of the fruit dream on the shipped scene: 60 bodies piled in the
// trailer under the 2D physics and 15 fruits out on the trees.
#include <benchmark/benchmark.h>

#include "engine/base/log.h"
#include "engine/core/scene_object.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene.h"
#include "game/dreams/tap/fruits.h"
#include "game/dreams/tap/tractor.h"
#include "game/frame/mission_controller.h"

namespace {

using Dreams::Tap::TapFruits;

void BM_TapFruitsFrame(benchmark::State& state) {
    engine::Log::SetDefaultSinkEnabled(false);
    engine::RuntimeOptions options;
    engine::Runtime runtime(options);
    engine::SceneManager::LoadScene("TapFruits");
    runtime.StepFrames(3, 1.0f / 60);
    TapFruits* game = nullptr;
    if (MissionController::Instance && !MissionController::Instance->m_Sequence.empty())
        game = MissionController::Instance->m_Sequence.front().As<TapFruits>().Get();
    if (!game || !game->m_Tractor || !game->m_FruitsController) {
        state.SkipWithError("the fruit scene did not load");
        return;
    }
    game->StopAllCoroutines();  // the bench places its own fruits
    // Bodies drop one after another, as picked fruits would, and settle.
    for (int i = 0; i < 20; ++i) {
        for (auto c : {TapFruits::Category::Apple, TapFruits::Category::Pear, TapFruits::Category::Plum})
            game->m_Tractor->AddToTractor(c);
        runtime.StepFrames(6, 1.0f / 60);
    }
    for (int i = 0; i < 5; ++i)
        for (auto c : {TapFruits::Category::Apple, TapFruits::Category::Pear, TapFruits::Category::Plum})
            game->m_FruitsController->Spawn(c, 3);
    runtime.StepFrames(120, 1.0f / 60);
    int bodies = 0, fruits = 0;
    for (auto& b : game->m_Tractor->m_Pool) bodies += b->GetSceneObject().ActiveSelf();
    for (auto& f : game->m_FruitsController->m_Pool) fruits += f->GetSceneObject().ActiveSelf();
    for (auto _ : state) runtime.Step(1.0f / 60);
    state.counters["bodies"] = bodies;
    state.counters["fruits"] = fruits;
}
BENCHMARK(BM_TapFruitsFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
