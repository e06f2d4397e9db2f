// GrandMa's lantern dream on its shipped scene: choices that only click, the
// voices of each round, the bar over three rounds and the crowd put back.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "framework/audio/audio_controller.h"
#include "game/dreams/family/chinese_lantern.h"
#include "game/frame/mission_controller.h"
#include "game/widgets/progress_bar.h"
#include "game/widgets/room_props.h"
#include "tests/game/dreams/family/family_fixture.h"

namespace {

// Drives the lantern dream by calling the step's own methods with the scene's buttons, so no taps
// or panel positions are involved. A round goes lantern, candle, landing of the candle, then
// confirm, and the step ignores a call that comes out of that order. One test tries the wrong
// orders; the other plays three full rounds, following the voices, the progress bar and the
// surrounding lanterns that must return to their places between rounds.
class ChineseLanternTest : public familytest::FamilyDreamTest {
protected:
    // Throws where the other fixtures use ASSERT, because ASSERT cannot be used in a function that
    // returns a value. The test then fails here instead of following a null reference.
    GrandMatherMissionChineseLantern& Step() {
        auto step = MissionController::Instance->m_Sequence.at(0).As<GrandMatherMissionChineseLantern>();
        if (!step) throw std::runtime_error("no lantern step");
        return *step;
    }
    // Buttons are numbered from 0, so round 1 uses button 0.
    engine::Ref<GrandMotherLanternUI> LanternButton(int i) {
        return Find("/Canvas/LanternPanel/Content/Lantern" + std::to_string(i)).GetComponent<GrandMotherLanternUI>();
    }
    engine::Ref<GrandMotherCandleUI> CandleButton(int i) {
        return Find("/Canvas/CandlePanel/Content/Candle" + std::to_string(i)).GetComponent<GrandMotherCandleUI>();
    }
    static bool Playing(const char* clip) { return Zell::AudioController::IsSoundPlaying(clip); }
};

// Each call made too early is followed by a check that the state stayed as it was, and then by the
// step that makes the next call valid. The same confirm that failed three times succeeds at the
// end, once the candle has landed.
TEST_F(ChineseLanternTest, ACandleBeforeALanternOrDuringAFlightAndAnEarlyConfirmOnlyClick) {
    Enter(Zell::Scenes::GrandmotherChineseLantern);
    auto& step = Step();
    auto& candle = *step.m_Lantern->Candle();
    step.SelectCandle(CandleButton(0));
    EXPECT_FALSE(step.CandleFlying()) << "no lantern yet";
    step.TryConfirmAll();
    EXPECT_FALSE(step.Flying());
    step.SelectLantern(LanternButton(1));
    EXPECT_TRUE(step.IsSelectedLantern());
    EXPECT_EQ(step.m_Lantern->m_Lantern->Sprite(), LanternButton(1)->SpriteLantern());
    step.TryConfirmAll();
    EXPECT_FALSE(step.Flying()) << "no candle yet";
    step.SelectCandle(CandleButton(0));
    EXPECT_TRUE(step.CandleFlying());
    RunFor(0.5f);
    // The candle grows while it flies. Its size half a second in is kept so that a flight started
    // over by the second choice would show up as a smaller candle.
    const float grown = candle.LocalScale().x;
    EXPECT_GT(grown, 0.1f);
    step.SelectCandle(CandleButton(1));
    EXPECT_GE(candle.LocalScale().x, grown) << "the flight goes on";
    step.TryConfirmAll();
    EXPECT_FALSE(step.Flying()) << "the candle has not landed";
    ASSERT_TRUE(RunUntil([&] { return step.IsSelectedCandle(); }, 2));
    EXPECT_NEAR(candle.Position().x, step.m_Lantern->GetTransform().Position().x, 1e-3f);
    // The second choice must leave no trace at all: neither the flight nor the colour may change.
    EXPECT_EQ(step.m_Lantern->m_Candle->Color(), CandleButton(0)->Color()) << "the first candle's colour";
    // Choosing a lantern and a candle does not move the bar; that has to wait for the confirmed
    // flight.
    EXPECT_EQ(ProgressBar::instance->Progress(), 0);
    step.TryConfirmAll();
    EXPECT_TRUE(step.Flying());
}

TEST_F(ChineseLanternTest, ThreeRoundsSpeakTheirLinesFillTheBarAndPutTheCrowdBack) {
    Enter(Zell::Scenes::GrandmotherChineseLantern);
    auto& step = Step();
    // One row for each round, with the line spoken first and the one spoken later. Each clip comes
    // first in one round and second in another, so checking that the other clip is silent catches
    // a swapped pair.
    const std::vector<std::vector<const char*>> voices = {
        {"ts_dz-179", "ts_dz-181"}, {"ts_dz-180", "ts_dz-179"}, {"ts_dz-181", "ts_dz-180"}};
    // Positions are taken before the first flight, the front list and then the one behind. The
    // comparison further down walks the lists in the same order with one running index.
    std::vector<engine::Vector3> crowd;
    for (auto& l : step.m_OtherLanterns) crowd.push_back(l->GetTransform().Position());
    for (auto& l : step.m_OtherLanternsBehind) crowd.push_back(l->GetTransform().Position());
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        RunFor(2);
        step.SelectLantern(LanternButton(round - 1));
        step.SelectCandle(CandleButton(round - 1));
        ASSERT_TRUE(RunUntil([&] { return step.IsSelectedCandle(); }, 3));
        step.TryConfirmAll();
        // The first line is checked 3.1 s after the confirm and the second 5 s later, at 8.1 s. By
        // then the bar already shows the round as done: 1/3, 2/3, then 1.
        RunFor(3.1f);
        EXPECT_TRUE(Playing(voices[round - 1][0]));
        EXPECT_FALSE(Playing(voices[round - 1][1]));
        RunFor(2 + 3);
        EXPECT_TRUE(Playing(voices[round - 1][1]));
        EXPECT_FALSE(Playing(voices[round - 1][0]));
        EXPECT_NEAR(ProgressBar::instance->Progress(), round / 3.0f, 1e-4f);
        if (round < 3) {
            // The round number going up is the sign that the step has reset itself, so choices,
            // lantern and crowd are checked after it.
            ASSERT_TRUE(RunUntil([&] { return step.m_CurrentNumberPlaingMission == round + 1; }, 25));
            EXPECT_FALSE(step.IsSelectedLantern() || step.IsSelectedCandle());
            EXPECT_FALSE(step.m_Lantern->m_Lantern->Sprite()) << "the lantern is undressed";
            size_t i = 0;
            for (const auto* list : {&step.m_OtherLanterns, &step.m_OtherLanternsBehind})
                for (auto& l : *list) {
                    const auto p = l->GetTransform().Position();
                    EXPECT_NEAR(p.x, crowd[i].x, 1e-3f);
                    EXPECT_NEAR(p.y, crowd[i].y, 1e-3f);
                    ++i;
                }
            EXPECT_FALSE(CongratulationsShown());
        }
    }
    ASSERT_TRUE(RunUntil([] { return CongratulationsShown(); }, 25));
    EXPECT_FLOAT_EQ(ProgressBar::instance->Progress(), 1);
    // The number stays at 3 after the last round, so it cannot be used to wait for the end; the
    // panel is.
    EXPECT_EQ(step.m_CurrentNumberPlaingMission, 3);
}

}  // namespace
