// The bathroom dream on its shipped scene: a bubble's look per taps left and
// its pop, a reused bubble's full count, the sister's cheer every fifth
// point, and the silence after the round.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/transform.h"
#include "framework/audio/playing_sound.h"
#include "game/dreams/tap/bubble.h"
#include "game/frame/characters.h"
#include "game/frame/fsm.h"
#include "tests/game/dreams/tap/tap_fixture.h"

namespace {

using Dreams::Tap::BubbleController;
using Dreams::Tap::BubbleTap;
using Dreams::Tap::TapBathroom;

// Plays the bathroom scene with bubbles sent by hand and checks their sprite, sounds, score and
// return to the pool. Game() opens the scene and must come first, as Controller(), Send() and
// ActiveBubbles() work on the step then running. Send() expects the controller to use the first
// inactive bubble in the pool, and the reuse test depends on that same order to get one particular
// bubble back.
class TapBubbleTest : public taptest::TapSceneTest {
protected:
    TapBathroom& Game() {
        Open(Zell::Scenes::TapBathRoom, Zell::Scenes::ZinnieSleep);
        auto* game = Step<TapBathroom>();
        EXPECT_TRUE(game && game->m_BubbleController);
        return *game;
    }
    BubbleController& Controller() { return *Step<TapBathroom>()->m_BubbleController; }
    BubbleTap& Send(int level) {
        auto& pool = Controller().Pool();
        auto it = std::find_if(pool.begin(), pool.end(), [](auto& b) { return !b->Active(); });
        EXPECT_NE(it, pool.end());
        Controller().SpawnBubble(level, false);
        return **it;
    }
    static bool AnyPop() {
        // Any of the four clips counts as a pop, so the tests do not depend on which one is
        // played.
        for (const char* clip : {"pop bubble 1", "pop bubble 2", "pop bubble 3", "pop bubble 4"})
            if (Playing(clip)) return true;
        return false;
    }
    int ActiveBubbles() {
        int n = 0;
        for (auto& b : Controller().Pool()) n += b->Active();
        return n;
    }
};

// Level 2 means three taps: the sprite goes from 2 to 1 to 0 on the first two, without a pop sound
// or a point, and the third tap brings both.
TEST_F(TapBubbleTest, ItsLookCountsTheTapsDownAndTheLastTapPopsItWithItsSounds) {
    auto& game = Game();
    EXPECT_TRUE(Playing("Bubbles loop")) << "the bubbly loop plays through the round";
    auto& bubble = Send(2);
    EXPECT_EQ(bubble.SpriteIndex(), 2);
    RunFor(0.6f);
    const int before = game.GetScore();
    for (int sprite : {1, 0}) {
        TapOn(bubble);
        EXPECT_EQ(bubble.SpriteIndex(), sprite);
        EXPECT_FALSE(AnyPop());
        RunFor(0.6f);
    }
    TapOn(bubble);
    EXPECT_TRUE(AnyPop());
    EXPECT_TRUE(Playing("scores"));
    EXPECT_EQ(game.GetScore(), before + 1);
    EXPECT_EQ(bubble.GetTransform().LocalScale().x, 0);
    RunFor(0.55f);
    EXPECT_FALSE(bubble.Active());

    // Nine taps lie past the end of the sprite list, so the look stays at the last sprite.
    bubble.SetNumberOfTaps(9);
    EXPECT_EQ(bubble.SpriteIndex(), static_cast<int>(bubble.m_Sprites.size()) - 1) << "past the list: the last";
}

// A count left over from the last flight would make a bubble pop too early. Here one of three taps
// is spent before it floats off; sent again at level 1 it needs two, and with the old 1 kept the
// first new tap would already be the second.
TEST_F(TapBubbleTest, ABubbleReusedAfterFloatingAwayHalfTappedNeedsItsFullNewCount) {
    Game();
    auto& bubble = Send(2);
    RunFor(0.6f);
    TapOn(bubble);
    ASSERT_EQ(bubble.TapCounter(), 1);
    // Jolted aside, it rises for 5 s and pops at the top unscored.
    ASSERT_TRUE(RunUntil([&] { return !bubble.Active(); }, 7));
    auto& pool = Controller().Pool();
    auto first = std::find_if(pool.begin(), pool.end(), [](auto& b) { return !b->Active(); });
    // Makes sure that the spawn below reuses the half-tapped bubble; with another one sent, the
    // checks on its counters would prove nothing.
    ASSERT_EQ(first->Get(), &bubble) << "the first free bubble goes out next";
    Controller().SpawnBubble(1, false);
    EXPECT_EQ(bubble.TapCounter(), 0);
    EXPECT_EQ(bubble.Tapnumber(), 2);
    RunFor(0.6f);
    TapOn(bubble);
    // The scale is checked as well because a popped bubble is still active for half a second, at
    // scale 0.
    EXPECT_TRUE(bubble.Active() && bubble.GetTransform().LocalScale().x > 0) << "one tap of two";
}

TEST_F(TapBubbleTest, TheSisterCheersOnTheFifthPoint) {
    auto& game = Game();
    auto zinnie = Characters::Zinnie::instance;
    ASSERT_TRUE(zinnie && zinnie->StateViewer);
    auto joyful = [&] { return zinnie->StateViewer->GetState<Enums::ZinnieState>() == Enums::ZinnieState::Joy; };
    while (game.GetScore() < 5) {
        // Level 0 bubbles pop at the first tap, so each pass of the loop can bring a point.
        auto& bubble = Send(0);
        RunFor(0.6f);
        TapOn(bubble);
        // The tap that brings the fifth point may start the cheer at once, so the look for no joy
        // is only made below five.
        if (game.GetScore() < 5) {
            EXPECT_FALSE(joyful()) << "at " << game.GetScore();
        }
    }
    EXPECT_TRUE(RunUntil(joyful, 0.5f));
}

TEST_F(TapBubbleTest, AfterTheRoundNoBubbleComesAndTheLoopIsSilent) {
    auto& game = Game();
    // Nobody taps here, so the round runs out by itself, within 45 s.
    ASSERT_TRUE(RunUntil([] { return ResultShown(); }, 45));
    EXPECT_FALSE(game.IsInGame());
    EXPECT_FALSE(Playing("Bubbles loop"));
    // A bubble's flight lasts 10.5 s at most.
    RunFor(11);
    EXPECT_EQ(ActiveBubbles(), 0) << "the last ones have floated away and no new ones came";
}

}  // namespace
