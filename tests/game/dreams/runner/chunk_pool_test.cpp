// The runner's chunk pool: where chunks are placed and recycled, one of each
// per frame, never one Index twice in a row, and pools that run dry.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "game/dreams/runner/runner.h"
#include "game/dreams/runner/runner_items.h"
#include "tests/game/dreams/runner/runner_fixture.h"

namespace {

// The character is moved by hand and each frame lets the step place or recycle chunks around it.
// Chunks travel from m_PatternsPool to m_CurrentPattern, then to m_LastPattern, and back to the
// pool once they are far enough behind.
class ChunkPoolTest : public runnertest::RunnerTest {
protected:
    // The first chunk lies at the origin (start -10, end 10); templates are
    // hidden scene objects, `copies` of each go into the pool.
    void Build(const std::vector<int>& templates, int copies, int firstIndex) {
        auto o = engine::SceneObject::Create("Character");
        runner = o->AddComponent<CharacterRunner>();
        first = MakeChunk("First", firstIndex);
        auto stepObject = engine::SceneObject::Create("Step");
        // The pool is built from these fields when the object becomes active, so it stays off
        // until they are all set.
        stepObject->SetActive(false);
        step = stepObject->AddComponent<Runner>();
        for (size_t i = 0; i < templates.size(); ++i) {
            auto t = MakeChunk("Template" + std::to_string(i), templates[i]);
            t->GetSceneObject().SetActive(false);
            step->m_Patterns.push_back(t);
        }
        step->m_CountPatternInPool = copies;
        step->m_CurrentPattern = first;
        step->m_Runner = runner;
        stepObject->SetActive(true);
    }
    // The height stays 0, level with the chunk ends, so distances to them are plain differences in
    // x.
    void At(float x) { runner->GetTransform().SetPosition({x, 0, 0}); }
    int Placed() const { return static_cast<int>(step->m_LastPattern.size()); }

