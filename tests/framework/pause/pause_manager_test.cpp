/*
 * Checks the pause state machine, which combines pauses from the player with pauses from the
 * platform. Both lead to the same effects: time scale zero, audio paused, tweens stopped and one
 * event per real change. A player's pause also locks out the platform's, so returning to the app
 * does not resume a game the player stopped. Most combinations are rows of a table of scripts and
 * expected end states; separate tests cover logging, the time scale guard, tweens and the start-up
 * setting.
 */
#include "framework/core/pause_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/source.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "framework/ads/ads_interop.h"
#include "framework/core/zell_debug.h"
#include "tests/framework/core/runtime_fixture.h"

namespace {

using Zell::PauseManager;
using Zell::ADS::Core::AdsInterop;

class PauseTest : public zelltest::RuntimeTest {
protected:
    // The handler is added after the first step, so the list starts with the events the test
    // itself causes. Settings must be written before this call, since it starts the runtime.
    void StartAndListen() {
        Start();
        Step();
        PauseManager::AddOnPause(PauseManager::Handler(engine::ActionKey(this, "record"),
                                                       [this](bool p) { events.push_back(p); }));
    }

    std::vector<bool> events;
};

// The inputs a script can contain. They differ in who asks for the change, which decides whether
// it is obeyed.
enum class Ev { UserPause, UserResume, Toggle, AppPause, AppResume, FocusLost, AdShown, HalfSpeed };

struct PauseCase {
    std::string name;
    std::vector<Ev> script;
    // This and the fields below describe the state after the whole script. allowAppPause is false
    // while a player's pause holds the lock, and events lists the changes in order, without
    // repeats.
    bool paused;
    bool allowAppPause;
    float timeScale;
    std::vector<bool> events;
};

class PauseStateMachine : public PauseTest, public ::testing::WithParamInterface<PauseCase> {};

// One frame is stepped after each input, so the platform's events are delivered before the next
// input arrives.
TEST_P(PauseStateMachine, EndsInTheExpectedState) {
    const PauseCase& c = GetParam();
    StartAndListen();
    for (Ev ev : c.script) {
        switch (ev) {
            case Ev::UserPause:
                PauseManager::SetPause(true);
                break;
            case Ev::UserResume:
                PauseManager::SetPause(false);
                break;
            case Ev::Toggle:
                PauseManager::TogglePause();
                break;
            case Ev::AppPause:
                runtime().SetApplicationPaused(true);
                break;
            case Ev::AppResume:
                runtime().SetApplicationPaused(false);
                break;
            case Ev::FocusLost:
                runtime().SetApplicationFocus(false);
                break;
            case Ev::AdShown:
                AdsInterop::SetIsFullscreenAdVisible(true);
                break;
            case Ev::HalfSpeed:
                engine::Time::SetTimeScale(0.5f);
                break;
        }
        Step();
    }
    EXPECT_EQ(PauseManager::IsPaused(), c.paused);
    EXPECT_EQ(PauseManager::AllowAppPause(), c.allowAppPause);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), c.timeScale);
    // Audio has no column of its own in the table, because it has to match the paused flag in each
    // row.
    EXPECT_EQ(engine::audio::Listener::Paused(), c.paused);
    EXPECT_EQ(events, c.events);
}

using E = Ev;
// In UserPauseOverAppPauseLocksIt the platform pause raises true, the player's pause adds the lock
// without a second event, and the platform's resume is then ignored, leaving {true}. A fullscreen
// ad blocks platform changes in both directions but not the player's. The half-speed rows end at
// 1, since a resume does not bring back the earlier scale. Names become test names, so they must
// be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, PauseStateMachine,
    ::testing::Values(
        PauseCase{"GamePause", {E::UserPause}, true, false, 0.0f, {true}},
        PauseCase{"GamePauseAndResume", {E::UserPause, E::UserResume}, false, true, 1.0f, {true, false}},
        PauseCase{"AppPause", {E::AppPause}, true, true, 0.0f, {true}},
        PauseCase{"AppPauseAndResume", {E::AppPause, E::AppResume}, false, true, 1.0f, {true, false}},
        PauseCase{"UserResumeOfAppPause", {E::AppPause, E::UserResume}, false, true, 1.0f, {true, false}},
        PauseCase{"UserPauseOverAppPauseLocksIt",
                  {E::AppPause, E::UserPause, E::AppResume},
                  true,
                  false,
                  0.0f,
                  {true}},
        PauseCase{"UserPauseSurvivesBackground",
                  {E::UserPause, E::AppPause, E::AppResume},
                  true,
                  false,
                  0.0f,
                  {true}},
        PauseCase{"UserResumeAfterBackground",
                  {E::UserPause, E::AppPause, E::AppResume, E::UserResume},
                  false,
                  true,
                  1.0f,
                  {true, false}},
        PauseCase{"AppPauseFollowedAgainAfterUnlock",
                  {E::UserPause, E::UserResume, E::AppPause},
                  true,
                  true,
                  0.0f,
                  {true, false, true}},
        PauseCase{"FocusLossDoesNotPause", {E::FocusLost}, false, true, 1.0f, {}},
        PauseCase{"AppPauseUnderFullscreenAd", {E::AdShown, E::AppPause}, false, true, 1.0f, {}},
        PauseCase{
            "AppResumeUnderFullscreenAd", {E::AppPause, E::AdShown, E::AppResume}, true, true, 0.0f, {true}},
        PauseCase{"UserPauseUnderFullscreenAd", {E::AdShown, E::UserPause}, true, false, 0.0f, {true}},
        PauseCase{"ResumeWhileRunningDoesNothing", {E::UserResume}, false, true, 1.0f, {}},
        PauseCase{"ToggleTwiceFromHalfSpeedGivesOne",
                  {E::HalfSpeed, E::Toggle, E::Toggle},
                  false,
                  true,
                  1.0f,
                  {true, false}},
        PauseCase{"AppResumeFromHalfSpeedGivesOne",
                  {E::HalfSpeed, E::AppPause, E::AppResume},
                  false,
                  true,
                  1.0f,
                  {true, false}}),
    [](const ::testing::TestParamInfo<PauseCase>& info) { return info.param.name; });

