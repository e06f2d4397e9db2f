// Dad's binoculars on the shipped scene: the landscape shown in turn, the
// radar's points, what counts as found, and a game that ends once whatever
// glide is still under way.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/store/key_value_store.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/audio_group.h"
#include "game/dreams/family/binoculars.h"
#include "game/frame/camera_observe.h"
#include "game/frame/mission_controller.h"
#include "game/widgets/end_panels.h"
#include "game/widgets/timer.h"
#include "tests/game/dreams/family/family_fixture.h"

namespace {

using Dreams::Dad::BinocularsMission;
using Dreams::Dad::Target;

// Checks the binoculars dream by placing the camera straight on chosen points instead of swiping,
// then reading the mission step, the timer and the store. The scene has to be loaded before the
// fixture attaches, because the step and the result panel are looked up through their instances.
// Moving the view onto a target marks it visited and begins a glide of about a second, and most
// tests turn on what happens during that glide. The score formula is tested alone, without a
// scene.
class BinocularsTest : public familytest::FamilyDreamTest {
protected:
    void Open() {
        Enter(Zell::Scenes::DadBinoculars);
        Attach();
    }
    // Needs the dream's scene to be loaded already. A failed ASSERT in here leaves just this
    // helper, so the calling test would carry on.
    void Attach() {
        step = MissionController::Instance->m_Sequence.at(0).As<BinocularsMission>();
        ASSERT_TRUE(step);
        ASSERT_EQ(step->Targets().size(), 4u);
        // Counting the showings, rather than noting that one happened, lets a test tell a game
        // that ended twice from one that ended once.
        ResultPanel::Instance->OnResultShow.AddListener([this] { ++panels; });
    }
    // The frame stepped here gives the mission a chance to see the new camera position before the
    // caller checks anything.
    void LookAt(engine::Vector3 p) {
        step->m_Camera->GetTransform().SetPosition({p.x, p.y, -10});
        StepFrames(1);
    }
    engine::Vector3 At(const engine::Ref<Target>& t) const { return t->GetTransform().Position(); }
    bool VoicePlaying() { return Zell::AudioController::GetGroup(Zell::StreamGroup::VOICE).IsSoundPlayingAny(); }

