// Physics cost: one fixed step with 200 dynamic circles resting and bouncing
// among 50 static boxes (target: under 1 ms), the same step against bare
// Box2D stepping a copy of the same world, and 1,000 point queries over that
// scene (target: under 200 us).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/pair_timer.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics2d/body.h"
#include "engine/physics2d/collider.h"
#include "engine/physics2d/physics.h"
#include "engine/physics2d/world.h"
#include "engine/runtime/runtime.h"

namespace {

using namespace engine;
using namespace engine::physics2d;

struct Scene {
    std::unique_ptr<Runtime> runtime;
    explicit Scene(bool settle = true) {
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
        if (settle)
            for (int i = 0; i < 100; ++i) runtime->Step(0.02f);
    }
};

// A bare Box2D world holding what the engine's world holds, created in the same order: bodies
// in their order, then fixtures in their colliders' creation order (as the engine's sync makes them).
std::unique_ptr<b2World> CopyOf(b2World& source) {
    auto copy = std::make_unique<b2World>(source.GetGravity());
    std::vector<b2Body*> bodies;
    for (b2Body* b = source.GetBodyList(); b; b = b->GetNext()) bodies.push_back(b);
    std::reverse(bodies.begin(), bodies.end());  // the list is newest first
    std::vector<std::pair<b2Fixture*, b2Body*>> fixtures;
    for (b2Body* b : bodies) {
        b2BodyDef def;
        def.type = b->GetType();
        def.position = b->GetPosition();
        def.angle = b->GetAngle();
        def.linearVelocity = b->GetLinearVelocity();
        def.angularVelocity = b->GetAngularVelocity();
        def.linearDamping = b->GetLinearDamping();
        def.angularDamping = b->GetAngularDamping();
        def.gravityScale = b->GetGravityScale();
        def.fixedRotation = b->IsFixedRotation();
        def.bullet = b->IsBullet();
        def.awake = b->IsAwake();
        def.allowSleep = b->IsSleepingAllowed();
        b2Body* c = copy->CreateBody(&def);
        std::vector<b2Fixture*> own;
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) own.push_back(f);
        for (auto it = own.rbegin(); it != own.rend(); ++it) fixtures.emplace_back(*it, c);
    }
    auto creation = [](b2Fixture* f) {
        return reinterpret_cast<Collider*>(f->GetUserData().pointer)->CreationIndex();
    };
    std::stable_sort(fixtures.begin(), fixtures.end(),
                     [&](const auto& x, const auto& y) { return creation(x.first) < creation(y.first); });
    for (auto& [f, c] : fixtures) {
        b2FixtureDef fd;
        fd.shape = f->GetShape();
        fd.density = f->GetDensity();
        fd.friction = f->GetFriction();
        fd.restitution = f->GetRestitution();
        fd.isSensor = f->IsSensor();
        fd.filter = f->GetFilterData();
        c->CreateFixture(&fd);
    }
    b2Body* c = copy->GetBodyList();
    std::vector<b2Body*> copies;
    for (; c; c = c->GetNext()) copies.push_back(c);
    std::reverse(copies.begin(), copies.end());
    for (size_t i = 0; i < bodies.size(); ++i) {
        b2MassData mass;
        bodies[i]->GetMassData(&mass);
        copies[i]->SetMassData(&mass);
    }
    return copy;
}

// Largest position difference between matching bodies of two worlds built alike.
float Divergence(b2World& a, b2World& b) {
    float worst = 0;
    b2Body* y = b.GetBodyList();
    for (b2Body* x = a.GetBodyList(); x && y; x = x->GetNext(), y = y->GetNext())
        worst = std::max(worst, (x->GetPosition() - y->GetPosition()).Length());
    return worst;
}

// Ratio: the engine's fixed step (sync, step, contacts, delivery) / b2World::Step on a copy.
void BM_FixedStepVsBox2D(benchmark::State& state) {
    Scene scene(false);
    World& world = World::Get();
    world.Sync();
    std::unique_ptr<b2World> bare = CopyOf(world.Native());
    const float dt = 0.02f;
    auto engineStep = [&] {
        world.Step(dt);
        world.Deliver();
    };
    for (int i = 0; i < 400; ++i) {
        engineStep();
        bare->Step(dt, 8, 3);
    }
    const float divergence = Divergence(world.Native(), *bare);
    // Measure the busy pile the plain benchmark measures, on both sides alike.
    PairTimer timer;
    long allocations = 0;
    for (auto _ : state) {
        const long before = g_Allocations.load(std::memory_order_relaxed);
        timer.TimeA(engineStep);
        allocations += g_Allocations.load(std::memory_order_relaxed) - before;
        timer.TimeB([&] { bare->Step(dt, 8, 3); });
    }
    timer.Report(state, "engine", "box2d");
    state.counters["divergence_after_400"] = divergence;
    state.counters["allocs_per_step"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    if (divergence != 0) state.SkipWithError("the engine's world moved differently from bare Box2D");
    benchmark::DoNotOptimize(bare.get());
}
BENCHMARK(BM_FixedStepVsBox2D)->Unit(benchmark::kMicrosecond);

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
