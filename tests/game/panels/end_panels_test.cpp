// The shipped end panel templates: count-up, best score, record part, ticks
// and the rate-me pause, on the fake clock.
#include "game/widgets/end_panels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "engine/data/instantiate.h"
#include "engine/resources/assets.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "framework/audio/audio_controller.h"
#include "game/frame/animation_events.h"
#include "game/widgets/rate_me_button.h"
#include "tests/game/tutorials/kit_fixture.h"

namespace {

class EndPanelsTest : public test::KitTest {
protected:
    void SetUp() override {
        // Set before KitTest::SetUp, so that the base set-up finds them. The black tick is only
        // 0.02 s long and ends before the next may start, which lets Follow tell ticks apart.
        clips = {{"final jingle", 0.5f}, {"confetti", 0.3f}, {"number black", 0.02f}, {"number red", 0.2f}};
        voices = {{"ts_dz-234", 1}, {"ts_dz-235", 1}, {"ts_dz-236", 1}, {"ts_dz-237", 1}, {"ts_dz-238", 1}};
        KitTest::SetUp();
        StartIn();
    }
    static engine::Ref<engine::SceneObject> Place(const std::string& name) {
        auto tpl = engine::Resources::Load<engine::Template>("Panels/" + name);
        EXPECT_TRUE(tpl) << name;
        // Each call makes a new object, so a test that places a second panel must destroy the
        // first.
        auto obj = engine::Instantiate(*tpl);
        if (name == "ResultPanel") {
            auto panel = obj->GetComponent<ResultPanel>();
            EXPECT_TRUE(panel->m_ResourceTransform && panel->m_RecordTransform && panel->m_NewRecordCup &&
                        panel->m_CurrentScoreText && panel->m_NewRecordParticles.size() == 1)
                << "the template's references resolve";
        }
        return obj;
    }
    static int PraisePlaying() {
        int n = 0;
        // Adds up the five voices, since a test cannot know which one is chosen. A result of 1
        // means that exactly one praise is playing.
        for (int i = 234; i <= 238; ++i) n += Playing("ts_dz-" + std::to_string(i));
        return n;
    }

