// Mom's photo hunt on its shipped scene: goblets and score at the end, the
// timer that runs only while a photo is wanted, the book key of a find, the
// swinging camera and the sky's cloud pool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/store/key_value_store.h"
#include "engine/time/time.h"
#include "game/dreams/family/photo_hunt.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/mission_controller.h"
#include "game/widgets/end_panels.h"
#include "game/widgets/timer.h"
#include "game/widgets/wish_cloud.h"
#include "tests/game/dreams/family/family_fixture.h"

namespace {

class PhotoHuntTest : public familytest::FamilyDreamTest {
protected:
    // Returns only once a photo is wanted, since CurrentPhoto is empty for a while after the scene
    // opens. The hunt is the second step of the sequence, hence index 1.
    void Open() {
        Enter(Zell::Scenes::MotherPhoto);
        step = MissionController::Instance->m_Sequence.at(1).As<MotherMissionPhoto>();
        ASSERT_TRUE(step);
        ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(step->CurrentPhoto()); }, 3)) << "the first photo";
    }
    // Sends the tap's event straight to the aggregator, so a find does not depend on where the
    // swinging camera is looking at that moment.
    static void Tap(MotherPhoto& photo) {
        EventsContainer::OnTapMatherPhoto record;
        record.Value = engine::Ref<MotherPhoto>(&photo);
        EventAggregator::Invoke(record);
    }
    // The wanted photo found, then the wait until the next is wanted.
    void FindCurrent() {
        auto photo = step->CurrentPhoto();
        ASSERT_TRUE(photo);
        Tap(*photo);
        // Long enough for the next photo to be chosen and, a second after that, for the cloud to
        // return and the timer to run again.
        RunFor(3.6f);
    }

    engine::Ref<MotherMissionPhoto> step;
};

// The goblet follows the share found: 4 of 6 is 0.667, just over 0.66, for goblet 2, and 2 of 6 is
// 0.333, just over 0.33, for goblet 1. The score is the count until all are found, then count
// times seconds: 6 x 12.5 = 75. Fractions are cut off, so 6 x 0.1 gives 0.
TEST(PhotoHuntScoreTest, GobletsByTheShareFoundAndTheScore) {
    struct Case {
        int found;
        float seconds;
        int goblet, score;
    };
    for (const Case& c : std::vector<Case>{{6, 12.5f, 3, 75}, {4, 0, 2, 4}, {2, 3, 1, 2}, {1, 9, 0, 1}, {0, 0, 0, 0},
                                           {6, 0.1f, 3, 0}}) {
        EXPECT_EQ(MotherMissionPhoto::GobletIndex(c.found, 6, 0.33f, 0.66f), c.goblet) << c.found;
        EXPECT_EQ(MotherMissionPhoto::Score(c.found, 6, c.seconds), c.score) << c.found;
    }
}

TEST_F(PhotoHuntTest, AFindInTheIntroStartsAndPausesTheTimerAndUnlocksSceneLandscapeAndPhoto) {
    Open();
    EXPECT_FALSE(step->TimerStarted());
    auto wanted = step->CurrentPhoto();
    // The key is built before the tap, because the wanted photo changes after a find.
    const std::string key = "ContentBookMotherPhoto" + step->LocationKey() + wanted->Key();
    // Another spot than the wanted one changes nothing.
    for (auto& other : step->Photos())
        if (other != wanted) {
            // One other spot is enough; the tap must neither count as a find nor start the timer.
            Tap(*other);
            break;
        }
    EXPECT_FALSE(step->TimerStarted());
    EXPECT_EQ(step->CountPoints(), 0);
    Tap(*wanted);
    // The find both starts the timer and pauses it at once, so started and counting are two
    // separate states.
    EXPECT_TRUE(step->TimerStarted());
    EXPECT_FALSE(Timer::instance->IsCounting()) << "paused until the next photo";
    EXPECT_EQ(step->CountPoints(), 1);
    StepFrames(1);
    EXPECT_EQ(SavedInt(key), 1);
    // The same spot again counts no more.
    Tap(*wanted);
    EXPECT_EQ(step->CountPoints(), 1);
    // The two waits split the gap between finds: after 2.6 s a photo is wanted but the timer still
    // stands, and after 1.1 s more the cloud is up and it counts.
    RunFor(2.6f);
    ASSERT_TRUE(step->CurrentPhoto());
    EXPECT_FALSE(Timer::instance->IsCounting()) << "the cloud comes back a second later";
    RunFor(1.1f);
    EXPECT_TRUE(WishCloud::instance->IsActive());
    EXPECT_TRUE(Timer::instance->IsCounting());
    const float left = Timer::instance->Seconds();
    // Five seconds of play must cost five seconds on the timer; a second countdown or a restart
    // would push the value outside the 0.2 s tolerance.
    RunFor(5);  // the intro's end starts no second countdown
    EXPECT_NEAR(Timer::instance->Seconds(), left - 5, 0.2f);
}

