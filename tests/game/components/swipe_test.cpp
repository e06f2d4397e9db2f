// Swipe directions, one swipe per press, clicks and double clicks.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene_object.h"
#include "game/widgets/swipe_input.h"
#include "tests/game/components/fixture.h"
#include "tests/support/input.h"

namespace {

using Varnel::Swipe;

// Feeds pointer presses, moves and releases to a swipe detector and compares the events it raises,
// each recorded as one letter in a shared string. U, D, L and R are swipes, v and ^ the press and
// release, c a click and 2 a double click. Because the letters are appended as events fire, a
// comparison checks order and count together. Tests clear the string before the part they measure.
class SwipeTest : public comptest::RoomTest {
protected:
    void SetUp() override {
        RoomTest::SetUp();
        StartIn();
        engine::SceneObject::Create("Swipe")->AddComponent<Swipe>();
        // The events are static members of Swipe, so handlers are attached through the class and
        // need no reference to the component.
        Swipe::OnSwipeUp += engine::Action<>([this] { seen += "U"; });
        Swipe::OnSwipeDown += engine::Action<>([this] { seen += "D"; });
        Swipe::OnSwipeLeft += engine::Action<>([this] { seen += "L"; });
        Swipe::OnSwipeRight += engine::Action<>([this] { seen += "R"; });
        Swipe::OnMouseClickUp += engine::Action<engine::Vector3>([this](engine::Vector3) { seen += "c"; });
        Swipe::OnMouseDoubleClick += engine::Action<engine::Vector3>([this](engine::Vector3) { seen += "2"; });
        Swipe::OnSwipeMouseDown += engine::Action<engine::Vector3>([this](engine::Vector3) { seen += "v"; });
        Swipe::OnSwipeMouseUP += engine::Action<engine::Vector3>([this](engine::Vector3) { seen += "^"; });
        RunFor(1);
    }
    // Press at the centre, move by (dx, dy), release.
    std::string Drag(float dx, float dy) {
        seen.clear();
        test::Input::Press(start);
        Step();
        test::Input::MoveTo({start.x + dx, start.y + dy});
        Step();
        // Copied before the release, so the result holds the press and a possible swipe, but never
        // the letters that the release adds.
        std::string during = seen;
        test::Input::Release();
        Step();
        // Longer than the double-click window of a third of a second, so the next press is not
        // paired with this one.
        RunFor(0.5f);
        return during;
    }
    engine::Vector2 start{640, 360};
    std::string seen;
};

TEST_F(SwipeTest, DirectionTable) {
    struct Row {
        float dx, dy;
        const char* expected;
    };
    // In these rows a swipe needs more than 10 along its axis: 11, 0 is a right swipe and 10, -8
    // is none. Diagonals such as 50, 50 go to the vertical direction. A vertical swipe also needs
    // some sideways movement: 0.5, -40 gives nothing, while 3, 40 counts as up. A horizontal one
    // has no such need.
    const Row rows[] = {
        {50, 5, "vR"},     {-50, 5, "vL"},    {20, -30, "vD"},  {50, 50, "vU"},   {-50, -50, "vD"},
        {-50, 50, "vU"},   {3, 40, "vU"},     {0, 40, "v"},     {-3, 40, "vU"},   {-0.5f, 40, "v"},
        {10, 40, "vU"},    {-10, -40, "vD"},  {0.5f, -40, "v"}, {5, 5, "v"},      {-10, 5, "v"},
        {10, -8, "v"},     {4, 12, "vU"},     {-9, 11, "vU"},   {9, -11, "vD"},   {11, 0, "vR"},
    };
    for (const Row& r : rows) EXPECT_EQ(Drag(r.dx, r.dy), r.expected) << r.dx << ", " << r.dy;
}

TEST_F(SwipeTest, OneSwipePerPressHoweverFarTheFingerGoesOn) {
    test::Input::Press(start);
    Step();
    seen.clear();
    // The first move of 50 already raises R; at 120 and 300 the same press is spent and adds
    // nothing.
    for (float x : {50.0f, 120.0f, 300.0f}) {
        test::Input::MoveTo({start.x + x, start.y + 5});
        Step();
    }
    test::Input::Release();
    Step();
    EXPECT_EQ(seen, "R^") << "a release far from the press is no click";
}

TEST_F(SwipeTest, SecondTapWithinAThirdOfASecondIsADoubleClick) {
    seen.clear();
    test::Input::Tap(start);
    StepFrames(3);
    test::Input::Tap(start);
    StepFrames(3);
    // The second tap reports 2 in place of c, not in addition to it.
    EXPECT_EQ(seen, "v^cv^2");
    // Lets the window run out, so the third tap counts as a first one again and gives a plain
    // click.
    RunFor(0.5f);
    seen.clear();
    test::Input::Tap(start);
    StepFrames(3);
    EXPECT_EQ(seen, "v^c");
}

}  // namespace
