// GrandPa's picture-golf dream on its shipped scene: the pool of ten frames
// and the skipped eleventh launch, the jump's end and each frame's drawing
// band, a hit showing the picture, the silent level-up and the taps after
// the end that only sound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/transform.h"
#include "framework/audio/audio_controller.h"
#include "game/dreams/family/picture_golf.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"
#include "game/frame/layer_controller.h"
#include "game/frame/mission_controller.h"
#include "game/widgets/progress_bar.h"
#include "tests/game/dreams/family/golf_fixture.h"

namespace {

using Dreams::GrandPa::DrawPicturesGolf;
using Dreams::GrandPa::PictureGolf;

class PictureGolfTest : public familytest::GolfDreamFixture {
protected:
    DrawPicturesGolf& Step() { return StepAs<DrawPicturesGolf>(); }
    // Counts by IsMove, which is also what decides whether a frame is free for the next launch.
    static int Flying(const DrawPicturesGolf& step) {
        int n = 0;
        for (const auto& f : step.Pool()) n += f->IsMove();
        return n;
    }
};

TEST_F(PictureGolfTest, TenFramesFlyAtMostAndEachIsFreeAgainWhenItsJumpEnds) {
    Enter(Zell::Scenes::GrandPaDrawGolf);
    auto& step = Step();
    ASSERT_EQ(step.Pool().size(), 10u);
    // The templates only serve to make the pool and must not be seen themselves.
    for (const auto& tpl : step.m_PicturesTemplates) EXPECT_FALSE(tpl->GetSceneObject().ActiveInHierarchy());
    while (Flying(step) < 10) step.SpawnPicture();
    // A launch puts its frame at a spawn point, so an unchanged x shows that the first frame was
    // not taken and launched again in mid-air.
    const auto before = step.Pool().front()->GetTransform().Position();
    step.SpawnPicture();
    EXPECT_EQ(Flying(step), 10);
    EXPECT_EQ(step.Pool().front()->GetTransform().Position().x, before.x) << "the eleventh launch is skipped";
    // Each frame has a band of 200 sorting orders to itself, from 200 for the first to 2000 for
    // the tenth, so the parts of overlapping frames don't mix.
    for (size_t i = 0; i < step.Pool().size(); ++i)
        EXPECT_EQ(LayerController::GetOrderInLayer(step.Pool()[i]->GetSceneObject()), 200 * static_cast<int>(i + 1));
    // A jump takes about 3 s, so by now frames have landed and must be both free and hidden.
    RunFor(3.1f);
    EXPECT_LT(Flying(step), 10);
    for (const auto& f : step.Pool())
        if (!f->IsMove()) EXPECT_FALSE(f->GetSceneObject().ActiveSelf()) << "a landed frame hides";
}

TEST_F(PictureGolfTest, WithOneSpawnPointEveryFrameJumpsUpToItsOwnX) {
    Enter(Zell::Scenes::GrandPaDrawGolf);
    auto& step = Step();
    // With a single spawn point the launch place is no longer a matter of chance, and the frame
    // comes down at the x it left from.
    step.m_SpawnPositions.resize(1);
    const auto from = step.m_SpawnPositions[0]->Position();
    // Starts from a clean sky, so that the one frame launched next can be told from the earlier
    // ones.
    for (const auto& f : step.Pool()) f->GetSceneObject().SetActive(false);
    RunFor(3.1f);  // the frames in the air land
    step.SpawnPicture();
    engine::Ref<PictureGolf> frame;
    for (const auto& f : step.Pool())
        if (f->IsMove()) frame = f;
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetTransform().Position().x, from.x);
    EXPECT_FALSE(frame->m_Picture->ActiveSelf()) << "it flies empty";
    // Halfway through the jump the frame must be well above its start; near the end, at 2.9 s, it
    // is back at its x and close to height 3.
    RunFor(1.5f);
    EXPECT_GT(frame->GetTransform().Position().y, from.y + 3) << "an arc, not a line";
    RunFor(1.4f);
    EXPECT_NEAR(frame->GetTransform().Position().x, from.x, 1e-3f);
    EXPECT_NEAR(frame->GetTransform().Position().y, 3, 0.2f);
}

TEST_F(PictureGolfTest, AHitPaintsTheFrameAndLevelsUpWithoutAVoice) {
    Enter(Zell::Scenes::GrandPaDrawGolf);
    auto& step = Step();
    RunFor(2);
    std::vector<engine::Ref<PictureGolf>> flying;
    for (const auto& f : step.Pool())
        if (f->IsMove()) flying.push_back(f);
    ASSERT_GE(flying.size(), 1u);
    // Hit hands the frame straight to the bus, which skips the frame's own guard against a second
    // tap. That is why three hits on one frame can give a score of 3.
    Hit(engine::Ref<ActionItemBase>(flying[0]));
    EXPECT_TRUE(flying[0]->m_Picture->ActiveSelf());
    EXPECT_TRUE(flying[0]->IsMove()) << "it keeps flying";
    EXPECT_TRUE(Zell::AudioController::IsSoundPlaying("kist", false));
    Hit(engine::Ref<ActionItemBase>(flying[0]));
    Hit(engine::Ref<ActionItemBase>(flying[0]));
    EXPECT_EQ(step.Score(), 3) << "the bus record counts each tap; the frame's once flag guards real taps";
    // The level-up does not show at once after the third hit, so the test waits before it reads
    // the combo level.
    RunFor(0.6f);
    EXPECT_EQ(step.ComboLevel(), 1);
    for (const char* voice : {"ts_dz-121", "ts_dz-122", "ts_dz-123"})
        EXPECT_FALSE(Zell::AudioController::IsSoundPlaying(voice, true)) << voice;
    // The level-up is silent but not invisible: the first combo animator is switched on, and the
    // bar's loss speed is now 0.102.
    EXPECT_TRUE(step.m_AchievementsController->m_ComboList[0]->GetBool("Enabled"));
    EXPECT_NEAR(step.LossSpeed(), 0.102f, 1e-5f);
}

TEST_F(PictureGolfTest, AfterThirtySecondsTapsOnlySound) {
    Enter(Zell::Scenes::GrandPaDrawGolf);
    auto& step = Step();
    // Beyond the 30 s of the round, and yet the game still runs, because the intro voice is not
    // taken from the playing time.
    RunFor(34);
    EXPECT_TRUE(step.InGame()) << "the timer starts after the intro voice";
    ASSERT_TRUE(RunUntil([] { return ResultShown(); }, 5));
    EXPECT_FALSE(step.InGame());
    // Outlasts a jump, so frames launched just before the end have landed and any frame still
    // flying would be a new launch.
    RunFor(3.1f);
    EXPECT_EQ(Flying(step), 0) << "no launches after the end";
    // The handler still answers after the end and plays its sound, but the score must stay at 0.
    Hit(engine::Ref<ActionItemBase>(step.Pool().front()));
    EXPECT_TRUE(Zell::AudioController::IsSoundPlaying("kist", false));
    EXPECT_EQ(step.Score(), 0);
}

}  // namespace
