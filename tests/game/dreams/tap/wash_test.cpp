// The washing-line dream on its shipped scene: wishes, pins, the basket,
// Mom's head shake, the line change and a repeated last-level line.
#include <gtest/gtest.h>

#include <vector>

#include "game/frame/fsm.h"
#include "engine/store/key_value_store.h"
#include "game/dreams/tap/swing_off.h"
#include "game/dreams/tap/wash.h"
#include "game/frame/characters.h"
#include "game/widgets/wish_cloud.h"
#include "tests/game/dreams/tap/tap_dream_fixture.h"

namespace {

using namespace Dreams::Tap;

// Helpers for playing the line by its wishes: wait until clothes take taps, find one that is
// wished or not, and tap it until it is done.
class WashTest : public tapbtest::TapDreamTest {
protected:
    TapWash& Wash() {
        auto* g = &OpenGame<TapWash>(Zell::Scenes::TapWash);
        return *g;
    }
    // Waits for the wish's clothes to take taps.
    void AwaitWish(TapWash& g) {
        // A failed ASSERT leaves just this helper, not the test that called it. The wait has to
        // come before any TapOut, because clothes ignore taps while a wish is on its way.
        ASSERT_TRUE(RunUntil([&] {
            for (auto& c : g.m_ClothItems)
                if (c->clickAllowed) return true;
            return false;
        }, 3));
    }
    // Gives the first cloth whose kind is the wished one, or with false the first of another kind;
    // null when there is none. It does not look at clickAllowed.
    ClothItem* Wished(TapWash& g, bool wished = true) {
        for (auto& c : g.m_ClothItems)
            if ((c->ID() == g.m_TaskID) == wished) return c.Get();
        return nullptr;
    }
    // The first line is taken down and the level's line becomes that of another level.
    void ReplaceLevelZero(TapWash& g, int level) {
        // The first line must be set before it can be hidden, hence the wait. The level stays 0,
        // so InitLevel reads the entry just replaced, and the run of 1.05 s covers the 1 s until
        // the wish.
        auto& line = *g.m_ClothContainer;
        ASSERT_TRUE(RunUntil([&] { return !g.m_ClothItems.empty(); }, 1));
        for (auto& c : g.m_ClothItems) c->GetSceneObject().SetActive(false);
        line.m_Levels[0] = line.m_Levels[level];
        g.InitLevel();
        RunFor(1.05f);
    }
    // Taps a cloth as often as it needs.
    void TapOut(ClothItem& c) {
        // The count is taken before the first tap, so the loop does not depend on what a tap
        // changes in the cloth.
        const int taps = c.Tapnumber();
        for (int i = 0; i < taps; ++i) TapOn(c);
    }
    // Counts the pins not yet clicked off, so a whole cloth gives the size of its pin list.
    static int PinsInPlace(ClothItem& c) {
        int n = 0;
        for (auto& p : c.m_Clothespins) n += !p->Clicked();
        return n;
    }
};

// Each wish is met in turn, one point per cloth, and the fourth completes level 0. Then the old
// line slides out, the new one is set and slides in, and its clothes stay closed to taps until the
// wish comes.
TEST_F(WashTest, AFullLineGoesToTheBasketThenTheNextLevelsLineSlidesInWithANewWish) {
    auto& g = Wash();
    const int count = g.m_ClothContainer->GetClothCount(0);
    ASSERT_EQ(count, 4);
    auto& cloud = *g.m_WishCloud;
    for (int n = 0; n < count; ++n) {
        AwaitWish(g);
        auto* c = Wished(g);
        ASSERT_TRUE(c);
        EXPECT_TRUE(cloud.GetSceneObject().ActiveSelf());
        TapOut(*c);
        EXPECT_EQ(g.GetScore(), n + 1);
    }
    EXPECT_TRUE(log().Contains("Tap Level Complete: 0"));
    EXPECT_EQ(g.GetLevel(), 1);
    RunFor(0.3f);
    const float hidden = g.m_ClothContainer->m_HiddenPosition->Position().x;
    EXPECT_GT(g.m_ClothContainer->GetTransform().Position().x, 1) << "sliding out";
    // The number of clothes reaching level 1's count marks the moment the new line is set; the
    // waits below are measured from it.
    ASSERT_TRUE(RunUntil([&] { return g.m_ClothItems.size() == static_cast<size_t>(g.m_ClothContainer->GetClothCount(1)); }, 0.5f))
        << "the new line is set once the old one is out";
    EXPECT_NEAR(g.m_ClothContainer->GetTransform().Position().x, hidden, 0.5f);
    for (auto& c : g.m_ClothItems) EXPECT_FALSE(c->clickAllowed) << "no taps while the wish comes";
    RunFor(0.55f);
    EXPECT_TRUE(cloud.GetSceneObject().ActiveSelf());
    EXPECT_NEAR(g.m_ClothContainer->GetTransform().Position().x, 0, 1e-3f) << "in view";
    for (auto& c : g.m_ClothItems) EXPECT_FALSE(c->clickAllowed);
    // Together with the 0.55 s before, 1.05 s since the line was set, just past the wish's 1 s.
    RunFor(0.5f);
    EXPECT_NE(Wished(g), nullptr);
    EXPECT_TRUE(Wished(g)->clickAllowed) << "the wish 1 s after the line was set";
}

TEST_F(WashTest, PinsComeOffOnePerTapAndTheLastWithTheCompletingTapThenItFlies) {
    auto& g = Wash();
    ReplaceLevelZero(g, 3);  // three pins each
    AwaitWish(g);
    auto* c = Wished(g);
    ASSERT_EQ(c->Tapnumber(), 3);
    // Three pins and three taps: the last pin goes with the tap that scores, so none is left when
    // the flight starts.
    const std::vector<int> pinsAfter{2, 1, 0};
    for (int tap = 0; tap < 3; ++tap) {
        TapOn(*c);
        EXPECT_EQ(PinsInPlace(*c), pinsAfter[tap]) << "tap " << tap + 1;
    }
    EXPECT_EQ(g.GetScore(), 1);
    EXPECT_TRUE(Playing("Knopka"));
    // Enough for the whole flight. The cloth is hidden at its end and stays where the basket is.
    RunFor(1.05f);
    EXPECT_FALSE(c->GetSceneObject().ActiveSelf()) << "in the basket";
    EXPECT_NEAR(c->GetTransform().Position().x, g.m_Basket->Position().x, 1e-3f);
}

// The wrong cloth uses up its taps without losing a pin or scoring, then refuses more. It is
// opened again by the next wish, which comes when the wished cloth is done.
TEST_F(WashTest, AnUnwishedClothMakesMomShakeHerHeadAndWaitsForTheNextWish) {
    auto& g = Wash();
    AwaitWish(g);
    auto* wrong = Wished(g, false);
    ASSERT_TRUE(wrong);
    auto& mom = *Characters::Mother::instance;
    TapOut(*wrong);
    RunFor(0.2f);
    EXPECT_EQ(mom.StateViewer->GetState<Enums::MomState>(), Enums::MomState::No);
    EXPECT_FALSE(wrong->clickAllowed) << "taken its taps";
    EXPECT_EQ(PinsInPlace(*wrong), static_cast<int>(wrong->m_Clothespins.size())) << "no pin moves";
    EXPECT_EQ(g.GetScore(), 0);
    TapOut(*Wished(g));
    RunFor(1.1f);
    EXPECT_TRUE(wrong->clickAllowed) << "the next wish frees it";
}

TEST_F(WashTest, TwoClothesOfTheWishedKindBothCountAndAfterTheEndTheyStillFlyButScoreNothing) {
    auto& g = Wash();
    ReplaceLevelZero(g, 1);  // two socks
    // The condition itself plays the game: any other wish is met and taken off the line until
    // socks, kind 2, are wished. Both socks must still hang at that point.
    ASSERT_TRUE(RunUntil([&] {
        AwaitWish(g);
        if (Wished(g)->ID() == 2) return true;
        TapOut(*Wished(g));
        return false;
    }, 20));
    std::vector<ClothItem*> socks;
    for (auto& c : g.m_ClothItems)
        if (c->ID() == 2) socks.push_back(c.Get());
    ASSERT_EQ(socks.size(), 2u);
    for (auto* s : socks) EXPECT_TRUE(s->TargetCloth);
    // Clothes taken down on the way to the sock wish have scored already, so the score is compared
    // with this value and not with 0.
    const int score = g.GetScore();
    RunOutOfTime();
    AwaitWish(g);
    auto* c = Wished(g);
    // Behind the panel, so straight on the cloth.
    for (int i = 0; i < c->Tapnumber(); ++i) static_cast<TapItem&>(*c).Tap();
    EXPECT_EQ(g.GetScore(), score) << "no point after the end";
    RunFor(1.05f);
    EXPECT_FALSE(c->GetSceneObject().ActiveSelf()) << "but into the basket";
}

// Levels beyond the list use its last line, here the same one each time. With n clothes on it the
// score must be n, 2n and 3n after the rounds, which needs every cloth and pin put back each time.
TEST_F(WashTest, ARepeatedLastLevelLineComesBackWholeAndCompletes) {
    auto& g = Wash();
    auto& line = *g.m_ClothContainer;
    auto one = line.m_Levels[0];
    line.m_Levels = {one};  // every level is this one line
    for (int round = 0; round < 3; ++round) {
        const int count = line.GetClothCount(0);
        for (int n = 0; n < count; ++n) {
            AwaitWish(g);
            TapOut(*Wished(g));
        }
        ASSERT_EQ(g.GetScore(), count * (round + 1)) << "round " << round;
        // By now the line has been set again while the flight of its last cloth is unfinished.
        // That cloth must already be back with the others.
        RunFor(0.6f);  // the line's last cloth is still on its way to the basket
        for (auto& c : line.GetClothItems(0)) {
            EXPECT_TRUE(c->GetSceneObject().ActiveSelf()) << "round " << round;
            EXPECT_EQ(PinsInPlace(*c), static_cast<int>(c->m_Clothespins.size()));
        }
        // Runs past the end of the old flight. Its last step hides a cloth, and must not hide the
        // one that has been hung up again.
        RunFor(1.0f);
        for (auto& c : line.GetClothItems(0)) EXPECT_TRUE(c->GetSceneObject().ActiveSelf()) << "its flight is over";
    }
}

}  // namespace
