// The puddle jumper: splashes score once per chunk visit, points outside the
// round wait to be shown, movers knock back, kiosks show one figure.
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/physics2d/collider.h"
#include "game/dreams/jumper/puddle_jumper.h"
#include "game/frame/event_aggregator.h"
#include "tests/game/dreams/runner/runner_fixture.h"

namespace {

// The runner stands on the ground at x 0 and each test chooses where the item lies. The list
// receives only what the step announces, so points that are counted silently must be read from
// CountPoints.
class PuddleTest : public runnertest::RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        MakeGround(0);
        runner = MakeRunner({0, 1.05f, 0});  // feet on the ground
        step = MakeStep<PuddleJumper>(runner);
        step->m_OnScoreUpdate.AddListener(engine::Action<int, bool>([this](int n, bool) { shown.push_back(n); }));
    }
    // Flush with the ground, pivot under its top.
    engine::Ref<Puddle> MakePuddle(float x) {
        auto o = engine::SceneObject::Create("Puddle");
        // The box is 0.2 high around its pivot, so at -0.1 its top is at 0, level with the ground
        // and the feet.
        o->GetTransform().SetPosition({x, -0.1f, 0});
        o->AddComponent<engine::physics2d::BoxCollider>()->SetSize({1.6f, 0.2f});
        return o->AddComponent<Puddle>();
    }
    void Report(JumperItemBase& item) {
        EventAggregator::Invoke(EventsContainer::OnCollisionJumperItem{engine::Ref<JumperItemBase>(&item)});
    }
    engine::Ref<CharacterRunner> runner;
    engine::Ref<PuddleJumper> step;
    std::vector<int> shown;
};

TEST_F(PuddleTest, APuddleSplashesOnceUntilItsChunkIsRecycled) {
    auto puddle = MakePuddle(0);
    step->EnableMission();
    Step();
    Report(*puddle);
    // The repeat finds the puddle already active and must add nothing.
    Report(*puddle);
    EXPECT_EQ(shown, std::vector<int>{1});
    EXPECT_TRUE(puddle->IsActive());
    // Stands in for the recycling of the chunk. The puddle can score again, while the total goes
    // on from 1 to 2.
    puddle->Deactivate();
    Report(*puddle);
    EXPECT_EQ(shown, (std::vector<int>{1, 2}));
}

TEST_F(PuddleTest, APuddleBesideTheFeetNeitherScoresNorKnocksBack) {
    auto o = engine::SceneObject::Create("High");
    // The box covers x from 0.9 to 1.5 and y from 0 to 1, so its top is above the feet and the
    // contact is from the side.
    o->GetTransform().SetPosition({1.2f, 0.5f, 0});
    o->AddComponent<engine::physics2d::BoxCollider>()->SetSize({0.6f, 1});
    auto beside = o->AddComponent<Puddle>();
    step->EnableMission();
    Step();
    Report(*beside);
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(runner->IsAddedForce());
}

TEST_F(PuddleTest, PointsAfterTheRoundAreCountedButNotShown) {
    auto puddle = MakePuddle(0);
    step->EnableMission();
    Step();
    // Ends the round by its flag alone, leaving the step enabled and still listening for contacts.
    step->m_InGame = false;
    Report(*puddle);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(step->CountPoints(), 1);
}

TEST_F(PuddleTest, AMoverKnocksHerBackEachTime) {
    auto mover = engine::SceneObject::Create("Ball")->AddComponent<MovableJumperItem>();
    step->EnableMission();
    Step();
    for (int i = 0; i < 2; ++i) {
        Report(*mover);
        EXPECT_TRUE(runner->IsAddedForce());
        EXPECT_LT(runner->Velocity().x, 0);
        // Gives the first knock time to wear off, so the second pass tests a fresh one.
        RunFor(3);
    }
}

TEST_F(PuddleTest, AKioskShowsOneRandomFigureEachTimeItComesIntoPlay) {
    auto o = engine::SceneObject::Create("Kiosk");
    // The kiosk picks its figure when it becomes active, so it stays off until the list is filled.
    o->SetActive(false);
    std::vector<engine::Ref<engine::SceneObject>> figures;
    for (int i = 0; i < 3; ++i) {
        auto f = engine::SceneObject::Create("Figure");
        f->GetTransform().SetParent(&o->GetTransform(), false);
        f->SetActive(false);
        figures.push_back(f);
    }
    auto kiosk = o->AddComponent<FlowerKiosk>();
    kiosk->m_Characters = figures;
    auto shownFigures = [&] {
        std::vector<int> on;
        for (int i = 0; i < 3; ++i)
            if (figures[i]->ActiveSelf()) on.push_back(i);
        return on;
    };
    // Scripted values make the random pick predictable. With three figures, 0.1 * 3 = 0.3 gives
    // index 0 and 0.9 * 3 = 2.7 gives index 2.
    engine::Random::Script({0.1f, 0.9f});
    o->SetActive(true);
    EXPECT_EQ(shownFigures(), std::vector<int>{0});
    o->SetActive(false);
    // Going out of play must hide the figure again, or the next visit could show two.
    EXPECT_TRUE(shownFigures().empty());
    o->SetActive(true);
    EXPECT_EQ(shownFigures(), std::vector<int>{2});
}

}  // namespace
