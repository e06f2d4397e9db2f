// The balloon dream on its shipped scene: a balloon's colour per taps left,
// its pop, the floater that pops unscored at the top, the lost spawn of a
// full pool, and the clouds' balloons.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/transform.h"
#include "engine/render/sprite_renderer.h"
#include "game/dreams/tap/balloon.h"
#include "tests/game/dreams/tap/tap_fixture.h"

namespace {

using Dreams::Tap::BalloonController;
using Dreams::Tap::BalloonTapItem;
using Dreams::Tap::Cloud;
using Dreams::Tap::TapBalloon;

// Drives balloons by direct spawns, taps and simulated time, then reads back their skin, scale,
// score and pool state. Game() has to run before Controller(), InUse() or Send(), since these look
// up the step of the scene that is open. Send() rests on the controller handing out the first
// inactive pool entry, so it can name the balloon before it is sent. The cloud test builds a small
// scene of its own with no game step, and so talks to the controller component directly.
class TapBalloonTest : public taptest::TapSceneTest {
protected:
    TapBalloon& Game() {
        Open(Zell::Scenes::TapBalloon, Zell::Scenes::TibbySleep);
        auto* game = Step<TapBalloon>();
        EXPECT_TRUE(game && game->m_BalloonController);
        return *game;
    }
    BalloonController& Controller() { return *Step<TapBalloon>()->m_BalloonController; }
    // The balloons out of the pool now.
    std::vector<BalloonTapItem*> InUse() {
        std::vector<BalloonTapItem*> out;
        for (auto& b : Controller().Pool())
            if (b->Active()) out.push_back(b.Get());
        return out;
    }
    // The next balloon the controller sends, spawned now.
    BalloonTapItem& Send(int level, bool timer = false) {
        auto& pool = Controller().Pool();
        // The search must come before the spawn: afterwards the balloon sent is active and the
        // search would pass over it to the next free one.
        auto it = std::find_if(pool.begin(), pool.end(), [](auto& b) { return !b->Active(); });
        EXPECT_NE(it, pool.end());
        Controller().SpawnBalloon(level, timer);
        return **it;
    }
};

// A balloon of level n needs n + 1 taps and shows the skin of taps left minus one: level 2 starts
// at 3 taps on skin 2, then shows skins 1 and 0, and the third tap pops it.
TEST_F(TapBalloonTest, ItsColourCountsTheTapsDownAndTheLastTapPopsItForAPoint) {
    auto& game = Game();
    auto& balloon = Send(2);
    EXPECT_EQ(balloon.Tapnumber(), 3);
    EXPECT_EQ(balloon.SkinIndex(), 2);
    // Outlasts the half second in which the balloon grows.
    RunFor(0.6f);
    const int before = game.GetScore();
    for (int skin : {1, 0}) {
        TapOn(balloon);
        EXPECT_TRUE(Playing("Click_1"));
        EXPECT_EQ(balloon.SkinIndex(), skin);
        EXPECT_EQ(game.GetScore(), before) << "not yet popped";
        RunFor(0.6f);
    }
    TapOn(balloon);
    EXPECT_TRUE(Playing("pop0"));
    EXPECT_EQ(balloon.GetTransform().LocalScale().x, 0) << "popped";
    EXPECT_EQ(game.GetScore(), before + 1);
    // A popped balloon has no size but is still active for half a second, so Active() alone does
    // not tell whether it can be tapped.
    EXPECT_TRUE(balloon.Active());
    RunFor(0.55f);
    EXPECT_FALSE(balloon.Active()) << "back in the pool half a second later";
}

TEST_F(TapBalloonTest, AFloaterPopsAtTheTopUnscoredAndIsFreeHalfASecondLater) {
    auto& game = Game();
    auto& balloon = Send(0);
    EXPECT_EQ(balloon.SkinIndex(), 0) << "level 0: one tap, the first skin";
    // It grows for 0.5 s, then rises for 5 s.
    RunFor(5.6f);
    EXPECT_NEAR(balloon.GetTransform().Position().y, 4, 0.05f) << "the rise ends at height 4";
    EXPECT_EQ(balloon.GetTransform().LocalScale().x, 0);
    EXPECT_EQ(game.GetScore(), 0);
    EXPECT_TRUE(balloon.Active());
    // The pop comes at 0.5 + 5 = 5.5 s and the release at 6 s; the two looks at 5.6 s and 6.1 s
    // fall on either side of the release.
    RunFor(0.5f);
    EXPECT_FALSE(balloon.Active());
}

TEST_F(TapBalloonTest, WithEveryBalloonOutASpawnIsLostButATimerSpawnStillRaisesTheLevel) {
    auto& game = Game();
    // Twenty calls fill the pool even when the game has already sent some balloons itself; the
    // calls left over are simply lost.
    for (int i = 0; i < 20; ++i) Controller().SpawnBalloon(0, false);
    ASSERT_EQ(InUse().size(), 20u);
    std::vector<int> taps;
    // Keeps each balloon's tap count, so that one taken back and sent again with another count
    // would show up below.
    for (auto& b : Controller().Pool()) taps.push_back(b->Tapnumber());
    const int level = game.GetLevel();
    // One short of the current level's step, so that the single InitLevel() call is the one that
    // makes a timer spawn due and sets the counter back to 0.
    game.m_TimerCounter = game.m_TimerSpawnStep[static_cast<size_t>(level)] - 1;
    game.InitLevel();
    EXPECT_EQ(game.GetLevel(), level + 1) << "the lost timer spawn still raises the level";
    EXPECT_EQ(game.m_TimerCounter, 0);
    for (size_t i = 0; i < taps.size(); ++i) {
        EXPECT_EQ(Controller().Pool()[i]->Tapnumber(), taps[i]) << "no balloon was taken back";
        EXPECT_FALSE(Controller().Pool()[i]->DropTimer());
    }
}

TEST_F(TapBalloonTest, SkinsClampToTheListAndTheBalloonsNeedTheirLevelsTaps) {
    Game();
    auto& balloon = Send(4);
    EXPECT_EQ(balloon.Tapnumber(), 5);
    EXPECT_EQ(balloon.SkinIndex(), 4);
    // An index past the end is held to the last skin instead of reading outside the list.
    balloon.SetSkin(9);
    EXPECT_EQ(balloon.SkinIndex(), static_cast<int>(balloon.m_Skins.size()) - 1) << "past the list: the last";
    balloon.SetSkin(0);
    EXPECT_EQ(balloon.SkinIndex(), 0);
}

TEST_F(TapBalloonTest, ACloudDropsAnUntimedBalloonAtEachOfItsFirstTwoPointsAndComesBackToItsStart) {
    OpenBuilt("CloudOnly", [](test::SceneBuilder::Node& root) {
        auto& balloon = root.Child("Balloon").Active(false);
        balloon.With<engine::SpriteRenderer>();
        // The range goes up to 1, so the ceiling of about 0.4 checked further down cannot come
        // from these settings alone.
        balloon.With<BalloonTapItem>([](BalloonTapItem& b) { b.m_SpawnSettings.MinMaxScale = {0.3f, 1}; });
        // From x -10 through -4 and 4 to 10 the legs are 6, 8 and 6 units long, 20 in all. At one
        // unit per second the cloud is at the points after 6, 14 and 20 s.
        auto& cloud = root.Child("Cloud").Position({-10, 3, 0});
        cloud.With<Cloud>();
        // The drop point has no sideways offset, so a balloon's x is that of the cloud when it was
        // dropped.
        cloud.Child("Drop").Position({0, -0.5f, 0});
        root.Child("P0").Position({-4, 3, 0});
        root.Child("P1").Position({4, 3, 0});
        root.Child("P2").Position({10, 3, 0});
        root.Child("Pool").With<BalloonController>([](BalloonController& c) { c.m_PoolNumber = 4; });
    }, [](engine::Scene& s) {
        // The references between objects are tied here, on the finished scene, where each node can
        // be found by its path.
        auto find = [&](const char* p) { return test::SceneBuilder::Find(s, p); };
        auto cloud = find("/Root/Cloud")->GetComponent<Cloud>();
        cloud->m_BalloonSpawnPoint = engine::Ref<engine::Transform>(&find("/Root/Cloud/Drop")->GetTransform());
        for (const char* p : {"/Root/P0", "/Root/P1", "/Root/P2"})
            cloud->m_TargetPoints.push_back(engine::Ref<engine::Transform>(&find(p)->GetTransform()));
        find("/Root/Pool")->GetComponent<BalloonController>()->m_BalloonTemplate =
            find("/Root/Balloon")->GetComponent<BalloonTapItem>();
    });
    auto* controller = Component<BalloonController>("/Root/Pool");
    auto* cloud = Component<Cloud>("/Root/Cloud");
    // The pool has to be made before the flight, as Fly() is given the pool from which the cloud
    // takes its balloons.
    controller->CreatePool();
    controller->m_Clouds = {engine::Ref<Cloud>(cloud)};
    cloud->Fly(controller->Pool());
    EXPECT_TRUE(cloud->Active());
    // The one balloon out, dropped where the cloud is; it pops at the top 5.5 s later.
    auto dropped = [&](float x) {
        BalloonTapItem* out = nullptr;
        int n = 0;
        for (auto& b : controller->Pool())
            if (b->Active()) ++n, out = b.Get();
        // Holds at both drops because the first balloon, out at 6 s, pops at 11.5 s and is free at
        // 12 s, before the second comes at 14 s.
        ASSERT_EQ(n, 1);
        EXPECT_NEAR(out->GetTransform().Position().x, x, 0.05f);
        // The tap count of a cloud balloon is not fixed, so only its range of 1 to 4 is checked.
        EXPECT_GE(out->Tapnumber(), 1);
        EXPECT_LE(out->Tapnumber(), 4);
        EXPECT_FALSE(out->DropTimer()) << "a cloud balloon carries no timer";
        RunFor(0.5f);
        EXPECT_LE(out->GetTransform().LocalScale().x, 0.4f + 1e-4f) << "smaller than the rectangle's balloons";
    };
    // 20 units of path in 20 s: the points after 6 s and 14 s.
    RunFor(5.8f);
    for (auto& b : controller->Pool()) EXPECT_FALSE(b->Active());
    RunFor(0.3f);
    dropped(-4);
    RunFor(7.5f);
    dropped(4);
    // At about 14.6 s the cloud is still flying, and this call must leave it alone: a restart here
    // would have it active and short of x 10 when looked at 6 s later.
    controller->EnableCloud();
    RunFor(6);
    EXPECT_FALSE(cloud->Active()) << "the flight ends after 20 s";
    EXPECT_NEAR(cloud->GetTransform().Position().x, 10, 0.01f);
    controller->EnableCloud();
    EXPECT_TRUE(cloud->Active()) << "an idle cloud flies at the next tick";
    EXPECT_NEAR(cloud->GetTransform().Position().x, -10, 0.01f) << "from where it was made";
}

}  // namespace
