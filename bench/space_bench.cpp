// A space-flight frame: the rocket on the physics world through a full chunk
// pool (eight chunks of six drifting trigger items each, plus the first one),
// chunks placed and recycled as it goes, planets spawning on their timer.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics2d/body.h"
#include "engine/physics2d/collider.h"
#include "bench/shipped_sounds.h"
#include "engine/runtime/runtime.h"
#include "game/dreams/runner/pattern_level.h"
#include "game/dreams/space/mission_cosmonaut.h"
#include "game/dreams/space/space_items.h"

namespace {

// Builds a space flight in code and times its frames. Child and Trigger are the building blocks;
// MakeChunk uses them for a stretch of level with six moving items, and Flight makes four inactive
// chunk templates, a live first chunk, two inactive planet templates and the rocket, then starts
// the mission and steps 300 frames, or 5 s, before anything is measured. BM_SpaceFlightFrame
// builds a new Flight each time it is called and times only the steps after that.
engine::SceneObject& Child(engine::SceneObject& root, const std::string& n, engine::Vector3 at) {
    auto o = engine::SceneObject::Create(n);
    o->GetTransform().SetParent(&root.GetTransform(), false);
    o->GetTransform().SetLocalPosition(at);
    return *o;
}

void Trigger(engine::SceneObject& o, engine::Vector2 size) {
    auto box = o.AddComponent<engine::physics2d::BoxCollider>();
    box->SetTrigger(true);
    box->SetSize(size);
}

engine::Ref<RunnerPatternLevel> MakeChunk(const std::string& name, int index) {
    auto root = engine::SceneObject::Create(name);
    auto chunk = root->AddComponent<RunnerPatternLevel>();
    chunk->m_StartPattern = engine::Ref<engine::Transform>(&Child(*root, "Start", {-15, 0, 0}).GetTransform());
    chunk->m_EndPattern = engine::Ref<engine::Transform>(&Child(*root, "End", {15, 0, 0}).GetTransform());
    chunk->m_Index = index;
    for (int i = 0; i < 6; ++i) {
        // Items run diagonally through the chunk, 5 apart in x and 1.2 in y, from (-12.5, -3) to
        // (12.5, 3); item 2 is at (-2.5, -0.6).
        auto& item = Child(*root, "Item" + std::to_string(i), {-12.5f + 5 * i, -3.0f + 1.2f * i, 0});
        Trigger(item, {0.8f, 0.8f});
        // Held by the shared base type, so speed and in-game flag are set in one place for all
        // three kinds. With i % 3 each chunk gets two crystals, two fuel items and two obstacles.
        engine::Ref<MovingItem> moving;
        if (i % 3 == 0) moving = item.AddComponent<Crystal>();
        else if (i % 3 == 1) moving = item.AddComponent<Fuel>();
        else moving = item.AddComponent<CosmounautObstacle>();
        moving->m_Speed = 1;
        moving->m_InGame = true;
        chunk->m_InteractiveElements.push_back(engine::Ref<engine::SceneObject>(&item));
    }
    return chunk;
}

struct Flight {
    // Members are destroyed in reverse order, so the runtime, declared first, goes after the step
    // reference.
    std::unique_ptr<engine::Runtime> runtime;
    engine::Ref<MissionCosmonaut> step;

    Flight() {
        engine::RuntimeOptions options;
        options.buildList = std::vector<std::string>{};
        runtime = std::make_unique<engine::Runtime>(options);
        UseShippedSounds();
        auto o = engine::SceneObject::Create("Rocket");
        auto body = o->AddComponent<engine::physics2d::Body>();
        // There is no ground in this scene, so gravity is switched off to keep the rocket from
        // falling.
        body->SetGravityScale(0);
        Trigger(*o, {1.6f, 0.8f});
        auto rocket = o->AddComponent<Rocket>();

        auto stepObject = engine::SceneObject::Create("Mission");
        // The mission stays inactive until its patterns, planets, timer, first chunk and rocket
        // are set; only then is it activated and Mission() called.
        stepObject->SetActive(false);
        step = stepObject->AddComponent<MissionCosmonaut>();
        for (int t = 0; t < 4; ++t) {
            auto chunk = MakeChunk("Template" + std::to_string(t), t + 1);
            chunk->GetSceneObject().SetActive(false);
            step->m_Patterns.push_back(chunk);
        }
        for (int p = 0; p < 2; ++p) {
            auto planet = engine::SceneObject::Create("Planet" + std::to_string(p));
            Trigger(*planet, {1, 1});
            auto component = planet->AddComponent<Planet>();
            component->m_Speed = 2;
            // The planets, like the chunk templates, are switched off, so the originals take no
            // part in the flight themselves.
            planet->SetActive(false);
            step->m_PlanetsPrefab.push_back(component);
        }
        step->m_TimeToSpawnPlanet = 0.5f;
        // This refers to the rocket's own transform rather than a fixed point, so the spawn
        // position moves along with the rocket.
        step->m_SpawnTransform = engine::Ref<engine::Transform>(&rocket->GetTransform());
        step->m_CountPatternInPool = 2;
        step->m_CurrentPattern = MakeChunk("First", 0);
        step->m_Rocket = rocket;
        stepObject->SetActive(true);
        step->Mission();
        for (int i = 0; i < 300; ++i) runtime->Step(1.0f / 60.0f);
    }
};

void BM_SpaceFlightFrame(benchmark::State& state) {
    Flight flight;
    for (auto _ : state) flight.runtime->Step(1.0f / 60.0f);
    state.counters["rocket_x"] = flight.step->m_Rocket->GetTransform().Position().x;
}
BENCHMARK(BM_SpaceFlightFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
BENCHMARK_MAIN();
