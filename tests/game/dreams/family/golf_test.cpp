// Dad's golf dream on its shipped scene: the launch circle, the turn after a
// hit, the combo levels with their drain speeds, voices and badges, the
// bonus paid when a combo ends, and the end of the round with the best score.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/store/key_value_store.h"
#include "framework/audio/audio_controller.h"
#include "game/dreams/family/golf.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"
#include "game/frame/mission_controller.h"
#include "game/widgets/progress_bar.h"
#include "tests/game/dreams/family/golf_fixture.h"

namespace {

using Dreams::Dad::Ball;
using Dreams::Dad::Golf;

// The rules are tested by publishing events: Hit stands for a tap on a ball, BarFull and BarEmpty
// for the progress bar's two ends. Where the real bar would interfere, WithoutBar removes it, so
// that the level changes only when a test says so. Reopen gives a case a new round, after which
// the bar must be removed and the score listener added again.
class GolfTest : public familytest::GolfDreamFixture {
protected:
    Golf& Step() { return StepAs<Golf>(); }
    // The ball arrives where it stands.
    static void Rest(Ball& ball) {
        // With no speed and its own position as the target, one update finds the ball arrived, and
        // it is free for the next launch.
        const auto p = ball.GetTransform().Position();
        ball.SetParams(0, p.x, p.y);
        ball.Update();
    }
    static void BarFull() { EventAggregator::Invoke<EventsContainer::OnProgressBarComplete>(); }
    static void BarEmpty() { EventAggregator::Invoke<EventsContainer::OnProgressBarLoss>(); }
    // The combo rules alone: the step finds no bar to fill or drain.
    static void WithoutBar() {
        // The object is hidden while the handle still points to it; after the reset there would be
        // nothing to reach it by.
        if (ProgressBar::instance) ProgressBar::instance->GetSceneObject().SetActive(false);
        ProgressBar::instance.Reset();
    }
    // Into the golf scene again, through the menu.
    void Reopen() {
        // Going by the menu makes the wait for DadGolf end in a newly loaded scene and not in the
        // round just played.
        if (Active() == "DadGolf") {
            Zell::SceneLoader::SwitchToScene(Zell::Scenes::MainMenu);
            ASSERT_TRUE(ReachScene("MainMenu", 5));
        }
        Zell::SceneLoader::SwitchToScene(Zell::Scenes::DadGolf);
        ASSERT_TRUE(ReachScene("DadGolf", 5));
        RunFor(0.5f);
        // Drops the scores of the round before, so RecordScores belongs after this call.
        scores.clear();
    }
    // -1 means that no score update was heard, which differs from an update to 0.
    int Scored() const { return scores.empty() ? -1 : scores.back(); }
    void RecordScores() {
        Step().m_OnScoreUpdate.AddListener([this](int s) { scores.push_back(s); });
    }
    std::vector<int> scores;
};

TEST_F(GolfTest, BallsStartOnTheCircleNeverLowBelowTheHorizonAndCrossThroughTheCentre) {
    Enter(Zell::Scenes::DadGolf);
    auto& step = Step();
    // The lowest launch point lies 22.5 degrees below the horizontal. A radius of 10 would give 10
    // * 0.383, so about -3.83, with a little slack for rounding.
    const float lowest = -step.m_SpawnRadius * std::sin(22.5f * 3.14159265f / 180) - 1e-3f;
    for (int i = 0; i < 300; ++i) {
        // With every ball at rest the launch takes the front one, which the checks below read.
        for (auto& b : step.m_Balls) Rest(*b);
        step.SpawnBall();
        const auto& ball = *step.m_Balls.front();
        const auto p = ball.GetTransform().Position();
        ASSERT_NEAR(std::hypot(p.x, p.y), step.m_SpawnRadius, 1e-3f);
        ASSERT_GE(p.y, lowest) << "launch " << i;
        // The target is the start mirrored through the centre: a ball from (6, -3) heads for (-6,
        // 3).
        EXPECT_FLOAT_EQ(ball.TargetMov().x, -p.x);
        EXPECT_FLOAT_EQ(ball.TargetMov().y, -p.y);
        EXPECT_TRUE(ball.IsMove());
        EXPECT_FALSE(ball.clicked) << "a new flight may be tapped again";
    }
    // A speed and a target elsewhere keep every ball in flight, so the launch finds none free.
    for (auto& b : step.m_Balls) b->SetParams(1, 5, 5);
    const auto before = step.m_Balls.back()->GetTransform().Position();
    step.SpawnBall();
    EXPECT_EQ(step.m_Balls.back()->GetTransform().Position().x, before.x) << "every ball flies: nothing launched";
}

TEST_F(GolfTest, AHitSendsTheBallAQuarterTurnAwayAtDoubleSpeed) {
    Enter(Zell::Scenes::DadGolf);
    auto& step = Step();
    int left = 0, right = 0;
    for (int i = 0; i < 40; ++i) {
        auto& ball = *step.m_Balls.front();
        // The ball stands 10 from the centre and heads for (6, 8). A quarter turn makes that (8,
        // -6) or (-8, 6): still 10 long, and 8 * 6 - 6 * 8 = 0. Speed and target are set again in
        // each round of the loop, so the doubling from 2 to 4 does not build up.
        ball.GetTransform().SetPosition({-6, -8, 0});
        ball.SetParams(2, 6, 8);
        Hit(engine::Ref<ActionItemBase>(&ball));
        const auto t = ball.TargetMov();
        EXPECT_FLOAT_EQ(ball.Speed(), 4);
        EXPECT_NEAR(std::hypot(t.x, t.y), 10, 1e-3f) << "back on the circle";
        EXPECT_NEAR(t.x * 6 + t.y * 8, 0, 1e-3f) << "a quarter turn from the old target";
        (t.x > 0 ? right : left)++;
        EXPECT_TRUE(ball.IsMove());
    }
    // Both sides must turn up within the 40 hits.
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
}

TEST_F(GolfTest, ThreeQuickHitsRaiseTheLevelWithItsVoiceBadgeAndFasterDrain) {
    Enter(Zell::Scenes::DadGolf);
    auto& step = Step();
    RecordScores();
    for (int i = 0; i < 3; ++i) Hit(engine::Ref<ActionItemBase>(step.m_Balls[i]));
    EXPECT_EQ(Scored(), 3);
    RunFor(0.6f);
    EXPECT_EQ(step.ComboLevel(), 1);
    EXPECT_EQ(step.HitsInCombo(), 0) << "hits before the level rose count singly";
    EXPECT_NEAR(step.LossSpeed(), 0.102f, 1e-5f);
    EXPECT_TRUE(Zell::AudioController::IsSoundPlaying("ts_dz-121", true));
    RunFor(0.5f);
    EXPECT_NEAR(ProgressBar::instance->Progress(), 0.5f, 0.06f) << "the bar halves, then drains";
    auto& badges = step.m_AchievementsController->m_ComboList;
    // Badges count from level 1, so the first one is at index 0; colours count from level 0, so
    // level 1 has index 1.
    EXPECT_TRUE(badges[0]->GetBool("Enabled"));
    for (size_t i = 1; i < badges.size(); ++i) EXPECT_FALSE(badges[i]->GetBool("Enabled")) << i;
    EXPECT_EQ(step.m_ProgressBarSettings.ProgressBar->Color(), step.m_ProgressBarSettings.Colors[1]);
}

TEST_F(GolfTest, AnEmptyBarPaysEveryComboHitLevelPlusOne) {
    struct Case {
        int levels;
        int hits;
        int score;  // single points and the bonus
    };
    // The bonus is hits times level plus one: five hits at level 2 pay 5 * 3 = 15 on top of 5
    // single points, and one hit at level 1 pays 2 on top of 1. At level 0 there is no bonus, and
    // a level without hits pays nothing.
    const std::vector<Case> cases = {{2, 5, 5 + 15}, {1, 1, 1 + 2}, {0, 4, 4}, {3, 0, 0}};
    Enter(Zell::Scenes::MainMenu);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levels);
        Reopen();
        WithoutBar();
        auto& step = Step();
        RecordScores();
        // The levels are raised before the hits, because hits made before a level rises do not
        // count towards the combo.
        for (int i = 0; i < c.levels; ++i) BarFull();
        // The index wraps round, so a case may have more hits than the scene has balls.
        for (int i = 0; i < c.hits; ++i) Hit(engine::Ref<ActionItemBase>(step.m_Balls[i % step.m_Balls.size()]));
        BarEmpty();
        BarEmpty();  // it repeats every frame the bar stands empty
        EXPECT_EQ(step.Score(), c.score);
        EXPECT_EQ(step.ComboLevel(), 0);
        EXPECT_EQ(step.HitsInCombo(), 0);
        EXPECT_FLOAT_EQ(step.LossSpeed(), 0.1f);
        EXPECT_EQ(step.m_ProgressBarSettings.ProgressBar->Color(), step.m_ProgressBarSettings.Colors[0]);
        // Without a hit there is no score to announce, and Scored would give -1.
        if (c.hits) EXPECT_EQ(Scored(), c.score) << "the display hears the bonus";
    }
}

