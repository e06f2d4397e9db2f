#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "app/window_events.h"
#include "tests/support/engine_test.h"
#include "tests/support/hook_recorder.h"

namespace {

using Strings = std::vector<std::string>;

SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

SDL_Event Plain(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

TEST(WindowSignal, MapsTheWindowsEvents) {
    const std::pair<SDL_Event, WindowSignal> cases[] = {
        {WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), WindowSignal::FocusGained},
        {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowSignal::FocusLost},
        {WindowEvent(SDL_WINDOWEVENT_MINIMIZED), WindowSignal::Minimised},
        {WindowEvent(SDL_WINDOWEVENT_RESTORED), WindowSignal::Restored},
        {WindowEvent(SDL_WINDOWEVENT_CLOSE), WindowSignal::Closed},
        // A new window is hidden and shown before anybody sees it: no pause.
        {WindowEvent(SDL_WINDOWEVENT_HIDDEN), WindowSignal::None},
        {WindowEvent(SDL_WINDOWEVENT_SHOWN), WindowSignal::None},
        {WindowEvent(SDL_WINDOWEVENT_MOVED), WindowSignal::None},
        {Plain(SDL_QUIT), WindowSignal::Closed},
        {Plain(SDL_APP_WILLENTERBACKGROUND), WindowSignal::Minimised},
        {Plain(SDL_APP_DIDENTERFOREGROUND), WindowSignal::Restored},
        {Plain(SDL_MOUSEMOTION), WindowSignal::None},
    };
    for (const auto& [event, signal] : cases)
        EXPECT_EQ(ToWindowSignal(event), signal) << event.type << "/" << int(event.window.event);
}

class ApplicationEventsTest : public test::EngineTest {};

TEST_F(ApplicationEventsTest, WindowChangesBecomeApplicationEventsOnce) {
    auto log = test::NewHookLog();
    test::HookRecorder::Make("Game", log)->RecordFrameHooks(false);
    ApplicationEvents events(runtime());
    Step();
    log->clear();
    for (WindowSignal s : {WindowSignal::Restored, WindowSignal::FocusGained, WindowSignal::FocusLost,
                           WindowSignal::Minimised, WindowSignal::Minimised})
        events.Apply(s);
    EXPECT_TRUE(events.Paused());
    Step();
    EXPECT_EQ(*log, (Strings{"Game:OnApplicationFocus(false)", "Game:OnApplicationPause(true)"}));
    log->clear();
    events.Apply(WindowSignal::Restored);
    events.Apply(WindowSignal::FocusGained);
    EXPECT_FALSE(events.Paused());
    Step();
    EXPECT_EQ(*log, (Strings{"Game:OnApplicationPause(false)", "Game:OnApplicationFocus(true)"}));
    log->clear();

    events.Apply(WindowSignal::Closed);
    events.Apply(WindowSignal::Closed);
    EXPECT_TRUE(runtime().IsQuitting());
    Step();
    EXPECT_TRUE(runtime().HasQuit());
    ASSERT_FALSE(log->empty());
    EXPECT_EQ(log->front(), "Game:OnApplicationQuit");
}

}  // namespace
