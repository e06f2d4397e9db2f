// A fun-run frame: the runner on the physics world running through a full
// chunk pool (eight chunks of ten trigger pickups each, plus the first one),
// chunks placed and recycled as it goes. Reports the heap allocations of a
// frame too.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics2d/body.h"
#include "engine/physics2d/collider.h"
#include "bench/shipped_sounds.h"
#include "engine/runtime/runtime.h"
#include "game/dreams/runner/character_runner.h"
#include "game/dreams/runner/fun_run.h"
#include "game/dreams/runner/pattern_level.h"
#include "game/dreams/runner/runner_items.h"

namespace {

// Builds a small runner level in code and times single frames of it, counting heap allocations.
// MakeChunk produces one stretch of level; FunRun uses it for four switched-off templates and the
// first live chunk, wires up the runner and the mission step, starts the game and steps 300
// frames, or 5 s. BM_FunRunFrame builds a new FunRun each time it is called and measures nothing
// but Runtime::Step. The ground's layer and the runner's ground mask have to agree, so both come
// from this constant.
constexpr int kGroundLayer = 8;

// A chunk is 30 units long, from the Start marker at x -15 to End at 15. The ground box has the
// same length, so chunks laid marker to marker leave no gap in the floor.
engine::Ref<RunnerPatternLevel> MakeChunk(const std::string& name, int index) {
    auto root = engine::SceneObject::Create(name);
    // The position is set after parenting and in local space, so it counts from the chunk's root
    // and the child moves along when the chunk is placed elsewhere.
    auto child = [&](const std::string& n, engine::Vector3 at) {
        auto o = engine::SceneObject::Create(n);
        o->GetTransform().SetParent(&root->GetTransform(), false);
        o->GetTransform().SetLocalPosition(at);
        return o;
    };
    auto chunk = root->AddComponent<RunnerPatternLevel>();
    auto trigger = root->AddComponent<engine::physics2d::BoxCollider>();
    trigger->SetTrigger(true);
    trigger->SetSize({2, 12});
    // Two wide and centred on x -14, the trigger covers -15 to -13, the first stretch after the
    // Start marker.
    trigger->SetOffset({-14, 0});
    chunk->m_StartPattern = engine::Ref<engine::Transform>(&child("Start", {-15, 0, 0})->GetTransform());
    chunk->m_EndPattern = engine::Ref<engine::Transform>(&child("End", {15, 0, 0})->GetTransform());
    chunk->m_Index = index;
    auto ground = child("Ground", {0, -3.5f, 0});
    ground->SetLayer(kGroundLayer);
    ground->AddComponent<engine::physics2d::BoxCollider>()->SetSize({30, 1});
    for (int i = 0; i < 10; ++i) {
        // Stars stand 3 apart from x -13.5 to 13.5 and cycle through heights -2, -1 and 0; star 4,
        // for instance, is at (-1.5, -1).
        auto item = child("Star" + std::to_string(i), {-13.5f + 3 * i, -2.0f + (i % 3), 0});
        auto box = item->AddComponent<engine::physics2d::BoxCollider>();
        box->SetTrigger(true);
        box->SetSize({0.8f, 0.8f});
        item->AddComponent<CollectedItem>();
        chunk->m_InteractiveElements.push_back(item);
    }
    return chunk;
}

struct FunRun {
    std::unique_ptr<engine::Runtime> runtime;
    engine::Ref<TibbyRunner> step;

    FunRun() {
        engine::RuntimeOptions options;
        options.buildList = std::vector<std::string>{};
        runtime = std::make_unique<engine::Runtime>(options);
        UseShippedSounds();
        auto o = engine::SceneObject::Create("Tibby");
        o->GetTransform().SetPosition({-6, -1.7f, 0});
        auto body = o->AddComponent<engine::physics2d::Body>();
        body->SetFreezeRotation(true);
        body->SetGravityScale(2);
        auto box = o->AddComponent<engine::physics2d::BoxCollider>();
        box->SetSize({1, 3});
        // The box is centred at y -1.7 + 0.2 = -1.5 and is 3 high, so its bottom is at -3, the top
        // of the ground (-3.5 + 0.5). Changing one of these numbers makes the runner start in the
        // air or inside the floor.
        box->SetOffset({0, 0.2f});
        auto feet = engine::SceneObject::Create("Feet");
        feet->GetTransform().SetParent(&o->GetTransform(), false);
        // -1.7 - 1.3 = -3 puts the feet on the ground's surface too, where the 0.1 ground radius
        // reaches it.
        feet->GetTransform().SetLocalPosition({0, -1.3f, 0});
        auto runner = o->AddComponent<CharacterRunner>();
        runner->m_Speed = 5;
        runner->m_GroundedPosition = engine::Ref<engine::Transform>(&feet->GetTransform());
        runner->m_GroundLayer = engine::LayerMask(1 << kGroundLayer);
        runner->m_GroundRadius = 0.1f;

        auto stepObject = engine::SceneObject::Create("Mission");
        // The mission object stays inactive while its patterns, pool count, first chunk and runner
        // are filled in, and is switched on only when they are all set.
        stepObject->SetActive(false);
        step = stepObject->AddComponent<TibbyRunner>();
        for (int t = 0; t < 4; ++t) {
            auto chunk = MakeChunk("Template" + std::to_string(t), t + 1);
            chunk->GetSceneObject().SetActive(false);
            step->m_Patterns.push_back(chunk);
        }
        // Two copies of each of the four templates give the pool of eight.
        step->m_CountPatternInPool = 2;
        step->m_CurrentPattern = MakeChunk("First", 0);
        step->m_Runner = runner;
        stepObject->SetActive(true);
        runner->StartGame();
        // Past the start-up frames and the first chunk placements.
        for (int i = 0; i < 300; ++i) runtime->Step(1.0f / 60.0f);
    }
};

void BM_FunRunFrame(benchmark::State& state) {
    FunRun run;
    long allocations = 0;
    long frames = 0;
    for (auto _ : state) {
        long before = g_Allocations.load(std::memory_order_relaxed);
        run.runtime->Step(1.0f / 60.0f);
        allocations += g_Allocations.load(std::memory_order_relaxed) - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
    state.counters["runner_x"] = run.step->m_Runner->GetTransform().Position().x;
}
BENCHMARK(BM_FunRunFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
BENCHMARK_MAIN();
