// Touches, mouse and keys as scripted input delivers them frame by frame.
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/exceptions.h"
#include "tests/support/engine_test.h"
#include "tests/support/input.h"

namespace {

using engine::Input;
using engine::TouchPhase;
using engine::Vector2;

// Turns the input state after each step into a short string, so a whole gesture can be compared as
// a list of frames.
class InputTest : public test::EngineTest {
protected:
    // "-" without a touch, else the phase of touch 0 and the mouse button state.
    std::string Frame() {
        // The touch part comes first and the mouse flags follow. A press frame reads "down held"
        // because both queries are true in it, while a release frame reads "up" without "held".
        std::string s = Input::TouchCount() == 0 ? "-" : Phase(Input::GetTouch(0).Phase());
        s += Input::GetMouseButtonDown(0) ? " down" : "";
        s += Input::GetMouseButton(0) ? " held" : "";
        s += Input::GetMouseButtonUp(0) ? " up" : "";
        return s;
    }
    static std::string Phase(TouchPhase p) {
        // Indexed by the enum's numeric value, so the order here must match the declaration of
        // TouchPhase.
        const char* names[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
        return names[static_cast<int>(p)];
    }
    // Steps before it reads, so the first entry is the state after one frame has consumed input.
    std::vector<std::string> Run(int frames) {
        std::vector<std::string> out;
        for (int i = 0; i < frames; ++i) {
            Step();
            out.push_back(Frame());
        }
        return out;
    }
};

// Covers both directions of emulation, mouse to touch and touch to mouse, and presses too short to
// span a frame.
TEST_F(InputTest, MouseAndTouchEmulateEachOther) {
    // A script queues its whole gesture up front. The frames are played back afterwards, one
    // queued batch per step.
    struct Case {
        const char* name;
        bool touchFromMouse;
        std::function<void()> script;
        std::vector<std::string> frames;
    } cases[] = {
        {"mouse press, move, hold, release",
         true,
         [] {
             // The bare EndFrame after the move queues a frame without events, which is the one
             // expected as "Stationary".
             test::Input::Press({10, 10});
             test::Input::MoveTo({20, 10});
             engine::PlatformInput::EndFrame();
             test::Input::Release();
         },
         {"Began down held", "Moved held", "Stationary held", "Ended up", "-"}},
        {"mouse without touch emulation",
         false,
         [] {
             // With emulation off no touch appears, so each frame starts with "-" while the button
             // still goes down and up.
             test::Input::Tap({10, 10});
         },
         {"- down held", "- up", "-"}},
        {"a finger drives the mouse button",
         true,
         [] {
             // Only touch events are sent, yet the expected frames also show the mouse button
             // going down, held and up.
             test::Input::Touch(0, TouchPhase::Began, {5, 5});
             test::Input::Touch(0, TouchPhase::Moved, {6, 5});
             test::Input::Touch(0, TouchPhase::Ended, {6, 5});
         },
         {"Began down held", "Moved held", "Ended up", "-"}},
        // Pressed and released between two frames, as a quick click or a touchpad tap is.
        {"a click within one frame",
         false,
         [] {
             // Both events land in one batch. The release has to be put off to the following
             // frame, or no frame would show the button held.
             engine::PlatformInput::MouseButton(0, true, {10, 10});
             engine::PlatformInput::MouseButton(0, false, {10, 10});
             engine::PlatformInput::EndFrame();
         },
         {"- down held", "- up", "-"}},
        {"a click within one frame, emulated as a touch",
         true,
         [] {
             engine::PlatformInput::MouseButton(0, true, {10, 10});
             engine::PlatformInput::MouseButton(0, false, {10, 10});
             engine::PlatformInput::EndFrame();
         },
         {"Began down held", "Ended up", "-"}},
        {"a tap within one frame",
         true,
         [] {
             // The same split applies to real touches: Began and Ended arrive together but are
             // seen one frame apart.
             engine::PlatformInput::TouchEvent(0, TouchPhase::Began, {5, 5});
             engine::PlatformInput::TouchEvent(0, TouchPhase::Ended, {5, 5});
             engine::PlatformInput::EndFrame();
         },
         {"Began down held", "Ended up", "-"}},
    };
    for (auto& c : cases) {
        // Nothing is reset between rows. Each expected list ends with an idle "-" frame, so the
        // next row starts with nothing pressed.
        Input::SetTouchFromMouse(c.touchFromMouse);
        c.script();
        EXPECT_EQ(Run(static_cast<int>(c.frames.size())), c.frames) << c.name;
    }
}

// Each press, release and move is seen at the position it carries, whatever else
// arrived between the same two frames, and a split never holds later frames back.
TEST_F(InputTest, EveryPressAndReleaseIsSeenWhereItHappened) {
    using engine::PlatformInput;
    // The points differ only in x, so the x coordinate alone tells where an event was seen.
    const Vector2 a{100, 10}, b{300, 10};
    using Pump = std::function<void()>;
    // These helpers return closures, so the table can list events that fire only when the loop
    // reaches them. The point is captured by value because the closure outlives the parameter.
    auto mv = [](Vector2 p) { return [p] { PlatformInput::MouseMove(p); }; };
    auto dn = [](Vector2 p) { return [p] { PlatformInput::MouseButton(0, true, p); }; };
    auto up = [](Vector2 p) { return [p] { PlatformInput::MouseButton(0, false, p); }; };
    auto touch = [](TouchPhase phase, Vector2 p) { return [phase, p] { PlatformInput::TouchEvent(0, phase, p); }; };
    // Expected frames can outnumber the pumps. Two clicks in one pump are six events, which unfold
    // into four frames: down and up at 100, then down and up at 300.
    struct Case {
        const char* name;
        std::vector<std::vector<Pump>> pumps;  // the events between two frames, frame by frame
        std::vector<std::string> frames;
    } cases[] = {
        {"a move and the press after it", {{mv(a)}, {mv(b), dn(b)}, {up(b)}}, {"hover 100", "down 300", "up 300"}},
        {"a press and the move after it", {{dn(a), mv(b)}, {}, {up(b)}}, {"down 100", "held 300", "up 300"}},
        {"a click and a move away", {{mv(a), dn(a), up(a), mv(b)}}, {"down 100", "up 100", "hover 300"}},
        {"two clicks between two frames",
         {{mv(a), dn(a), up(a), mv(b), dn(b), up(b)}},
         {"down 100", "up 100", "down 300", "up 300"}},
        {"a quick click holds no later frame back",
         {{mv(a), dn(a), up(a)}, {}, {mv(b), dn(b)}, {up(b)}},
         {"down 100", "up 100", "down 300", "up 300"}},
        {"a finger down, moved and up between two frames",
         {{touch(TouchPhase::Began, a), touch(TouchPhase::Moved, b), touch(TouchPhase::Ended, b)}},
         {"down 100", "up 300"}},
    };
    for (auto& c : cases) {
        // Rows here end on an up or hover frame, not an idle one, so the state is cleared before
        // each.
        Input::Reset();
        std::vector<std::string> seen;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            // After the last pump the loop keeps stepping without new events, which lets the
            // frames left over from a split play out.
            if (i < c.pumps.size()) {
                for (auto& e : c.pumps[i]) e();
                PlatformInput::EndFrame();
            }
            Step();
            const auto& p = Input::PrimaryPointer();
            // The first flag set wins, so a press frame reads as "down" even when held is set as
            // well.
            seen.push_back(std::string(p.down ? "down" : p.up ? "up" : p.held ? "held" : "hover") + " " +
                           std::to_string(static_cast<int>(p.position.x)));
        }
        EXPECT_EQ(seen, c.frames) << c.name;
    }
}

// Relies on mouse presses being emulated as touches, which the test does not switch on itself.
TEST_F(InputTest, EndedTouchKeepsItsPositionAndMouseKeepsTheLastPoint) {
    test::Input::Press({100, 200});
    test::Input::Release({110, 210});
    // The first step takes the press and the second the release. An ended touch stays listed for
    // that one frame, with the release position.
    Step();
    Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).Phase(), TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).Position(), (Vector2{110, 210}));
    Step();
    EXPECT_EQ(Input::TouchCount(), 0);
    // The pointer position outlives the touch, but asking for touch 0 when there is none throws.
    EXPECT_EQ(Input::MousePosition(), (engine::Vector3{110, 210, 0}));
    EXPECT_THROW(Input::GetTouch(0), engine::ArgumentOutOfRangeException);
}

