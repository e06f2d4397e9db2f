// The skeletal stand-in's track queue on the fake clock.
#include "engine/skeletal/skeleton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "tests/support/engine_test.h"

namespace {

using namespace engine;
using namespace engine::skeletal;

class SkeletonTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        auto data = SkeletonData::FromJson(R"({"animations": [
            {"name": "idle", "duration": 1}, {"name": "tap", "duration": 0.5}, {"name": "out", "duration": 0.4}]})",
                                           "Finger");
        player = SceneObject::Create("Finger")->AddComponent<SkeletonPlayer>();
        player->SetData(Ref<SkeletonData>(data));
    }
    Ref<SkeletonPlayer> player;
};

TEST_F(SkeletonTest, QueueStartsAtCycleEndPlusDelay) {
    AnimationState& state = player->State();
    state.SetAnimation(0, "idle", true);
    // Queues the next entries partway through idle's loop, which shows that the start is taken
    // from the end of the cycle and not from the moment of the call.
    RunFor(0.3f, 0.05f);
    state.AddAnimation(0, "tap", false, 0);     // at the end of idle's cycle: 1.0
    state.AddAnimation(0, "out", false, 0.2f);  // tap's end + 0.2: 1.7
    struct Expect {
        float until;
        const char* name;
        float trackTime;
    };
    // The last column is the time since the entry started: at 1.8, out has run 1.8 - 1.7 = 0.1. At
    // 1.65, tap is past its 0.5 duration but stays current, its track time still rising, until out
    // begins.
    const std::vector<Expect> timeline = {{0.95f, "idle", 0.95f},
                                          {1.1f, "tap", 0.1f},
                                          {1.65f, "tap", 0.65f},
                                          {1.8f, "out", 0.1f},
                                          {2.5f, "out", 0.8f}};
    float now = 0.3f;
    for (const Expect& e : timeline) {
        // RunFor takes a duration, so the absolute times of the table are turned into differences
        // from the last stop.
        RunFor(e.until - now, 0.05f);
        now = e.until;
        TrackEntry current = state.GetCurrent(0);
        EXPECT_EQ(current.AnimationName(), e.name) << "at " << e.until;
        EXPECT_NEAR(current.TrackTime(), e.trackTime, 1e-3) << "at " << e.until;
    }
    // Complete because 0.8 seconds exceed out's duration of 0.4.
    EXPECT_TRUE(state.GetCurrent(0).IsComplete());
}

TEST_F(SkeletonTest, UnknownNameThrowsAndTimeScaleFreezes) {
    try {
        player->State().SetAnimation(0, "nope", false);
        FAIL() << "no exception";
    } catch (const ArgumentException& e) {
        EXPECT_EQ(e.Message(), "Animation not found: nope");
    }
    player->State().SetAnimation(0, "tap", false);
    player->SetTimeScale(0);
    RunFor(0.5f, 0.05f);
    // Half a second at scale 0 adds nothing, so the 0.6 seconds below must cover the whole 0.5 of
    // tap by themselves.
    EXPECT_EQ(player->State().GetCurrent(0).TrackTime(), 0);
    player->SetTimeScale(1);
    RunFor(0.6f, 0.05f);
    EXPECT_TRUE(player->State().GetCurrent(0).IsComplete());
    EXPECT_FLOAT_EQ(player->Data()->FindAnimation("tap")->duration, 0.5f);
}

}  // namespace