TEST_F(GolfTest, AtTheTopLevelAFullBarOnlyDips) {
    Enter(Zell::Scenes::DadGolf);
    auto& step = Step();
    for (int i = 0; i < 9; ++i) BarFull();
    ASSERT_EQ(step.ComboLevel(), 9);
    const float speed = step.LossSpeed();
    // The drain grows with the level: 1.02 * 0.1 * 9 = 0.918, against 0.102 at level 1.
    EXPECT_NEAR(speed, 1.02f * 0.1f * 9, 1e-5f);
    ProgressBar::instance->AddProgress(1, 0);
    StepFrames(2);
    EXPECT_EQ(step.ComboLevel(), 9);
    EXPECT_FLOAT_EQ(step.LossSpeed(), speed);
    // Below the top a full bar falls to half; here it stays just under full.
    EXPECT_NEAR(ProgressBar::instance->Progress(), 0.99f, 0.03f);
}

TEST_F(GolfTest, TheRoundEndsAfterTheIntroAndFortySecondsPayingAnOpenComboBeforeTheBest) {
    struct Case {
        int stored;  // -1: none
        int hits;
        int score;
        int best;
    };
    // Five hits at level 2 make 5 + 15 = 20, which beats a stored 10 but not a stored 30. A score
    // of 0 with nothing stored leaves the store without an entry.
    const std::vector<Case> cases = {{-1, 0, 0, 0}, {7, 0, 0, 7}, {10, 5, 20, 20}, {30, 5, 20, 30}};
    Enter(Zell::Scenes::MainMenu);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        if (c.stored >= 0)
            engine::Store().SetInt("DadGolf", c.stored);
        else
            engine::Store().DeleteKey("DadGolf");
        Reopen();
        WithoutBar();
        auto& step = Step();
        // The combo is left open on purpose: no BarEmpty follows, so the 15 bonus points can come
        // only from the end of the round.
        if (c.hits) BarFull(), BarFull();
        for (int i = 0; i < c.hits; ++i) Hit(engine::Ref<ActionItemBase>(step.m_Balls[i % step.m_Balls.size()]));
        // With the half second in Reopen this is past forty seconds, yet the round still runs.
        RunFor(44);
        EXPECT_TRUE(step.InGame()) << "the timer starts after the intro voice";
        ASSERT_TRUE(RunUntil([] { return ResultShown(); }, 5));
        EXPECT_FALSE(step.InGame());
        EXPECT_EQ(step.Score(), c.score);
        EXPECT_EQ(engine::Store().GetInt("DadGolf", -1), c.stored < 0 && c.score == 0 ? -1 : c.best);
        if (c.score > std::max(c.stored, 0)) EXPECT_EQ(SavedInt("DadGolf"), c.best) << "saved at once";
        Hit(engine::Ref<ActionItemBase>(step.m_Balls[0]));
        BarEmpty();
        EXPECT_EQ(step.Score(), c.score) << "taps and the draining bar after the end score nothing";
    }
}

}  // namespace