    engine::Ref<BinocularsMission> step;
    int panels = 0;
};

// With 4 of 4 found and 15 s left the score is 50 + 15/30 * 50 = 75. Fractions are cut, not
// rounded: 3 of 4 gives 37.5 and so 37. A total of zero adds nothing for finds and must not
// divide, so 6 s alone give 10.
TEST(BinocularsScoreTest, ShareFoundAndTimeLeftMakeHalfTheScoreEach) {
    struct Case {
        int found, total;
        float seconds;
        int score;
    };
    for (const Case& c : std::vector<Case>{{4, 4, 15, 75}, {3, 4, 0, 37}, {4, 4, 30, 100}, {4, 4, 0.1f, 50},
                                           {1, 3, 0, 16}, {0, 0, 6, 10}})
        EXPECT_EQ(BinocularsMission::Score(c.found, c.total, c.seconds), c.score)
            << c.found << "/" << c.total << " with " << c.seconds << " s";
}

TEST_F(BinocularsTest, EachVisitShowsTheNextLandscapeAndWrapsAfterTheLast) {
    struct Case {
        int stored;  // -1: no key
        int shown;
    };
    Enter(Zell::Scenes::MainMenu);
    // A stored 3 is what the last landscape leaves behind, and it leads back to 0. 17 also gives
    // 0, although 17 % 3 is 2, so a number out of range falls back to the first landscape instead
    // of being wrapped by remainder.
    for (const Case& c : std::vector<Case>{{-1, 0}, {1, 1}, {2, 2}, {3, 0}, {17, 0}}) {
        SCOPED_TRACE(c.stored);
        if (c.stored < 0)
            engine::Store().DeleteKey("DadBinoculars");
        else
            engine::Store().SetInt("DadBinoculars", c.stored);
        Zell::SceneLoader::SwitchToScene(Zell::Scenes::DadBinoculars);
        ASSERT_TRUE(ReachScene("DadBinoculars", 5));
        RunFor(0.3f);
        Attach();
        EXPECT_EQ(step->Index(), c.shown);
        EXPECT_TRUE(Find("/Landscapes/Landscape" + std::to_string(c.shown)).ActiveSelf());
        EXPECT_EQ(SavedInt("DadBinoculars"), c.shown + 1) << "saved at once";
        // Leaving for the menu makes the next case enter the dream anew, with its own stored
        // number.
        Zell::SceneLoader::SwitchToScene(Zell::Scenes::MainMenu);
        ASSERT_TRUE(ReachScene("MainMenu", 5));
    }
}

TEST_F(BinocularsTest, RadarPointsLieByDirectionAndClampedDistanceAndOnlyCloserThanTheRangeIsFound) {
    Open();
    // Round values set here make the expected points easy to work out, whatever the scene holds.
    step->m_DistanceMultiplier = 2;
    step->m_MaxAnchorDist = 50;
    step->m_DetectionDist = 2;
    auto target = step->Targets().at(0);
    const auto t = At(target);
    struct Case {
        engine::Vector2 offset;  // of the view from the target
        float radius;
        float angle;
    };
    // The point lies in the direction from the view to the target, so a view 10 to the left gives
    // angle 0 and radius 10 * 2 = 20. A view 30 below would give 60, which is clamped to 50. At
    // exactly 2 units the target is still not found, as the distance must be below the range.
    for (const Case& c : std::vector<Case>{{{-10, 0}, 20, 0}, {{0, 10}, 20, 270}, {{0, -30}, 50, 90}, {{2, 0}, 4, 180}}) {
        LookAt({t.x + c.offset.x, t.y + c.offset.y, 0});
        ASSERT_FALSE(target->Visited);
        const auto p = target->Point()->AnchoredPosition();
        EXPECT_NEAR(std::hypot(p.x, p.y), c.radius, 1e-3f) << c.offset.x << "," << c.offset.y;
        const float angle = std::atan2(p.y, p.x) * 180 / 3.14159265f;
        // atan2 gives -90 for a point straight down; adding 360 and taking the remainder turns
        // that into the 270 of the table.
        EXPECT_NEAR(std::fmod(angle + 360, 360), c.angle, 1e-2f) << c.offset.x << "," << c.offset.y;
    }
    // Every target has a point of its own.
    EXPECT_NE(step->Targets().at(1)->Point().Get(), target->Point().Get());
    EXPECT_NE(step->Targets().at(1)->Point().Get(), nullptr);
    LookAt({t.x + 1.99f, t.y, 0});
    EXPECT_TRUE(target->Visited);
    EXPECT_FALSE(target->Point()->GetSceneObject().ActiveSelf());
    StepFrames(1);
    EXPECT_EQ(SavedInt("ContentBookDadBinoculars" + target->Key()), 1) << "the unlock is saved at once";
}

TEST_F(BinocularsTest, AFindDuringTheIntroCutsItAndStartsTheRound) {
    Open();
    EXPECT_FALSE(Timer::instance->IsCounting());
    LookAt(At(step->Targets().at(0)));
    RunFor(1.1f);  // the glide
    EXPECT_TRUE(Timer::instance->IsCounting());
    // Nearly the full 30 s remain after 1.1 s, so the clock started around the glide's end and not
    // at the moment of the find.
    EXPECT_NEAR(Timer::instance->Seconds(), 30, 0.2f);
    EXPECT_TRUE(step->m_Camera->Enabled()) << "swiping again after the glide";
}

TEST_F(BinocularsTest, TimeRunningOutInAGlideEndsTheGameOnce) {
    Open();
    // Waiting for the round's own clock matters: a find during the intro starts the round after
    // its glide, which would upset the short timer set below.
    RunUntil([] { return Timer::instance->IsCounting(); }, 8);
    LookAt(At(step->Targets().at(0)));
    // The round ends before the glide does.
    Timer::instance->StartTimer(0.2f, 0);
    RunFor(1.5f);
    EXPECT_TRUE(step->Completed());
    EXPECT_EQ(panels, 1);
    EXPECT_FALSE(step->m_Camera->Enabled()) << "the glide's end does not swipe on";
    // A quarter of 50 is 12.5, cut to 12.
    EXPECT_EQ(SavedInt("DadBinocularsScore"), 12);  // 1 of 4, no time left
}

TEST_F(BinocularsTest, TheLastTwoFoundInOneFrameEndTheGameOnceWithTheTimeLeft) {
    Open();
    RunUntil([] { return Timer::instance->IsCounting(); }, 8);
    auto& targets = step->Targets();
    for (int i = 0; i < 2; ++i) {
        LookAt(At(targets[i]));
        RunFor(1.1f);
    }
    // Both remaining targets are moved to one point, so a single camera move brings the two within
    // range in the same frame.
    const auto middle = (At(targets[2]) + At(targets[3])) * 0.5f;
    targets[2]->GetTransform().SetPosition(middle);
    targets[3]->GetTransform().SetPosition(middle);
    const float left = Timer::instance->Seconds();
    LookAt(middle);
    EXPECT_TRUE(targets[2]->Visited && targets[3]->Visited);
    RunFor(1.5f);
    EXPECT_EQ(panels, 1);
    EXPECT_FALSE(Timer::instance->IsCounting());
    const int score = BinocularsMission::Score(4, 4, Timer::instance->Seconds());
    // The clock may run on during the last glide, so the score has a lower bound: 1.2 s cost at
    // most 2 points before cutting.
    EXPECT_GE(score, BinocularsMission::Score(4, 4, left - 1.2f));
    EXPECT_EQ(SavedInt("DadBinocularsScore"), score);
}

}  // namespace
