// Attention pulses, the radial pop-up menu and spoken reactions.
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/source.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "framework/audio/audio_controller.h"
#include "framework/core/pause_manager.h"
#include "game/widgets/popup_buttons.h"
#include "game/widgets/pulse_pause.h"
#include "game/widgets/voice_reactions.h"
#include "tests/game/components/fixture.h"

namespace {

// The button stays inactive after set-up, so each test decides when the pulse is enabled and in
// which pause state.
class PulseTest : public comptest::RoomTest {
protected:
    void SetUp() override {
        RoomTest::SetUp();
        StartIn();
        button = engine::SceneObject::Create("Pause");
        button->SetActive(false);
        pulse = button->AddComponent<PulsePauseManager>();
    }
    float ScaleX() const { return button->GetTransform().LocalScale().x; }
    // Real seconds at which the scale next leaves its rest.
    float NextBeat(float limit) {
        if (!RunUntil([&] { return ScaleX() > 1.001f; }, limit)) return -1;
        return engine::Time::RealSinceStartup();
    }
    engine::Ref<engine::SceneObject> button;
    engine::Ref<PulsePauseManager> pulse;
};

TEST_F(PulseTest, BeatsAboutASecondAfterEnableTwiceThenRestsOnA2_8sCycle) {
    const float enabled = engine::Time::RealSinceStartup();
    button->SetActive(true);
    RunFor(0.95f);
    EXPECT_FLOAT_EQ(ScaleX(), 1.0f);
    const float first = NextBeat(2);
    EXPECT_NEAR(first - enabled, 1.0f, 0.05f);
    // Counted from the first beat, 0.18 s falls in the big beat and 1.28 s in the rest. The next
    // beat is due at 2.8 s, the length of the whole cycle.
    RunFor(0.18f);
    EXPECT_GT(ScaleX(), 1.15f) << "the big beat";
    RunFor(1.1f);
    EXPECT_FLOAT_EQ(ScaleX(), 1.0f) << "resting";
    const float second = NextBeat(3);
    EXPECT_NEAR(second - first, 2.8f, 0.05f);
    int lines = 0;
    // Two beats have run by now, yet the line must appear once: it belongs to the start, not to
    // each beat.
    for (auto& l : log().Lines()) lines += l == "Show Tooltip now.";
    EXPECT_EQ(lines, 1);
}

TEST_F(PulseTest, DisablingCancelsTheStartOrStopsTheBeatAndRestoresTheScale) {
    button->SetActive(true);
    RunFor(0.5f);
    button->SetActive(false);
    button->SetActive(true);
    // This is 1.4 s after the first enable but 0.9 s after the second. A start left over from the
    // first would have beaten at 1.0 s; the valid one comes by 1.2 s.
    RunFor(0.9f);
    EXPECT_FLOAT_EQ(ScaleX(), 1.0f) << "the first start was cancelled";
    RunFor(0.3f);
    EXPECT_GT(ScaleX(), 1.0f);
    button->SetActive(false);
    // Read without a frame in between, so disabling itself must restore the scale.
    EXPECT_FLOAT_EQ(ScaleX(), 1.0f);
    RunFor(3);
    EXPECT_FLOAT_EQ(ScaleX(), 1.0f) << "no pulse left running";
}

TEST_F(PulseTest, EnabledWhilePausedBuildsThePulseAtOnceWithoutTheLine) {
    // Enabling under pause skips the one-second wait: the scale is already moving 0.15 s after the
    // pause ends.
    Zell::PauseManager::SetPause(true);
    button->SetActive(true);
    StepFrames(2);
    Zell::PauseManager::SetPause(false);
    RunFor(0.15f);
    EXPECT_GT(ScaleX(), 1.0f);
    EXPECT_FALSE(log().Contains("Show Tooltip now."));
}

class PopUpTest : public comptest::RoomTest {
protected:
    void SetUp() override {
        // Configure writes a sound file for each name in clips, so the list is filled before the
        // base set-up.
        clips = {"Button - Click"};
        RoomTest::SetUp();
        StartIn();
        auto o = engine::SceneObject::Create("Selector");
        selector = o->AddComponent<PopUpButtonsSelector>();
        selector->m_distanceFromCentre = 2;
        for (int i = 0; i < 4; ++i) {
            auto b = engine::SceneObject::Create("Button");
            b->GetTransform().SetParent(&o->GetTransform(), false);
            b->AddComponent<PopUpButton>()->OnClicked.AddListener(engine::Action<>([this] { ++clicks; }));
        }
        // Called after the four buttons are parented, since the layout depends on how many there
        // are. The frame that follows lets the selector start and shrink them to zero.
        selector->SetButtonsPosition();
        Step();
    }
    std::vector<float> Scales() const {
        std::vector<float> out;
        for (auto& b : selector->m_buttons) out.push_back(b->GetTransform().LocalScale().x);
        return out;
    }
    engine::Ref<PopUpButtonsSelector> selector;
    int clicks = 0;
};

TEST_F(PopUpTest, RingIsLaidClockwiseFromTheTopOneUnitInFront) {
    ASSERT_EQ(selector->m_buttons.size(), 4u);
    // Button i stands at 90 degrees times i, clockwise from the top, at radius 2: i = 1 gives (2,
    // 0) and i = 2 gives (0, -2).
    const engine::Vector3 expected[] = {{0, 2, -1}, {2, 0, -1}, {0, -2, -1}, {-2, 0, -1}};
    for (int i = 0; i < 4; ++i) {
        const engine::Vector3 p = selector->m_buttons[i]->GetTransform().LocalPosition();
        EXPECT_NEAR(p.x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(p.y, expected[i].y, 1e-5f) << i;
        EXPECT_FLOAT_EQ(p.z, -1) << i;
    }
    EXPECT_EQ(Scales(), std::vector<float>(4, 0.0f)) << "hidden when the selector starts";
}

TEST_F(PopUpTest, FourButtonsOpenInTwoSecondsAndCloseInTwo) {
    selector->ShowMenu();
    // Taps are allowed as soon as ShowMenu returns, before any button has grown.
    for (auto& b : selector->m_buttons) EXPECT_TRUE(b->clickAllowed);
    RunFor(1.9f);
    // The last button is the one to watch: at 1.9 s it is still short of 0.8, and by 2.1 s all
    // four have reached it exactly.
    EXPECT_LT(Scales()[3], 0.8f);
    RunFor(0.2f);
    EXPECT_EQ(Scales(), std::vector<float>(4, 0.8f));

    int closed = 0;
    // The callback must wait for the last button to close, so it has not run at 1.9 s and has run
    // once by 2.1 s.
    selector->HideMenu(engine::Action<>([&] { ++closed; }));
    for (auto& b : selector->m_buttons) EXPECT_FALSE(b->clickAllowed) << "closing taps do nothing";
    RunFor(1.9f);
    EXPECT_EQ(closed, 0);
    EXPECT_GT(Scales()[3], 0.0f);
    RunFor(0.2f);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(Scales(), std::vector<float>(4, 0.0f));
}

class VoiceTest : public comptest::RoomTest {
protected:
    void SetUp() override {
        // Every possible reaction needs a clip, as the pick is random; the instruction clip serves
        // as a step's own voice.
        voices = VoiceReactions::m_SuccessSounds;
        for (auto& v : VoiceReactions::m_NotCorrectSounds) voices.push_back(v);
        voices.push_back("instruction");
        RoomTest::SetUp();
        StartIn();
    }
    static int VoicesPlaying() {
        int n = 0;
        for (auto* s : engine::audio::Source::AllEnabled()) n += s->IsPlaying();
        return n;
    }
    // Reactions started: each one is a new playing sound.
    int Starts() {
        // Compares by polling, so it must be called after each request: two reactions between
        // calls would count as one.
        if (VoiceReactions::m_PlayingSound != last) {
            last = VoiceReactions::m_PlayingSound;
            ++starts;
        }
        return starts;
    }
    // Holding the previous sound keeps it alive, so a new one cannot get the same address and be
    // missed.
    std::shared_ptr<Zell::Audio::PlayingSound> last;
    int starts = 0;
};

TEST_F(VoiceTest, QuickPraisesSpeakOnceAndAgainOnlyAfterThePause) {
    VoiceReactions::PlayRndSuccessSounds(3);
    EXPECT_EQ(Starts(), 1);
    // The clips last 1 s, so at 0.5 s the praise is still speaking and at 1.5 s it has ended,
    // leaving just the pause to block the next reaction. Praise and correction share that pause.
    RunFor(0.5f);
    VoiceReactions::PlayRndSuccessSounds(3);
    EXPECT_EQ(Starts(), 1) << "another voice is speaking";
    RunFor(1.0f);
    ASSERT_EQ(VoicesPlaying(), 0);
    VoiceReactions::PlayRndNotCorrectSounds(3);
    EXPECT_EQ(Starts(), 1) << "inside the pause after the praise";
    Zell::PauseManager::SetPause(true);
    // Five paused seconds do not count towards the pause; the 3.1 s of game time after resuming
    // do, and the next reaction starts.
    RunFor(5);
    VoiceReactions::PlayRndSuccessSounds(3);
    EXPECT_EQ(Starts(), 1) << "the pause runs on game time";
    Zell::PauseManager::SetPause(false);
    RunFor(3.1f);
    VoiceReactions::PlayRndNotCorrectSounds(3);
    EXPECT_EQ(Starts(), 2);
}

TEST_F(VoiceTest, NoReactionOverAStepsVoice) {
    // The voice is started outside VoiceReactions, so a reaction must give way to it even though
    // no earlier reaction has set a pause.
    Zell::Audio::AudioControllerBase::PlayVoice("instruction");
    VoiceReactions::PlayRndSuccessSounds(3);
    EXPECT_EQ(Starts(), 0);
}

}  // namespace
