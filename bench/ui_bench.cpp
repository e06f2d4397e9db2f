// UI hit test: 200 raycast targets spread over 4 overlay canvases, one
// raycast per iteration at a point several of them cover (target: 20 us).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"

namespace {

struct UiWorld {
    std::unique_ptr<engine::Runtime> runtime;
    engine::Ref<engine::ui::EventSystem> events;

    UiWorld() {
        engine::RuntimeOptions options;
        options.buildList = std::vector<std::string>{};
        runtime = std::make_unique<engine::Runtime>(options);
        auto es = engine::SceneObject::Create("EventSystem");
        events = es->AddComponent<engine::ui::EventSystem>();
        for (int c = 0; c < 4; ++c) {
            auto canvasObject = engine::SceneObject::Create("Canvas" + std::to_string(c));
            canvasObject->AddComponent<engine::RectTransform>();
            canvasObject->AddComponent<engine::ui::Canvas>()->SetSortingOrder(c);
            canvasObject->AddComponent<engine::ui::GraphicHitTest>();
            engine::ui::CanvasSpace::UpdateAll();
            // Panels of five nested images each, in a grid over the screen.
            for (int p = 0; p < 10; ++p) {
                engine::Transform* parent = &canvasObject->GetTransform();
                for (int d = 0; d < 5; ++d) {
                    auto o = engine::SceneObject::Create("Image");
                    auto rt = o->AddComponent<engine::RectTransform>();
                    rt->SetParent(parent, false);
                    float size = 200.0f - 30.0f * static_cast<float>(d);
                    rt->SetSizeDelta({size, size});
                    rt->SetPosition(
                        {100.0f + 120.0f * static_cast<float>(p), 360.0f + 10.0f * static_cast<float>(c), 0});
                    o->AddComponent<engine::ui::Image>();
                    parent = rt.Get();
                }
            }
        }
        for (int i = 0; i < 3; ++i) runtime->Step(1.0f / 60.0f);
    }
};

void BM_RaycastAll(benchmark::State& state) {
    UiWorld world;
    size_t hits = 0;
    for (auto _ : state) {
        auto result = world.events->RaycastAll({520, 370});
        hits = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_RaycastAll)->Unit(benchmark::kMicrosecond);

// The first raycast of a frame also rebuilds what the hit test keeps about the
// canvases; the frame alone is measured by BM_FrameOnly.
void BM_FrameOnly(benchmark::State& state) {
    UiWorld world;
    for (auto _ : state) world.runtime->Step(1.0f / 60.0f);
}
void BM_FrameAndFirstRaycast(benchmark::State& state) {
    UiWorld world;
    for (auto _ : state) {
        world.runtime->Step(1.0f / 60.0f);
        benchmark::DoNotOptimize(world.events->RaycastAll({520, 370}));
    }
}
BENCHMARK(BM_FrameOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameAndFirstRaycast)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