TEST_F(PauseTest, LogsLockAndAppPauseInTheSceneLoaderCategory) {
    StartAndListen();
    // The messages belong to this log category, so it is switched on before anything is paused.
    Zell::Utility::ZellDebugExtensions::SetEnabled(Zell::Utility::ZellDebug::SceneLoader, true);
    runtime().SetApplicationPaused(true);
    Step();
    PauseManager::SetPause(true);
    PauseManager::SetPause(false);
    std::string all;
    // Joined into one text so that the positions found below also give the order of the messages.
    for (auto& m : Messages(engine::LogType::Log)) all += m + "\n";
    auto app = all.find("App pause changed to True");
    auto locked = all.find("App pause locked");
    auto unlocked = all.find("App pause unlocked");
    ASSERT_NE(app, std::string::npos) << all;
    ASSERT_NE(locked, std::string::npos) << all;
    ASSERT_NE(unlocked, std::string::npos) << all;
    EXPECT_LT(app, locked);
    EXPECT_LT(locked, unlocked);
}

// While paused, a guard puts the scale back to zero within the stepped frames if something else
// changes it. After the resume it must be gone, or the later 0.5 would not last.
TEST_F(PauseTest, TimeScaleIsHeldAtZeroAfterPhysicsStepsWhilePaused) {
    StartAndListen();
    PauseManager::SetPause(true);
    engine::Time::SetTimeScale(1.0f);  // other code meddles while paused
    StepFrames(3);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.0f);

    PauseManager::SetPause(false);
    StepFrames(3);
    engine::Time::SetTimeScale(0.5f);  // the guard has ended
    StepFrames(3);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.5f);
}

// The pause remembers which tweens it stopped. One that was already paused is not in that list, so
// the resume leaves it paused.
TEST_F(PauseTest, ResumePlaysOnlyTheTweensThePauseStopped) {
    StartAndListen();
    float a = 0, b = 0;
    auto pausedBefore = engine::tween::To<float>([&] { return a; }, [&](float v) { a = v; }, 10.0f, 1.0f);
    auto running = engine::tween::To<float>([&] { return b; }, [&](float v) { b = v; }, 10.0f, 1.0f);
    // An unscaled tween is not held by a zero time scale, so the pause has to stop it explicitly.
    running.SetUpdate(true);  // unscaled, so it would run through the pause
    Step();
    pausedBefore.Pause();

    PauseManager::SetPause(true);
    // The list exists for the length of the pause: it is set here and empty again after the
    // resume.
    ASSERT_TRUE(Zell::Initialize::TweenInit::pausedTweens().has_value());
    EXPECT_EQ(*Zell::Initialize::TweenInit::pausedTweens(), std::vector<engine::tween::Tween>{running});
    EXPECT_FALSE(running.IsPlaying());

    PauseManager::SetPause(false);
    EXPECT_TRUE(running.IsPlaying());
    EXPECT_FALSE(pausedBefore.IsPlaying());
    EXPECT_FALSE(Zell::Initialize::TweenInit::pausedTweens().has_value());
}

TEST_F(PauseTest, AppPausesAreIgnoredWhenStaticStartupIsOff) {
    // Written before start-up, where the setting is read. With it off, the platform's pause does
    // not reach PauseManager and no event is raised.
    WriteSettings(R"({"static_awake_initialization": false})");
    StartAndListen();
    runtime().SetApplicationPaused(true);
    Step();
    EXPECT_FALSE(PauseManager::IsPaused());
    EXPECT_TRUE(events.empty());
}

}  // namespace