TEST_F(InputTest, KeysAreDownForOneFrameAndBackIsEscape) {
    test::Input::Back();
    Step();
    EXPECT_TRUE(Input::GetKeyDown(engine::KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(engine::KeyCode::Escape));
    EXPECT_TRUE(Input::AnyKeyDown());
    // No release is scripted here: the key goes up by itself on the following frame.
    Step();
    EXPECT_FALSE(Input::GetKeyDown(engine::KeyCode::Escape));
    EXPECT_TRUE(Input::GetKeyUp(engine::KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(engine::KeyCode::Escape));
    // Pins numeric values, so an enumerator inserted in a way that shifts the later ones fails
    // here.
    EXPECT_EQ(static_cast<int>(engine::KeyCode::F12), 293);
    EXPECT_EQ(static_cast<int>(engine::KeyCode::Z), 122);
    EXPECT_EQ(static_cast<int>(engine::KeyCode::LeftArrow), 276);
}

TEST_F(InputTest, SecondFingerIsReportedBesideTheFirst) {
    test::Input::Touch(0, TouchPhase::Began, {1, 1});
    Step();
    // Neither call ends the frame, so a new finger and a lifted one share the same step.
    engine::PlatformInput::TouchEvent(3, TouchPhase::Began, {50, 50});
    engine::PlatformInput::TouchEvent(0, TouchPhase::Ended, {1, 1});
    Step();
    // The ended finger keeps index 0 for its last frame. The index is a place in the list, not the
    // finger id, which is 3 for the second entry.
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).Phase(), TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(1).FingerId(), 3);
    Step();
    // Once the first finger is gone, the second moves down to index 0, and it is Stationary
    // because no event reached it.
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).Phase(), TouchPhase::Stationary);
}

}  // namespace
