/*
 * Tests the path of SDL events into the engine in three stages: window events reduced to a few
 * signals, signals turned into pause, focus and quit hooks without repeats, and mouse events
 * turned into the primary pointer's state per frame. Small builders make the events by hand. Hook
 * results are read from a recorder's log and pointer results from engine::Input, in both cases
 * after a Step.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "app/window_events.h"
#include "engine/input/input.h"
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
    // Several SDL events share a signal: quitting and closing the window both mean Closed, and the
    // app going to the background counts as Minimised.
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
    // Lets the new object get through its first frame; what that logged is cleared, so the log
    // starts empty.
    Step();
    log->clear();
    // Five signals give two entries: a new ApplicationEvents counts as focused and not paused, so
    // Restored and FocusGained change nothing, and the second Minimised repeats the first.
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
    // The quit is requested at once but carried out in the next Step. Other entries may follow
    // OnApplicationQuit in the log, so just the first one is checked.
    events.Apply(WindowSignal::Closed);
    EXPECT_TRUE(runtime().IsQuitting());
    Step();
    EXPECT_TRUE(runtime().HasQuit());
    ASSERT_FALSE(log->empty());
    EXPECT_EQ(log->front(), "Game:OnApplicationQuit");
}

// ---- input ----

SDL_Event Motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event Button(bool down, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    // SDL_TOUCH_MOUSEID here marks a mouse event SDL made from a touch; 0 stands for an ordinary
    // mouse.
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

class InputEventsTest : public test::EngineTest {};

// Each pump is the window's events between two frames; a frame runs after
// each pump unless the pump is marked as one of a minimised window.
TEST_F(InputEventsTest, EveryPressIsSeenWhereItHappenedAndNoFrameWaitsBehindEmptyPumps) {
    struct Pump {
        std::vector<SDL_Event> events;
        bool frame = true;
    };
    // The frames list holds one text for each pump that runs a frame. Heights are flipped within
    // the 720 high window: a click at y 600 is seen at 720 - 600 = 120. A press and release in one
    // pump still take two frames, so the empty pump after them shows the up.
    struct Case {
        const char* name;
        std::vector<Pump> pumps;
        std::vector<std::string> frames;
    } cases[] = {
        {"a move, then a click at once",
         {{{Motion(100, 700), Button(true, 300, 600), Button(false, 300, 600)}}, {{}}},
         {"down 300,120", "up 300,120"}},
        {"clicks of a quick mouse, one after another",
         {{{Button(true, 100, 700), Button(false, 100, 700)}},
          {{}},
          {{Motion(300, 600), Button(true, 300, 600), Button(false, 300, 600)}},
          {{}}},
         {"down 100,20", "up 100,20", "down 300,120", "up 300,120"}},
        {"pumps of a minimised window hold nothing back",
         {{{}, false}, {{}, false}, {{}, false}, {{Motion(300, 600), Button(true, 300, 600)}}},
         {"down 300,120"}},
        {"mouse events made from touches are left out",
         {{{Button(true, 50, 50, SDL_TOUCH_MOUSEID), Motion(300, 600)}}},
         {"hover 300,120"}},
    };
    for (const auto& c : cases) {
        // Input is shared by the whole program, so state left by one case could show in the next.
        engine::Input::Reset();
        InputEvents input(1280, 720);
        std::vector<std::string> seen;
        for (const Pump& pump : c.pumps) {
            for (const SDL_Event& e : pump.events) input.Forward(e);
            input.EndPump();
            if (!pump.frame) continue;
            Step();
            const auto& p = engine::Input::PrimaryPointer();
            // Down and up win over held, so a pointer that is both down and held reads as down.
            seen.push_back(std::string(p.down ? "down" : p.up ? "up" : p.held ? "held" : "hover") + " " +
                           std::to_string(static_cast<int>(p.position.x)) + "," +
                           std::to_string(static_cast<int>(p.position.y)));
        }
        EXPECT_EQ(seen, c.frames) << c.name;
    }
}

}  // namespace
