// GrandPa's tap fireworks on the shipped scene: the cut scene before the
// game, the rockets' crossing of the circle, the timer rocket, the spin of a
// rocket that needs more taps and its burst.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "game/dreams/tap/fireworks.h"
#include "tests/game/dreams/tap/tap_fixture.h"

namespace {

using Dreams::Tap::FireworksCutScene;
using Dreams::Tap::Rocket;
using Dreams::Tap::TapFireworks;

// Runs the fireworks scene, where step 0 is the cut scene and step 1 the game. Game() plays the
// cut scene to its end before it hands out the game step, so the tests that use it start with the
// round running. Free() and SendAlong() then choose one idle rocket and send it along a known
// angle, by moving it to the front of the pool and scripting the random draw. Tests that follow a
// single rocket first raise the interval and wait for the sky to empty, so that the game's own
// rockets do not get in the way.
class TapFireworksTest : public taptest::TapSceneTest {
protected:
    // The scene after its cut scene: the game step runs.
    TapFireworks& Game() {
        Open(Zell::Scenes::TapFireworks, Zell::Scenes::GranddadSleep);
        auto* cut = Step<FireworksCutScene>(0);
        EXPECT_TRUE(cut);
        EXPECT_TRUE(RunUntil([&] { return cut->IsEnd(); }, 10)) << "the cut scene ends";
        auto* game = Step<TapFireworks>(1);
        EXPECT_TRUE(game);
        // One more frame after the cut scene's end lets the game step take over.
        StepFrames(1);
        return *game;
    }
    Rocket* Free(TapFireworks& game, int taps) {
        // The tap count belongs to the rocket in the pool and is not set on sending, so a rocket
        // with the wanted count has to be looked for. The result is null when none of them is
        // idle.
        for (auto& r : game.m_RocketPool)
            if (!r->Active() && r->Tapnumber() == taps) return r.Get();
        return nullptr;
    }
    // Sends that rocket along the angle (degrees 200..339): first in the pool, it goes next.
    void SendAlong(TapFireworks& game, Rocket& rocket, int degrees) {
        auto& pool = game.m_RocketPool;
        auto it = std::find_if(pool.begin(), pool.end(), [&](auto& r) { return r.Get() == &rocket; });
        ASSERT_NE(it, pool.end());
        // Brings the rocket to the front and moves those before it back by one, keeping their
        // order: A B C D with C chosen becomes C A B D.
        std::rotate(pool.begin(), it, it + 1);
        // Undoes the mapping of a draw onto the 140 whole degrees from 200. For 270 the draw is
        // 70.5 / 140, which scales back to 70.5 and is cut to 70; the added half keeps rounding
        // from giving 269. It is scripted right before the spawn so that no other draw uses it up.
        engine::Random::Script({(static_cast<float>(degrees - 200) + 0.5f) / 140.0f});
        game.SpawnRocket();
    }
};

TEST_F(TapFireworksTest, TheCutSceneLaunchesItsRowUntappableThenLiftsTheCameraAndTheRoundStartsAtOnce) {
    Open(Zell::Scenes::TapFireworks, Zell::Scenes::GranddadSleep);
    auto* cut = Step<FireworksCutScene>(0);
    ASSERT_TRUE(cut && !cut->m_Rockets.empty());
    // The clip may already be playing when the scene opens or may start a little later; both are
    // accepted.
    EXPECT_TRUE(Playing("ts_dz-189") || RunUntil([] { return Playing("ts_dz-189"); }, 1.2f));
    EXPECT_FALSE(TimerCounting());
    auto& first = *cut->m_Rockets.front();
    const engine::Vector3 ground = first.GetTransform().Position();
    RunFor(3);
    EXPECT_TRUE(Playing("Wick_bomb_2"));
    EXPECT_FALSE(first.clickAllowed) << "a cut-scene rocket takes no taps";
    EXPECT_GT(first.GetTransform().Position().y, ground.y + 3) << "the first one is climbing";
    ASSERT_TRUE(RunUntil([&] { return cut->IsEnd(); }, 10));
    EXPECT_NEAR(engine::Camera::Main()->GetTransform().Position().y, 10.8f, 0.01f) << "up in the sky";
    for (auto& r : cut->m_Rockets) EXPECT_FALSE(r->GetSceneObject().ActiveSelf()) << "flown off";
    StepFrames(2);
    EXPECT_TRUE(TimerCounting()) << "the game's round starts at once";
    EXPECT_FALSE(Playing("Wick_bomb_2"));
}

TEST_F(TapFireworksTest, EveryRangethRocketSentCarriesTheTimer) {
    auto& game = Game();
    game.m_FireworksSettings.Interval = 0.2f;
    game.m_FireworksSettings.TimerRange = 5;
    std::vector<bool> sent;
    std::set<Rocket*> flying;
    // Those already out are not counted; the next one sent is the counter's next.
    for (auto& r : game.m_RocketPool)
        if (r->Active()) flying.insert(r.Get());
    // The counter holds the number of the last rocket sent, so the first one recorded below has
    // the next number.
    const int first = game.m_FireworksSettings.SpawnCounter + 1;
    // Ends after 16 more rockets. The last one may go out in the final frame and not be seen by
    // the scan, which still leaves the 15 that are checked.
    while (game.m_FireworksSettings.SpawnCounter < first + 15) {
        for (auto& r : game.m_RocketPool)
            if (r->Active() && !flying.count(r.Get())) {
                flying.insert(r.Get());
                sent.push_back(r->DropTimer());
            }
        // Rockets back in the pool are forgotten, so that one sent a second time is recorded as a
        // new rocket.
        for (auto it = flying.begin(); it != flying.end();)
            it = (*it)->Active() ? std::next(it) : flying.erase(it);
        StepFrames(1);
    }
    ASSERT_GE(sent.size(), 15u);
    // The counts 5, 10, 15 ... of all the rockets sent.
    for (size_t i = 0; i < 15; ++i)
        EXPECT_EQ(sent[i], (first + static_cast<int>(i)) % 5 == 0) << "rocket " << first + static_cast<int>(i);
}

TEST_F(TapFireworksTest, ATimerRangeOfZeroNeverBringsAClock) {
    auto& game = Game();
    game.m_FireworksSettings.TimerRange = 0;
    game.m_FireworksSettings.Interval = 100;
    // Long enough for the rockets already out to finish their five seconds, so that each call
    // below finds an idle one and the counter rises by the full pool size.
    RunFor(6.5f);
    const int before = game.m_FireworksSettings.SpawnCounter;
    for (size_t i = 0; i < game.m_RocketPool.size(); ++i) game.SpawnRocket();
    EXPECT_EQ(game.m_FireworksSettings.SpawnCounter, before + static_cast<int>(game.m_RocketPool.size()));
    for (auto& r : game.m_RocketPool) EXPECT_FALSE(r->DropTimer());
}

TEST_F(TapFireworksTest, ARocketAt270DegreesRisesStraightThroughTheCentreAndUntappedIsFreeAfterFiveSeconds) {
    auto& game = Game();
    // Hold the game's own rockets back: the test sends one.
    game.m_FireworksSettings.Interval = 100;
    RunFor(5.5f);
    auto* rocket = Free(game, 1);
    ASSERT_TRUE(rocket);
    const engine::Vector3 c = game.m_FireworksSettings.SpawnPoint->Position();
    const int score = game.GetScore();
    SendAlong(game, *rocket, 270);
    auto& t = rocket->GetTransform();
    EXPECT_NEAR(t.Position().x, c.x, 0.01f);
    // At 270 degrees the point on the circle of radius 15 is straight below the centre. The way
    // across is 30 units in 5 s, or 6 per second, which puts the rocket at the centre after 2.5 s
    // and on the far side after 5 s.
    EXPECT_NEAR(t.Position().y, c.y - 15, 0.01f) << "15 under the centre";
    EXPECT_NEAR(std::fmod(t.EulerAngles().z + 360, 360), 0, 0.5f) << "nose up";
    RunFor(2.5f);
    EXPECT_NEAR(t.Position().y, c.y, 0.1f) << "through the centre half way";
    RunFor(2.6f);
    EXPECT_NEAR(t.Position().y, c.y + 15, 0.01f) << "the far side";
    EXPECT_FALSE(rocket->Active());
    EXPECT_EQ(game.GetScore(), score);
}

TEST_F(TapFireworksTest, AThreeTapRocketSpinsAfterTheFirstTapFasterAfterTheSecondAndBurstsOnTheThird) {
    auto& game = Game();
    game.m_FireworksSettings.Interval = 100;
    RunFor(5.5f);
    auto* rocket = Free(game, 3);
    ASSERT_TRUE(rocket);
    SendAlong(game, *rocket, 270);
    // At 6 units per second it has risen 14.4 of the 15 units and is just under the centre when
    // the taps begin.
    RunFor(2.4f);
    auto& t = rocket->GetTransform();
    // Turning rate in degrees per second, signed, over a short look.
    auto rate = [&] {
        const float a = t.EulerAngles().z;
        RunFor(0.05f);
        // Folds the difference into -180 to 180 so that passing 0 does not look like a jump: from
        // 350 to 10 it is -340 + 540 = 200, less 180 gives 20. This holds while the rocket turns
        // less than half a circle in the 0.05 s.
        float d = std::fmod(t.EulerAngles().z - a + 540, 360) - 180;
        return d / 0.05f;
    };
    TapOn(*rocket);
    ASSERT_TRUE(rocket->Direction());
    const int dir = *rocket->Direction();
    const float slow = rate();
    // The rocket may spin either way; multiplied by its direction, the rate comes out positive for
    // both.
    EXPECT_GT(slow * dir, 300) << "a turn and the current angle per second";
    TapOn(*rocket);
    const float fast = rate();
    EXPECT_GT(fast * dir, slow * dir * 1.2f) << "faster, the same way";
    const int score = game.GetScore();
    TapOn(*rocket);
    EXPECT_TRUE(Playing("explosion"));
    EXPECT_EQ(game.GetScore(), score + 1);
    EXPECT_FALSE(rocket->m_Rocket->ActiveSelf()) << "the body gives way to the picture";
    EXPECT_TRUE(rocket->m_FireworkSpriteRenderer->GetSceneObject().ActiveSelf());
    EXPECT_EQ(*rocket->Direction(), dir);
    const engine::Vector3 burstAt = t.Position();
    RunFor(0.6f);
    EXPECT_FALSE(rocket->Active()) << "free once the picture fades";
    // A rocket still flying would have climbed about 3.6 units in these 0.6 s, so the small
    // tolerance shows that the burst ended its movement.
    EXPECT_NEAR(t.Position().y, burstAt.y, 0.01f) << "the burst stays where it happened";
}

}  // namespace
