// The fruit dream on its shipped scene: leaves per extra tap, flowers that
// waste their fruit, the clocks, the trailer and the tractor's drive.
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics2d/physics.h"

#include "engine/store/key_value_store.h"
#include "game/dreams/sorter/sorter_events.h"
#include "game/dreams/tap/fruits.h"
#include "game/dreams/tap/swing_off.h"
#include "game/dreams/tap/tractor.h"
#include "tests/game/dreams/tap/tap_dream_fixture.h"

namespace {

using namespace Dreams::Tap;
using Category = TapFruits::Category;

// Spawns chosen fruits and clocks by hand and follows a tap through to the score, the trailer and
// the events. Fruits() opens the scene and stops the game's coroutines, so that what a test finds
// in the pools is what it spawned. Spawn takes a free item from a pool, Out or a search of the
// clocks finds it again, a short wait lets it grow, and TapOn hits it. Picked fruits reappear as
// bodies in the tractor's own pool, which InTrailer counts.
class FruitsTest : public tapbtest::TapDreamTest {
protected:
    TapFruits& Fruits() {
        auto* g = &OpenGame<TapFruits>(Zell::Scenes::TapFruits);
        g->StopAllCoroutines();  // the test spawns by itself
        return *g;
    }
    // Returns the first active item of the kind, so it is clear which one is meant only while a
    // single one is out. Null when none is, for which the callers assert where they go on to use
    // it in most tests.
    static FruitTapItem* Out(TapFruits& g, Category c) {
        for (auto& f : g.m_FruitsController->m_Pool)
            if (f->Category() == c && f->GetSceneObject().ActiveSelf()) return f.Get();
        return nullptr;
    }
    static int InTrailer(TapFruits& g, Category c) {
        int n = 0;
        for (auto& b : g.m_Tractor->m_Pool) n += b->Category() == c && b->GetSceneObject().ActiveSelf();
        return n;
    }
    // A tapped leaf is still active while it flies off, so being active is not enough: it must
    // also be unclicked. The order is that of m_Leaves.
    static std::vector<bool> LeavesInPlace(FruitTapItem& f) {
        std::vector<bool> v;
        for (auto& l : f.m_Leaves) v.push_back(l->GetSceneObject().ActiveSelf() && !l->Clicked());
        return v;
    }
};

TEST_F(FruitsTest, AFruitShowsALeafPerExtraTapTheLastShownGoesFirstAndThePickFillsTheTrailer) {
    auto& g = Fruits();
    const struct {
        int level;
        // Level 2 means three taps: the first takes leaf 1, the second leaf 0, and the third picks
        // the fruit. Level 0 has only the starting row, so the loop over taps is skipped and the
        // first tap already picks.
        std::vector<std::vector<bool>> leavesAfterTaps;  // before the first tap, then after each
    } cases[] = {
        {0, {{false, false, false, false}}},
        {2, {{true, true, false, false}, {true, false, false, false}, {false, false, false, false}}},
    };
    int picked = 0;
    for (const auto& c : cases) {
        g.m_FruitsController->Spawn(Category::Apple, c.level);
        auto* f = Out(g, Category::Apple);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->Tapnumber(), c.level + 1);
        RunFor(0.6f);
        EXPECT_EQ(LeavesInPlace(*f), c.leavesAfterTaps[0]) << "level " << c.level;
        for (size_t tap = 1; tap < c.leavesAfterTaps.size(); ++tap) {
            TapOn(*f);
            EXPECT_EQ(LeavesInPlace(*f), c.leavesAfterTaps[tap]) << "level " << c.level << " tap " << tap;
            EXPECT_TRUE(f->GetSceneObject().ActiveSelf());
        }
        // Taps that only remove leaves leave the score as it was.
        EXPECT_EQ(g.GetScore(), picked);
        TapOn(*f);
        ++picked;
        EXPECT_FALSE(f->GetSceneObject().ActiveSelf()) << "picked";
        EXPECT_EQ(g.GetScore(), picked);
        // The bodies stay from case to case, so this expects 1 after the level 0 apple and 2 after
        // the level 2 apple.
        EXPECT_EQ(InTrailer(g, Category::Apple), picked) << "an apple body drops in";
        EXPECT_TRUE(Playing("scores"));
    }
    EXPECT_TRUE(TimerCounting()) << "the first pick starts the round before the intro ends";
}

TEST_F(FruitsTest, ATappedFlowerWastesItsFruitAndAClockReleasesItsBonusWithoutAPoint) {
    auto& g = Fruits();
    int bonuses = 0;
    g.m_Events->OnTimerRelease.AddListener(engine::Action<engine::Vector2>([&](engine::Vector2) { ++bonuses; }));
    // At level 3 an apple would need four taps, so the single tap below shows that a flower
    // ignores the level.
    g.m_FruitsController->Spawn(Category::Plum, 3);  // plums start as flowers
    auto* flower = Out(g, Category::Plum);
    ASSERT_TRUE(flower);
    // Short enough that the plum is still a flower; waiting as long as for the apples could let it
    // move on to another state.
    RunFor(0.2f);
    EXPECT_EQ(flower->State(), FruitTapItem::FruitState::Flower);
    TapOn(*flower);
    EXPECT_FALSE(flower->GetSceneObject().ActiveSelf()) << "one tap takes a flower ";
    EXPECT_EQ(g.GetScore(), 0);
    EXPECT_EQ(InTrailer(g, Category::Plum), 0);
    EXPECT_EQ(bonuses, 0);

    g.m_FruitsController->Spawn(Category::Timer, 0);
    std::vector<Fruits::TimerBonus*> out;
    for (auto& c : g.m_FruitsController->m_Timers)
        if (c->Active()) out.push_back(c.Get());
    ASSERT_EQ(out.size(), 1u);
    RunFor(1.3f);  // out of its bush
    TapOn(*out[0]);
    EXPECT_EQ(bonuses, 1);
    EXPECT_EQ(g.GetScore(), 0) << "a clock is no point";
    EXPECT_FALSE(out[0]->Active()) << "hidden, so free again";
}