TEST_F(PhotoHuntTest, TimeRunningOutWithFourOfSixGivesTheSecondGoblet) {
    // An earlier best of 2 is stored, so the 4 read at the end shows that a better score replaces
    // it.
    engine::Store().SetInt("MotherPhoto", 2);
    Open();
    for (int i = 0; i < 4; ++i) FindCurrent();
    // Two photos are left unfound, so only the timer can end the game here.
    ASSERT_TRUE(RunUntil([&] { return step->Ended(); }, 31));
    EXPECT_EQ(step->GobletShown(), 2);
    EXPECT_EQ(step->CountPoints(), 4);
    EXPECT_EQ(SavedInt("MotherPhoto"), 4);
    EXPECT_TRUE(ResultShown());
    // The goblet's number is also its index in the sprite list.
    EXPECT_EQ(step->m_Goblets.at(0)->Sprite().Get(), step->m_GobletsSprite.at(2).Get());
}

TEST_F(PhotoHuntTest, EveryPhotoFoundScoresTheSecondsLeftTimesThePhotos) {
    Open();
    for (int i = 0; i < 6; ++i) FindCurrent();
    ASSERT_TRUE(step->Ended());
    EXPECT_EQ(step->GobletShown(), 3);
    // The timer must keep its remaining seconds after the end, because the score is worked out
    // again from them here.
    EXPECT_EQ(step->CountPoints(), MotherMissionPhoto::Score(6, 6, Timer::instance->Seconds()));
    // Six finds take over 21 s with their pauses, yet more than 20 s must be left on the timer:
    // the time between photos is not charged.
    EXPECT_GT(step->CountPoints(), 6 * 20);
}

TEST_F(PhotoHuntTest, TheCameraSwingsFiveUnitsEachWayInFiveSeconds) {
    Open();
    auto camera = engine::Camera::Main();
    const float start = engine::Time::Elapsed();
    ASSERT_TRUE(RunUntil([&] { return camera->GetTransform().Position().x > 4.99f; }, 6));
    // Open has already used up about 2.5 s of the first 5 s swing while it waited for a photo, so
    // only the rest is measured here.
    EXPECT_NEAR(engine::Time::Elapsed() - start, 5 - 2.5f, 0.3f) << "the first swing began with the game";
    ASSERT_TRUE(RunUntil([&] { return camera->GetTransform().Position().x < -4.99f; }, 6));
}

TEST_F(PhotoHuntTest, CloudsLeaveThePoolOneEveryFiveSecondsAndComeBackAtTheFarSide) {
    Open();
    auto& spawner = *engine::FindObjectOfType<CloudSpawner>();
    // One cloud left at once, the next 5 s later.
    EXPECT_EQ(spawner.Idle(), 19);
    const float since = engine::Time::SinceSceneLoad();
    ASSERT_TRUE(RunUntil([&] { return spawner.Idle() == 18; }, 5));
    EXPECT_NEAR(engine::Time::SinceSceneLoad(), 5, 0.1f) << "after " << since;
    std::vector<engine::Ref<MovableCloud>> out;
    // Idle clouds stay children of the spawner too, so the active flag picks out the two that are
    // in the sky.
    for (int i = 0; i < spawner.GetTransform().ChildCount(); ++i) {
        auto& child = spawner.GetTransform().GetChild(i).GetSceneObject();
        if (auto c = child.GetComponent<MovableCloud>(); c && child.ActiveSelf()) out.push_back(c);
    }
    ASSERT_EQ(out.size(), 2u);
    auto& cloud = *out.front();
    const float x = cloud.GetTransform().LocalPosition().x;
    StepFrames(10);
    // Clouds drift to the left by m_Speed times the fixed step each frame, so ten frames give ten
    // such steps.
    EXPECT_NEAR(cloud.GetTransform().LocalPosition().x, x - 10 * cloud.m_Speed * engine::Time::FixedDelta(), 1e-3f)
        << "a fixed step a frame";
    // Putting the cloud at local x 0 saves waiting for the whole drift: it has to hide and go back
    // to the pool, which raises Idle from 18 to 19.
    cloud.GetTransform().SetLocalPosition({0, 4, 0});
    RunFor(0.2f);
    EXPECT_FALSE(cloud.GetSceneObject().ActiveSelf());
    EXPECT_EQ(spawner.Idle(), 19);
}

}  // namespace