    // Steps to `until` seconds since `now`, noting score texts and tick starts.
    struct Watch {
        // Holds a text only when it differs from the one before. The first entry is what the panel
        // showed before the count began.
        std::vector<std::pair<float, std::string>> scores;
        std::vector<float> ticks;
        // Kept between calls of Follow, so a tick that is still sounding at the border is not
        // counted twice.
        int wasPlaying = 0;
    };
    void Follow(Watch& w, float from, float until) {
        const float dt = 1.0f / 60.0f;
        // The time is a running sum that starts at the caller's value, so consecutive calls must
        // continue where the last one stopped, as 0 to 0.45 and then 0.45 to 1.95.
        for (float t = from; t < until; t += dt) {
            Step(dt);
            auto& panel = *ResultPanel::Instance;
            std::string text = panel.m_CurrentScoreText->GetText();
            // Stamped with the time at the end of the step: a change in the very first frame is
            // noted at 1/60 s, about 0.017.
            if (w.scores.empty() || w.scores.back().second != text) w.scores.emplace_back(t + dt, text);
            int now = Playing("number black");
            // A tick is a rise in the number of playing clips, so one that lasts several frames is
            // noted once.
            if (now > w.wasPlaying) w.ticks.push_back(t + dt);
            w.wasPlaying = now;
        }
    }
};

TEST_F(EndPanelsTest, ScoreBelowTheBestCountsUpAndShowsTheBestAtTwoSeconds) {
    Place("ResultPanel");
    Step();
    ResultPanel::ShowPanel(12, 20);
    auto& panel = *ResultPanel::Instance;
    EXPECT_TRUE(panel.m_Panel->ActiveSelf());
    EXPECT_EQ(Playing("final jingle"), 1);
    Watch w;
    Follow(w, 0, 0.45f);
    EXPECT_EQ(PraisePlaying(), 1) << "praise at once without a record";
    EXPECT_TRUE(w.ticks.empty());
    Follow(w, 0.45f, 1.95f);
    EXPECT_EQ(panel.m_CurrentScoreText->GetText(), "12");
    ASSERT_FALSE(w.scores.empty());
    // The first change is the count's 0 at about 0.5 s, its last the 12 by 1.5 s.
    EXPECT_NEAR(w.scores[1].first, 0.5f, 0.05f);
    EXPECT_LE(w.scores.back().first, 1.52f);
    // Counting from 0 to 12 shows 13 numbers, so there can be at most 13 ticks.
    EXPECT_LE(w.ticks.size(), 13u);
    // Ticks keep about 0.05 s apart; the slightly lower bound leaves room for rounding in the
    // summed time.
    for (size_t i = 1; i < w.ticks.size(); ++i) EXPECT_GE(w.ticks[i] - w.ticks[i - 1], 0.049f);
    // At 1.95 s the best score is still held back, so its arrival is pinned to the short stretch
    // up to 2.1 s.
    EXPECT_NE(panel.m_BestResultText->GetText(), "20");
    Follow(w, 1.95f, 2.1f);
    EXPECT_EQ(panel.m_BestResultText->GetText(), "20");
    EXPECT_EQ(panel.m_BestResultText->Color(), (engine::Color{0.2f, 0.1f, 0.3f, 1}));
    // At about 2.6 s the button has grown to its full size.
    RunFor(0.5f);
    EXPECT_FLOAT_EQ(panel.m_Button->LocalScale().x, 1);
}

TEST_F(EndPanelsTest, NewRecordShowsTheCupThenTheBestInRedAtFourSeconds) {
    Place("ResultPanel");
    Step();
    auto& panel = *ResultPanel::Instance;
    ResultPanel::ShowPanel(25, 20);
    EXPECT_TRUE(panel.m_NewRecordCup->GetSceneObject().ActiveSelf());
    // The confetti lasts 0.3 s and is playing at 0.55 s, and the praise has to wait for it.
    RunFor(0.55f);
    EXPECT_EQ(Playing("confetti"), 1);
    EXPECT_EQ(PraisePlaying(), 0);
    // Now at 0.9 s: the confetti is over and one praise has begun.
    RunFor(0.35f);
    EXPECT_EQ(PraisePlaying(), 1) << "praise after the confetti";
    // At 2.6 s the cup has been put away and the record part stands at full size.
    RunFor(1.7f);
    EXPECT_FALSE(panel.m_NewRecordCup->GetSceneObject().ActiveSelf());
    EXPECT_FLOAT_EQ(panel.m_RecordTransform->LocalScale().x, 1);
    RunFor(1.35f);  // 3.95 s
    EXPECT_EQ(Playing("number red"), 0);
    // From 3.95 s to 4.05 s: the red number's sound starts between the two checks and, at 0.2 s
    // long, is still playing.
    RunFor(0.1f);
    EXPECT_EQ(Playing("number red"), 1);
    // The best is now the new score, not the 20 that was passed in.
    EXPECT_EQ(panel.m_BestResultText->GetText(), "25");
    EXPECT_EQ(panel.m_BestResultText->Color(), (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(panel.m_CurrentScoreText->GetText(), "25");
}

TEST_F(EndPanelsTest, EqualScoresAreNoRecordAndZeroTicksOnce) {
    struct Case {
        int score, best;
        bool cup;
    };
    // A record needs a higher score, not an equal one. With 0 and 0 the count has a single number
    // to show, hence the one tick expected below.
    for (const Case c : {Case{20, 20, false}, Case{0, 0, false}}) {
        auto obj = Place("ResultPanel");
        Step();
        ResultPanel::ShowPanel(c.score, c.best);
        EXPECT_EQ(ResultPanel::Instance->m_NewRecordCup->GetSceneObject().ActiveSelf(), c.cup);
        Watch w;
        // Runs past 2 s, when the best score appears if there is no record.
        Follow(w, 0, 2.2f);
        EXPECT_EQ(ResultPanel::Instance->m_BestResultText->GetText(), std::to_string(c.best));
        EXPECT_EQ(ResultPanel::Instance->m_CurrentScoreText->GetText(), std::to_string(c.score));
        if (c.score == 0) EXPECT_EQ(w.ticks.size(), 1u);
        // Removes the panel before the next case, so that Instance refers to the newly placed one.
        engine::DestroyImmediate(*obj);
        Step();
    }
}

TEST_F(EndPanelsTest, RateMeDuringTheRecordPartSilencesConfettiAndPraise) {
    Place("ResultPanel");
    Step();
    auto& panel = *ResultPanel::Instance;
    ResultPanel::ShowPanel(25, 20);
    // Before the confetti, which an undisturbed panel is playing at 0.55 s, and while the 0.5 s
    // jingle would still sound.
    RunFor(0.2f);
    RateMeButton::OnRateMeButtonPress().Invoke();
    EXPECT_FALSE(panel.m_Panel->ActiveSelf());
    EXPECT_TRUE(panel.m_FadeScreen->GetSceneObject().ActiveSelf()) << "the backdrop stays";
    EXPECT_EQ(Playing("final jingle"), 0);
    // Reaches 1.7 s, beyond the times at which both the confetti and the praise would have
    // started.
    RunFor(1.5f);
    EXPECT_EQ(Playing("confetti"), 0);
    EXPECT_EQ(PraisePlaying(), 0);
    RateMeSeam::OnCloseDialogue().Invoke();
    // Closing the dialogue brings the body back.
    EXPECT_TRUE(panel.m_Panel->ActiveSelf());
}

TEST_F(EndPanelsTest, CongratulationsAppearAfterTheDelayAndCheerAgainEverySecondJoy) {
    auto obj = Place("CongratulationsPanel");
    Step();
    auto& s = CongratulationsPanel::m_Instance->m_PanelSettings;
    CongratulationsPanel::Show(1.5f);
    // Just short of the 1.5 s delay; the next 0.2 s carries the clock across it.
    RunFor(1.4f);
    EXPECT_FALSE(s.Panel->ActiveSelf());
    RunFor(0.2f);
    EXPECT_TRUE(s.Panel->ActiveSelf());
    EXPECT_TRUE(s.TibbyAnimator->GetBool("Face"));
    // The jingle does not start with the panel but a little later, within the following half
    // second.
    EXPECT_EQ(Playing("final jingle"), 0);
    RunFor(0.5f);
    EXPECT_EQ(Playing("final jingle"), 1);

    // The animation's events are sent by hand, so the test does not depend on the length of the
    // clips.
    s.AnimationEventHandler->EventHandler("Confetti");
    EXPECT_TRUE(s.TibbyAnimator->GetBool("JoyFace"));
    s.AnimationEventHandler->EventHandler("JoyFaceComplete");
    // The first completion leaves the joy face on; the second turns it off and sets the counter
    // back to 0.
    EXPECT_TRUE(s.TibbyAnimator->GetBool("JoyFace"));
    s.AnimationEventHandler->EventHandler("JoyFaceComplete");
    EXPECT_FALSE(s.TibbyAnimator->GetBool("JoyFace"));
    EXPECT_EQ(s.JoyCounter, 0);

    // The rate-me dialogue hides the body and keeps a later jingle silent.
    RateMeButton::OnRateMeButtonPress().Invoke();
    EXPECT_FALSE(s.Panel->ActiveSelf());
    EXPECT_TRUE(s.FadeScreen->GetSceneObject().ActiveSelf());
    // Cleared by hand, so that finding it true after the dialogue closes proves the panel sets it
    // again.
    s.TibbyAnimator->SetBool("Face", false);
    RateMeSeam::OnCloseDialogue().Invoke();
    EXPECT_TRUE(s.Panel->ActiveSelf());
    EXPECT_TRUE(s.TibbyAnimator->GetBool("Face"));
    // Lets the earlier 0.5 s jingle run out, so it cannot be mistaken for a new one.
    RunFor(1);
    CongratulationsPanel::Show(0);
    RunFor(0.6f);
    EXPECT_EQ(Playing("final jingle"), 0);
}

}  // namespace