TEST_F(FruitsTest, AnUntappedClockStaysTakenAndWithBothOutNoThirdComes) {
    auto& g = Fruits();
    // Three requests meet two clocks, so the last finds none free.
    for (int i = 0; i < 3; ++i) g.m_FruitsController->Spawn(Category::Timer, 0);
    // Long enough for both clocks to come out and go back untapped. They then refuse taps but
    // still count as taken, whereas a tapped clock becomes free again.
    RunFor(6);
    for (auto& c : g.m_FruitsController->m_Timers) {
        EXPECT_TRUE(c->Active()) << "back in the bush, still taken";
        EXPECT_FALSE(c->m_FruitTapItem->clickAllowed);
    }
}

TEST_F(FruitsTest, AFullTrailerTakesNoMoreBodiesButTheFruitStillScores) {
    auto& g = Fruits();
    // Fills the trailer directly, without fruits or points, so the one pear picked afterwards
    // accounts for the whole score.
    for (int i = 0; i < g.m_Tractor->m_ObjectNumber; ++i) g.m_Tractor->AddToTractor(Category::Pear);
    ASSERT_EQ(InTrailer(g, Category::Pear), g.m_Tractor->m_ObjectNumber);
    g.m_FruitsController->Spawn(Category::Pear, 0);
    auto* pear = Out(g, Category::Pear);
    ASSERT_TRUE(pear);
    RunFor(0.6f);
    TapOn(*pear);
    EXPECT_EQ(g.GetScore(), 1);
    EXPECT_EQ(InTrailer(g, Category::Pear), g.m_Tractor->m_ObjectNumber);
    log().ExpectNoErrors();
}

TEST_F(FruitsTest, TrailerLayersPassThroughEachOtherAndAMaskOfNoSingleLayerIsSkipped) {
    const struct {
        // A mask holds one bit per layer. Exactly one set bit gives its index, so 1 << 20 gives 20
        // and 1 gives 0. No bit, two bits, or -1 with all bits set name no single layer and give
        // -1.
        int mask, layer;
    } cases[] = {{1 << 20, 20}, {1, 0}, {0, -1}, {(1 << 20) | (1 << 21), -1}, {-1, -1}};
    for (const auto& c : cases) EXPECT_EQ(SingleLayerOf(c.mask), c.layer) << c.mask;
    auto& g = Fruits();
    // Bodies on layers 20 and 21 pass through each other, but those on the same layer still
    // collide, and both must keep colliding with layer 0 or they would drop out of the trailer.
    EXPECT_TRUE(engine::physics2d::Physics::IsLayerPairIgnored(20, 21));
    EXPECT_FALSE(engine::physics2d::Physics::IsLayerPairIgnored(20, 20));
    EXPECT_FALSE(engine::physics2d::Physics::IsLayerPairIgnored(20, 0)) << "the trailer holds them";
    g.m_Tractor->AddToTractor(Category::Apple);
    RunFor(2);
    for (auto& b : g.m_Tractor->m_Pool) {
        if (!b->GetSceneObject().ActiveSelf()) continue;
        const int layer = b->GetSceneObject().Layer();
        EXPECT_TRUE(layer == 20 || layer == 21) << layer;
        const engine::Vector3 at = b->GetTransform().Position();
        const engine::Vector3 floor = g.m_Tractor->GetTransform().Position();
        // After 2 seconds a body that fell through would be far below; 1.2 under the tractor's
        // origin is the lowest it may lie.
        EXPECT_GT(at.y, floor.y - 1.2f) << "it lies in the trailer";
    }
}

TEST_F(FruitsTest, AtTheEndTheTractorDrivesOffAndThePanelShowsWhenItArrives) {
    auto& g = Fruits();
    g.m_FruitsController->Spawn(Category::Apple, 0);
    auto* apple = Out(g, Category::Apple);
    RunFor(0.6f);
    TapOn(*apple);
    ASSERT_EQ(g.GetScore(), 1);
    RunOutOfTime();
    EXPECT_FALSE(g.IsInGame());
    EXPECT_TRUE(Playing("truck"));
    // A fruit can still be spawned and tapped while the tractor drives, so this shows that the
    // ended round itself refuses the point.
    g.m_FruitsController->Spawn(Category::Apple, 0);
    apple = Out(g, Category::Apple);
    RunFor(0.6f);
    TapOn(*apple);
    EXPECT_EQ(g.GetScore(), 1) << "no points after the end";
    // With the 0.6 seconds above, about 4.6 have passed since the end and the panel must be
    // hidden; 1.2 more, at about 5.8, it must be up.
    RunFor(4.0f);
    EXPECT_FALSE(ResultShown());
    RunFor(1.2f);
    EXPECT_TRUE(ResultShown());
    const engine::Vector3 at = g.m_Tractor->GetTransform().Position();
    EXPECT_NEAR(at.x, g.m_Tractor->m_Target->Position().x, 1e-3f);
    // The default of -1 keeps a best that was never stored apart from a stored one.
    EXPECT_EQ(engine::Store().GetInt("TapFruits", -1), 1);
}

}  // namespace
