#pragma once
// Runner pieces made in code over the shipped data: chunks with start and end
// points, a runner body on the physics world, the timer and the result panel
// from their shipped forms.
#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/instantiate.h"
#include "engine/resources/assets.h"
#include "engine/resources/resources.h"
#include "engine/physics2d/body.h"
#include "engine/physics2d/collider.h"
#include "game/dreams/runner/character_runner.h"
#include "game/dreams/runner/pattern_level.h"
#include "game/widgets/end_panels.h"
#include "game/widgets/timer.h"
#include "tests/support/engine_test.h"
#include "tests/support/fake_store.h"

namespace runnertest {

class RunnerTest : public test::EngineTest {
protected:
    void Configure(engine::RuntimeOptions& o) override { o.store = store; }

    // A chunk `length` long whose start lies half of it left of the root.
    static engine::Ref<RunnerPatternLevel> MakeChunk(const std::string& name, int index, float length = 20,
                                                     engine::Vector3 at = {}) {
        auto root = engine::SceneObject::Create(name);
        root->GetTransform().SetPosition(at);
        auto start = engine::SceneObject::Create("Start");
        start->GetTransform().SetParent(&root->GetTransform(), false);
        start->GetTransform().SetLocalPosition({-length / 2, 0, 0});
        auto end = engine::SceneObject::Create("End");
        end->GetTransform().SetParent(&root->GetTransform(), false);
        end->GetTransform().SetLocalPosition({length / 2, 0, 0});
        auto chunk = root->AddComponent<RunnerPatternLevel>();
        chunk->m_StartPattern = engine::Ref<engine::Transform>(&start->GetTransform());
        chunk->m_EndPattern = engine::Ref<engine::Transform>(&end->GetTransform());
        chunk->m_Index = index;
        return chunk;
    }

    // A dynamic body with a 1 x 2 box, feet at its bottom.
    static engine::Ref<CharacterRunner> MakeRunner(engine::Vector3 at = {}) {
        auto o = engine::SceneObject::Create("Runner");
        o->GetTransform().SetPosition(at);
        auto body = o->AddComponent<engine::physics2d::Body>();
        body->SetFreezeRotation(true);
        o->AddComponent<engine::physics2d::BoxCollider>()->SetSize({1, 2});
        auto feet = engine::SceneObject::Create("Feet");
        feet->GetTransform().SetParent(&o->GetTransform(), false);
        feet->GetTransform().SetLocalPosition({0, -1.05f, 0});
        auto runner = o->AddComponent<CharacterRunner>();
        runner->m_GroundedPosition = engine::Ref<engine::Transform>(&feet->GetTransform());
        runner->m_GroundLayer = engine::LayerMask(1 << 8);
        runner->m_GroundRadius = 0.1f;
        return runner;
    }

    // A static floor on the ground layer whose top is at y = top.
    static void MakeGround(float top, float left = -50, float right = 500) {
        auto o = engine::SceneObject::Create("Ground");
        o->SetLayer(8);
        o->GetTransform().SetPosition({(left + right) / 2, top - 0.5f, 0});
        o->AddComponent<engine::physics2d::BoxCollider>()->SetSize({right - left, 1});
    }

    // The round's timer and the shipped result panel.
    void MakeTimerAndPanel() {
        auto timer = engine::SceneObject::Create("Timer");
        timer->AddComponent<Timer>();
        auto prototype = engine::Resources::Load<engine::Template>("Panels/ResultPanel");
        ASSERT_TRUE(prototype);
        engine::Instantiate(*prototype);
        ASSERT_TRUE(ResultPanel::Instance);
        ResultPanel::Instance->OnResultShow.AddListener(engine::Action<>([this] { ++panels; }));
    }
    // A step of type T on an inactive object, fields set by `setup`, then enabled.
    template <class T>
    engine::Ref<T> MakeStep(engine::Ref<CharacterRunner> runner) {
        auto o = engine::SceneObject::Create("Step");
        o->SetActive(false);
        auto step = o->AddComponent<T>();
        step->m_Runner = runner;
        return step;
    }

    std::shared_ptr<test::FakeStore> store = std::make_shared<test::FakeStore>();
    int panels = 0;
};

}  // namespace runnertest
