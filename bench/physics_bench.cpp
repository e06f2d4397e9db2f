// Physics cost: one fixed step with 200 dynamic circles resting and bouncing
// among 50 static boxes (target: under 1 ms), and 1,000 point queries over
// that scene (target: under 200 us).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics2d/body.h"
#include "engine/physics2d/collider.h"
#include "engine/physics2d/physics.h"
#include "engine/runtime/runtime.h"

namespace {

using namespace engine;
using namespace engine::physics2d;

struct Scene {
    std::unique_ptr<Runtime> runtime;
    Scene() {
        RuntimeOptions options;
        options.buildList = std::vector<std::string>{};
        runtime = std::make_unique<Runtime>(options);
        for (int i = 0; i < 50; ++i) {
            auto o = SceneObject::Create("Box");
            o->GetTransform().SetPosition({(i % 10) * 3.0f - 15.0f, (i / 10) * 4.0f - 10.0f, 0});
            o->GetTransform().SetEulerAngles({0, 0, (i % 7) * 10.0f});
            o->AddComponent<BoxCollider>()->SetSize({2.5f, 0.5f});
        }
        for (int i = 0; i < 200; ++i) {
            auto o = SceneObject::Create("Ball");
            o->GetTransform().SetPosition({(i % 20) * 1.4f - 14.0f, (i / 20) * 1.2f + 2.0f, 0});
            o->AddComponent<Body>();
            o->AddComponent<CircleCollider>()->SetRadius(0.3f);
        }
        // Let the pile form so the step measures a busy, touching scene.
        for (int i = 0; i < 100; ++i) runtime->Step(0.02f);
    }
};

void BM_FixedStep(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) scene.runtime->Step(0.02f);
}
BENCHMARK(BM_FixedStep)->Unit(benchmark::kMicrosecond);

void BM_OverlapPoint1000(benchmark::State& state) {
    Scene scene;
    int found = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            Vector2 p{(i % 40) * 0.75f - 15.0f, (i / 40) * 0.8f - 10.0f};
            if (Physics::OverlapPoint(p)) ++found;
        }
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_OverlapPoint1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
