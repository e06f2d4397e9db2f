/*
 * Checks how platform events reach the framework's listeners: pause, focus, quit, watched keys and
 * screen turns. A test registers a handler, injects the event through the runtime or the platform
 * input, steps frames so that it is delivered, and compares what was recorded. Handlers are
 * identified by an owner and a name, so a fresh handler with the same pair can replace or remove
 * an earlier one. Start-up has to finish its scene transition first, because keys pressed during a
 * transition are dropped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/app.h"
#include "engine/input/key_code.h"
#include "engine/render/screen.h"
#include "framework/core/application_event_agent.h"
#include "framework/core/key_listener.h"
#include "framework/scenes/scene_loader_base.h"
#include "tests/framework/core/runtime_fixture.h"
#include "tests/support/input.h"

namespace {

using engine::KeyCode;
using Zell::ApplicationEventAgent;
using Zell::KeyListener;
using Zell::OrientationMonitor;

class AppEventsTest : public zelltest::RuntimeTest {
protected:
    // Waiting here keeps the start-up transition from swallowing the first key presses of a test.
    void SetUp() override {
        RuntimeTest::SetUp();
        WriteSettings(R"({"first_scene_name": "Next"})");
        Start();
        // The start-up transition leaves "InitScene" first.
        ASSERT_TRUE(
            RunUntil([] { return !Zell::SceneManagement::SceneLoaderBase::IsLoadingLevel(); }, 10.0f));
    }

    // Shared by the handlers of all tests in this fixture, in order of arrival, so one comparison
    // checks both content and order.
    std::vector<std::string> seen;
};

TEST_F(AppEventsTest, PauseAndFocusArriveAsEvents) {
    ApplicationEventAgent::AddOnPause(ApplicationEventAgent::Handler(
        engine::ActionKey(this, "p"), [&](bool v) { seen.push_back(v ? "pause" : "resume"); }));
    ApplicationEventAgent::AddOnFocus(ApplicationEventAgent::Handler(
        engine::ActionKey(this, "f"), [&](bool v) { seen.push_back(v ? "focus" : "blur"); }));
    runtime().SetApplicationFocus(false);
    runtime().SetApplicationPaused(true);
    Step();
    runtime().SetApplicationPaused(false);
    runtime().SetApplicationFocus(true);
    Step();
    // Events arrive in the order they were injected, with pause and focus interleaved and each
    // change reported once.
    EXPECT_EQ(seen, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));

    // The handler passed for removal has a different body but the same owner and name, and that
    // pair is what is matched. The count then stays at 4 after another pause.
    ApplicationEventAgent::RemoveOnPause(
        ApplicationEventAgent::Handler(engine::ActionKey(this, "p"), [](bool) {}));
    runtime().SetApplicationPaused(true);
    Step();
    EXPECT_EQ(seen.size(), 4u);
}

// Three steps must follow in order: the quit handler writes its value, the store is saved, and the
// engine's own quitting event fires. The last handler looks in the saved data, so it sees the
// value only if the save came between.
TEST_F(AppEventsTest, QuitHandlersRunAndTheStoreIsSavedBeforeTheEngineQuits) {
    bool savedBeforeEngine = false;
    ApplicationEventAgent::AddOnQuit(
        engine::Action<>(engine::ActionKey(this, "q"), [&] { engine::Store().SetInt("LastWords", 1); }));
    engine::App::Quitting().Add(engine::Action<>(engine::ActionKey(this, "engine"), [&] {
        savedBeforeEngine = store->Saved().count("LastWords") == 1;
    }));
    runtime().Quit();
    Step();
    EXPECT_TRUE(savedBeforeEngine);
}

class KeyListenerTest : public AppEventsTest {
protected:
    // Each call builds a handler with the same owner and name. Registering it again therefore does
    // not double the entries, and a new one can be used to remove the old.
    KeyListener::Handler Recorder() {
        return KeyListener::Handler(engine::ActionKey(this, "keys"),
                                    [&](KeyCode k) { seen.push_back(std::to_string(static_cast<int>(k))); });
    }
    void Press(std::vector<KeyCode> keys) {
        // All keys go down before the input frame ends, which makes them one simultaneous press;
        // they come up in the next frame.
        for (KeyCode k : keys) engine::PlatformInput::Key(k, true);
        engine::PlatformInput::EndFrame();
        for (KeyCode k : keys) engine::PlatformInput::Key(k, false);
        engine::PlatformInput::EndFrame();
        StepFrames(2);
    }
};

TEST_F(KeyListenerTest, BackKeyArrivesAsEscapeOncePerPress) {
    KeyListener::AddOnKeyPressed(Recorder());
    test::Input::Back();
    StepFrames(3);
    // Key codes are recorded as numbers, and 27 is the code for Escape.
    EXPECT_EQ(seen, std::vector<std::string>{"27"});
    Press({KeyCode::Space});  // not watched
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(KeyListenerTest, KeysPressedTogetherRaiseInListOrder) {
    KeyListener::AddKey(KeyCode::Space, Recorder());
    // Space is pressed first on purpose. Escape is watched from the start and Space was added
    // after it, so the result 27, 32 follows the watch list and not the press.
    Press({KeyCode::Space, KeyCode::Escape});
    EXPECT_EQ(seen, (std::vector<std::string>{"27", "32"}));
}

// The listener is enabled while it has both a key to watch and a handler to call; losing either
// one turns it off.
TEST_F(KeyListenerTest, SleepsWithoutKeysOrHandlers) {
    KeyListener::AddOnKeyPressed(Recorder());
    ASSERT_TRUE(KeyListener::Instance());
    EXPECT_TRUE(KeyListener::Instance()->Enabled());

    KeyListener::RemoveKey(KeyCode::Escape);
    EXPECT_FALSE(KeyListener::Instance()->Enabled());
    // The recorder is already registered, yet the press below is recorded once.
    KeyListener::AddKey(KeyCode::Escape, Recorder());
    EXPECT_TRUE(KeyListener::Instance()->Enabled());
    test::Input::Back();
    StepFrames(3);
    EXPECT_EQ(seen, std::vector<std::string>{"27"});

    KeyListener::RemoveOnKeyPressed(Recorder());
    EXPECT_FALSE(KeyListener::Instance()->Enabled());
}

TEST_F(KeyListenerTest, EscapeDuringASceneTransitionRaisesNothing) {
    KeyListener::AddOnKeyPressed(Recorder());
    Zell::SceneManagement::SceneLoaderBase::SwitchToScene("Next", 0.5f);
    // Confirms that the key really falls inside the transition; otherwise the empty list would
    // prove nothing.
    ASSERT_TRUE(Zell::SceneManagement::SceneLoaderBase::IsLoadingLevel());
    test::Input::Back();
    StepFrames(3);
    EXPECT_TRUE(seen.empty());
    ASSERT_TRUE(RunUntil([] { return !Zell::SceneManagement::SceneLoaderBase::IsLoadingLevel(); }, 10.0f));
    test::Input::Back();
    StepFrames(3);
    // A single entry shows that the earlier press was discarded and not held back until the
    // transition ended.
    EXPECT_EQ(seen, std::vector<std::string>{"27"});
}

TEST_F(AppEventsTest, OrientationTurnsAreReportedOnlyWhereTheScreenCanTurn) {
    int turns = 0;
    auto handler = engine::Action<>(engine::ActionKey(this, "turn"), [&] { ++turns; });

    // Both landscapes only (the default): nothing registers.
    OrientationMonitor::AddOnOrientationChanged(handler);
    EXPECT_FALSE(OrientationMonitor::Instance().IsSet());

    engine::Screen::SetAllowsOrientation(engine::ScreenOrientation::Portrait, true);
    // The first registration was not kept, so the handler is added again now that portrait is
    // allowed as well.
    OrientationMonitor::AddOnOrientationChanged(handler);
    EXPECT_TRUE(OrientationMonitor::IsLandscape());
    // Height now exceeds width, which makes this a turn from landscape to portrait.
    runtime().SetScreen({720, 1280, 160});
    StepFrames(2);
    EXPECT_EQ(turns, 1);
    EXPECT_FALSE(OrientationMonitor::IsLandscape());

    OrientationMonitor::RemoveOnOrientationChanged(handler);
    runtime().SetScreen({1280, 720, 160});
    StepFrames(2);
    EXPECT_EQ(turns, 1);
    // The screen is wide again, but without a handler the monitor keeps its last state.
    EXPECT_FALSE(OrientationMonitor::IsLandscape());  // no longer follows the screen
}

}  // namespace