    engine::Ref<Runner> step;
    engine::Ref<CharacterRunner> runner;
    engine::Ref<RunnerPatternLevel> first;
};

// Three templates with two copies each give 6 pooled chunks. The first chunk is not a copy and
// brings the total to 7.
TEST_F(ChunkPoolTest, ThePoolHoldsEveryCopyInactive) {
    Build({1, 2, 3}, 2, 0);
    ASSERT_EQ(step->m_PatternsPool.size(), 6u);
    for (auto& chunk : step->m_PatternsPool) EXPECT_FALSE(chunk->GetSceneObject().ActiveSelf());
    EXPECT_EQ(step->Patterns().size(), 7u) << "the pool and the current chunk";
}

TEST_F(ChunkPoolTest, NextChunkIsPlacedWithinThirtyUnitsOfTheCurrentEnd) {
    Build({1, 2}, 2, 0);
    At(-20.5f);
    Step();
    EXPECT_EQ(Placed(), 0) << "30.5 units away";
    // The first chunk ends at 10, so this is exactly 30 units away and shows that the limit itself
    // still counts.
    At(-20);
    Step();
    ASSERT_EQ(Placed(), 1);
    EXPECT_NE(step->m_CurrentPattern, first);
    EXPECT_TRUE(step->m_CurrentPattern->GetSceneObject().ActiveSelf());
    const engine::Vector2 start = step->m_CurrentPattern->StartPatternPosition();
    EXPECT_NEAR(start.x, 10, 1e-4f) << "placed at the first chunk's end";
    EXPECT_NEAR(start.y, 0, 1e-4f);
    // Two templates with two copies make 4, and the placed chunk has left the pool.
    EXPECT_EQ(step->m_PatternsPool.size(), 3u);
}

TEST_F(ChunkPoolTest, OneChunkIsPlacedAndOneRecycledPerFrame) {
    Build({1, 2, 3}, 2, 0);
    // Chunks are 20 long, so the second ends at 30, which is 15 away and again within reach. Two
    // chunks are due at once, yet each frame may place only one.
    At(15);  // 5 from the first end; the next one's end will be 15 away
    Step();
    EXPECT_EQ(Placed(), 1);
    Step();
    EXPECT_EQ(Placed(), 2);

    // The first chunk starts at -10, so it is recycled from x = 50 on. At 49.9 it must still be
    // the oldest in the list.
    At(49.9f);  // 59.9 past the first chunk's start
    Step();
    EXPECT_EQ(step->m_LastPattern.front(), first);
    At(50);
    // Taken before the frame that does both jobs. The chunk placed and the one recycled cancel
    // out, so the size must not change.
    const size_t before = step->m_LastPattern.size();
    Step();
    EXPECT_FALSE(first->GetSceneObject().ActiveSelf()) << "recycled at 60 units";
    EXPECT_NE(step->m_LastPattern.front(), first);
    EXPECT_EQ(step->m_LastPattern.size(), before) << "one placed, one recycled";
}

TEST_F(ChunkPoolTest, NoIndexFollowsItselfOverALongRun) {
    Build({1, 2, 3}, 2, 0);
    engine::Ref<PatternLevel> current = first;
    int placements = 0;
    for (int x = 0; x <= 2000; ++x) {
        At(float(x));
        Step();
        if (step->m_CurrentPattern != current) {
            EXPECT_NE(step->m_CurrentPattern->Index(), current->Index()) << "at x " << x;
            current = step->m_CurrentPattern;
            ++placements;
        }
        // Checked on each step: the current chunk must end ahead of the character, or there would
        // be no ground to run on.
        ASSERT_GT(current->EndPatternPosition().x, float(x)) << "the ground runs out at " << x;
    }
    // With 20 units to a chunk, a run of 2000 units needs about 100 of them.
    EXPECT_GE(placements, 100);
    EXPECT_EQ(step->Patterns().size(), 7u) << "nothing is made during play";
}

TEST_F(ChunkPoolTest, AStarvedPoolWaitsAndRecovers) {
    // Running dry is an expected state for the pool, so it must not log an error.
    log().ExpectNoErrors();
    // Three chunks where six would be needed: placement waits for recycling.
    Build({1, 2}, 1, 2);
    int previous = first->Index();
    int placements = 0;
    bool starved = false;
    engine::Ref<PatternLevel> current = first;
    for (int x = 0; x <= 600; ++x) {
        At(float(x));
        Step();
        if (step->m_CurrentPattern != current) {
            current = step->m_CurrentPattern;
            EXPECT_NE(current->Index(), previous);
            previous = current->Index();
            ++placements;
        } else if (engine::Vector2::Distance({float(x), 0}, current->EndPatternPosition()) <= 30) {
            // The end is within 30 units, so a chunk was due, but this frame placed none.
            starved = true;
        }
    }
    EXPECT_TRUE(starved);
    // Without this check, a pool that stopped for good after running dry would still count as
    // starved and pass.
    EXPECT_GT(placements, 20) << "placement goes on once chunks come back";
}

TEST_F(ChunkPoolTest, APoolOfOneIndexRepeatsIt) {
    // The current chunk and both pooled ones share Index 4. The rule against repeats has to give
    // way here, or nothing could ever be placed.
    Build({4}, 2, 4);
    At(-20);
    Step();
    ASSERT_EQ(Placed(), 1);
    EXPECT_EQ(step->m_CurrentPattern->Index(), 4);
    EXPECT_NE(step->m_CurrentPattern, first);
}

TEST_F(ChunkPoolTest, AnEmptyPoolPlacesNothing) {
    log().ExpectNoErrors();
    Build({}, 2, 0);
    At(0);
    StepFrames(3);
    EXPECT_EQ(Placed(), 0);
    EXPECT_EQ(step->m_CurrentPattern, first);
}

TEST_F(ChunkPoolTest, RecyclingShowsPickupsAgainAndParksMovingObstacles) {
    Build({1, 2}, 1, 0);
    auto pickup = engine::SceneObject::Create("Pickup");
    pickup->GetTransform().SetParent(&first->GetTransform(), false);
    first->m_InteractiveElements.push_back(pickup);
    auto mover = engine::SceneObject::Create("Mover");
    mover->GetTransform().SetParent(&first->GetTransform(), false);
    mover->GetTransform().SetLocalPosition({5, 1, 0});
    auto obstacle = mover->AddComponent<MovableObstacle>();
    first->m_MovableObstacles.push_back(obstacle);
    obstacle->SetMove(true);
    RunFor(0.5f);
    // Half a second at 5 units a second moves it 2.5, from 5 to about 2.5, which is below the
    // limit of 3.
    EXPECT_LT(mover->GetTransform().LocalPosition().x, 5 - 2) << "5 units a second";
    pickup->SetActive(false);

    first->GetSceneObject().SetActive(false);
    // Pickups come back at once, but movers stay hidden until SetPosition places the chunk again.
    first->ResetPatter();
    EXPECT_TRUE(pickup->ActiveSelf());
    EXPECT_FALSE(mover->ActiveSelf());
    EXPECT_FALSE(obstacle->IsMove());
    first->GetSceneObject().SetActive(true);
    // Placing brings the mover back at its local start, not yet moving. The comparison is local
    // because the chunk itself has moved to x = 100.
    first->SetPosition({100, 2});
    EXPECT_TRUE(mover->ActiveSelf());
    EXPECT_NEAR(mover->GetTransform().LocalPosition().x, 5, 1e-4f) << "back at its start, standing";
    EXPECT_FALSE(obstacle->IsMove());
}

TEST_F(ChunkPoolTest, PlacingShiftsByThePlaneDistanceAlongX) {
    struct Case {
        engine::Vector3 startLocal;
        engine::Vector3 root;
    };
    // Start 3 left of the root; start above and to the right still shift along +x by the distance.
    for (const Case& c : {Case{{-3, 0, 0}, {13, 2, 0}}, Case{{0, 4, 0}, {14, 2, 0}}, Case{{3, 4, 0}, {15, 2, 0}}}) {
        auto chunk = MakeChunk("C", 1);
        // The root lands at 10 plus the distance from root to start. An offset of (0, 4) gives 10
        // + 4 = 14 and (3, 4) gives 10 + 5 = 15, while y stays 2. The start itself meets the given
        // point only when it lies straight to the left, as with (-3, 0).
        chunk->m_StartPattern->SetLocalPosition(c.startLocal);
        chunk->SetPosition({10, 2});
        const engine::Vector3 p = chunk->GetTransform().Position();
        EXPECT_NEAR(p.x, c.root.x, 1e-4f);
        EXPECT_NEAR(p.y, c.root.y, 1e-4f);
        EXPECT_EQ(p.z, 0);
    }
}

}  // namespace
