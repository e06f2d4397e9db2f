// Hydrant jumper pieces: the boomerang line, the current hydrant, wrench
// presses and scoring at every report.
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/line_renderer.h"
#include "game/dreams/jumper/hydrant_jumper.h"
#include "game/frame/event_aggregator.h"
#include "tests/game/dreams/runner/runner_fixture.h"

namespace {

using Dreams::Jumper::Wrench;
using Dreams::Jumper::WrenchController;

class HydrantTest : public runnertest::RunnerTest {
protected:
    engine::Transform& Point(engine::Vector3 at) {
        auto o = engine::SceneObject::Create("P");
        o->GetTransform().SetPosition(at);
        return o->GetTransform();
    }
    void TearDown() override {
        HydrantJumper::m_Hydrant = {};
        RunnerTest::TearDown();
    }
};

TEST_F(HydrantTest, TheLineHasAnEvenNumberOfPointsOutAndBack) {
    auto line = engine::SceneObject::Create("Line")->AddComponent<engine::LineRenderer>();
    auto& s = Point({0, 0, 0});
    auto& t = Point({10, 0, 0});
    auto& out = Point({5, 4, 0});
    auto& back = Point({5, -4, 0});
    for (auto [asked, points] : {std::pair{50, 50}, std::pair{51, 52}}) {
        BoomerangHandler::TrajectoryVisualize v;
        v.LineRenderer = line;
        v.PointNumber = asked;
        v.BuildTrajectory(s, t, out, back);
        ASSERT_EQ(line->PositionCount(), points);
        EXPECT_EQ(line->GetPosition(0), engine::Vector3(0, 0, 0));
        EXPECT_EQ(line->GetPosition(points / 2), engine::Vector3(10, 0, 0)) << "the way back starts at the far end";
        EXPECT_NEAR(line->GetPosition(points / 2 - 1).x, 10, 1.0f) << "the way out stops short of 1";
    }
}

TEST_F(HydrantTest, OnlyTheCurrentHydrantIsCleared) {
    auto a = engine::SceneObject::Create("A")->AddComponent<Hydrant>();
    auto b = engine::SceneObject::Create("B")->AddComponent<Hydrant>();
    HydrantJumper::SetHydrant(a);
    HydrantJumper::ClearHydrant(b.Get());
    EXPECT_EQ(HydrantJumper::m_Hydrant.Get(), a.Get());
    HydrantJumper::ClearHydrant(a.Get());
    EXPECT_FALSE(HydrantJumper::m_Hydrant);
}

TEST_F(HydrantTest, AWrongWrenchChangesNothingAndTheRightOneOpensTheHydrant) {
    auto hydrant = engine::SceneObject::Create("Hydrant")->AddComponent<Hydrant>();
    hydrant->m_ID = 1;
    auto wrenchObject = engine::SceneObject::Create("Wrench");
    auto wrench = wrenchObject->AddComponent<Wrench>();
    wrench->m_ID = 1;
    wrenchObject->SetActive(false);
    auto controller = engine::SceneObject::Create("Wrenches")->AddComponent<WrenchController>();
    controller->m_WrenchesPool = {wrench};
    int reports = 0;
    EventAggregator::AddListener<EventsContainer::OnCollisionJumperItem>(
        this, [&](const EventsContainer::OnCollisionJumperItem&) { ++reports; });
    HydrantJumper::SetHydrant(hydrant);

    controller->Activate(0, hydrant, {0, 0});
    EXPECT_FALSE(wrench->IsActive);
    EXPECT_EQ(HydrantJumper::m_Hydrant.Get(), hydrant.Get()) << "a wrong wrench keeps the hydrant current";

    controller->Activate(1, hydrant, {-3, 2});
    EXPECT_TRUE(wrench->IsActive);
    EXPECT_FALSE(HydrantJumper::m_Hydrant) << "a second press does nothing";
    RunFor(1.8f);
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(hydrant->IsActive());
    EXPECT_FALSE(wrench->IsActive);
    EXPECT_FALSE(wrenchObject->ActiveSelf());
    EventAggregator::RemoveListener<EventsContainer::OnCollisionJumperItem>(this);
}

TEST_F(HydrantTest, EveryHydrantReportScoresEvenAfterTheRound) {
    auto step = MakeStep<HydrantJumper>({});
    std::vector<int> scores;
    std::vector<engine::Vector2> spawns;
    step->m_OnScoreUpdate.AddListener(engine::Action<int, bool>([&](int n, bool) { scores.push_back(n); }));
    step->m_OnSpawnParticle.AddListener(engine::Action<engine::Vector2>([&](engine::Vector2 p) { spawns.push_back(p); }));
    step->GetSceneObject().SetActive(true);
    auto hydrant = engine::SceneObject::Create("Hydrant");
    hydrant->GetTransform().SetPosition({4, -2, 0});
    auto item = hydrant->AddComponent<Hydrant>();
    for (int i = 0; i < 2; ++i) {
        EventAggregator::Invoke(EventsContainer::OnCollisionJumperItem{engine::Ref<JumperItemBase>(item.Get())});
        step->m_InGame = false;
    }
    EXPECT_EQ(scores, (std::vector<int>{1, 2}));
    ASSERT_EQ(spawns.size(), 2u);
    EXPECT_EQ(spawns[0], engine::Vector2(4, -2));
}

}  // namespace
