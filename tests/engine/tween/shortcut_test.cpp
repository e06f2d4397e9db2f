// Punch, jump, path and rotation maths, on plain vectors.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/mathf.h"
#include "engine/tween/shortcuts.h"
#include "tests/engine/tween/tween_fixture.h"

namespace {

using namespace engine::tween;
using engine::Vector3;

// Runs shortcut tweens on one shared Vector3 and compares it, frame by frame, with positions
// worked out in the test. The getter and setter capture the fixture, so a tween reads and writes
// the member v, and a test must set v before the first frame, when the start is read. Where two
// tweens follow each other in one test, the first is killed before v is reused.
class ShortcutTest : public test::TweenTest {
protected:
    Vector3 v;
    Getter<Vector3> Get() {
        return [this] { return v; };
    }
    Setter<Vector3> Set() {
        return [this](Vector3 x) { v = x; };
    }
};

void ExpectNear(const Vector3& a, const Vector3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

TEST_F(ShortcutTest, PunchFollowsTheFormulaAndEndsOnTheStart) {
    v = {1, 2, 3};
    const Vector3 start = v, punch{2, 0, -1};
    const int vibrato = 2;
    const float elasticity = 0.5f;
    Punch(Get(), Set(), punch, 1.0f, vibrato, elasticity).SetEase(Ease::InExpo);  // punches ignore the ease
    // Eight steps of 0.125 s add up to exactly the 1 s duration.
    for (int frame = 1; frame <= 8; ++frame) {
        Frame(0.125f);
        float u = frame * 0.125f;
        // Vibrato 2 means two full sine waves, fading as 1 - u. At frame 1 the wave is 1, so x = 1
        // + 2 * 0.875 = 2.75. At frame 3 it is -1, halved by the elasticity, so x = 1 - 2 * 0.3125
        // = 0.375.
        float wave = std::sin(2 * engine::math::PI * vibrato * u);
        if (wave < 0) wave *= elasticity;
        Vector3 expected = frame == 8 ? start : start + punch * ((1 - u) * wave);
        ExpectNear(v, expected, "punch");
    }
    EXPECT_EQ(v, start);
}

TEST_F(ShortcutTest, JumpFormula) {
    v = {0, 1, 0};
    const Vector3 end{4, 3, 2};
    const float power = 2;
    Jump(Get(), Set(), end, power, 2, 1.0f).SetEase(Ease::Linear);
    for (int frame = 1; frame <= 8; ++frame) {
        Frame(0.125f);
        float u = frame * 0.125f;
        // Progress within the current one of two jumps. At u = 0.25, f is 0.5 and the arc adds the
        // full power: y = 1 + 0.5 + 2 = 3.5. At u = 0.5, f is back to 0 and y is 2, on the
        // straight line.
        float f = 2 * u - std::floor(2 * u);
        Vector3 expected{4 * u, 1 + 2 * u + power * 4 * f * (1 - f), 2 * u};
        ExpectNear(v, expected, "jump");
    }
    EXPECT_EQ(v, end);
}

TEST_F(ShortcutTest, LinearPathAtConstantSpeedWithWaypoints) {
    v = {0, 0, 0};
    std::vector<int> reached;
    // Legs of 1, 3 and 4 units: 8 in all.
    PathTo(Get(), Set(), {{1, 0, 0}, {1, 3, 0}, {5, 3, 0}}, 1.0f)
        .SetEase(Ease::Linear)
        .OnWaypointChange([&](int i) { reached.push_back(i); });
    Frame(0.1875f);  // 1.5 units: past waypoint 1
    ExpectNear(v, {1, 0.5f, 0}, "1.5 of 8");
    // Index 0 is the start point and is reported too.
    EXPECT_EQ(reached, (std::vector<int>{0, 1}));
    Frame(0.1875f);  // 3 units
    ExpectNear(v, {1, 2, 0}, "3 of 8");
    Frame(0.25f);  // 5 units: past waypoint 2
    ExpectNear(v, {2, 3, 0}, "5 of 8");
    EXPECT_EQ(reached, (std::vector<int>{0, 1, 2}));
    Frames(2, 0.25f);
    EXPECT_EQ(v, Vector3(5, 3, 0));
    EXPECT_EQ(reached, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(ShortcutTest, PathSpeedBasedUsesItsLengthAndCatmullRomPassesTheWaypoints) {
    v = {0, 0, 0};
    // With speed-based timing 7 is units per second. The legs are 3 + 4 = 7 units long, so the
    // duration becomes 1 s and a quarter of it covers 1.75 units.
    Tween t = PathTo(Get(), Set(), {{3, 0, 0}, {3, 4, 0}}, 7.0f).SetSpeedBased().SetEase(Ease::Linear);
    Frame(0.25f);
    EXPECT_FLOAT_EQ(t.Duration(), 1.0f);
    ExpectNear(v, {1.75f, 0, 0}, "speed-based");
    t.Kill();

    v = {0, 0, 0};
    std::vector<int> reached;
    PathTo(Get(), Set(), {{2, 2, 0}, {4, 0, 0}}, 1.0f, PathType::CatmullRom, 20)
        .SetEase(Ease::Linear)
        .OnWaypointChange([&](int i) { reached.push_back(i); });
    Frames(2, 0.25f);  // half the length of a symmetric curve: its middle waypoint
    EXPECT_NEAR(v.x, 2.0f, 0.02f);
    EXPECT_NEAR(v.y, 2.0f, 0.02f);
    Frames(2, 0.25f);
    EXPECT_EQ(reached, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(v, Vector3(4, 0, 0));
}

TEST_F(ShortcutTest, RotateModes) {
    struct Row {
        RotateMode mode;
        bool relative;
        Vector3 from, to;
        float halfway;  // z angle written at half time
    } rows[] = {
        {RotateMode::Shortest, false, {0, 0, 0}, {0, 0, -225}, 67.5f},  // 135 anticlockwise
        {RotateMode::Shortest, false, {0, 0, 350}, {0, 0, 10}, 360.0f},
        {RotateMode::Exact, false, {0, 0, 0}, {0, 0, -225}, -112.5f},
        {RotateMode::Exact, true, {0, 0, 90}, {0, 0, 720}, 450.0f},
        {RotateMode::Shortest, true, {0, 0, 90}, {0, 0, 360}, 90.0f},
    };
    // Angles are written unwrapped: 350 to 10 goes up by 20, so halfway is 360, not 0. A relative
    // Shortest turn of 360 reduces to nothing and stays at 90, while Exact keeps all 720.
    for (auto& r : rows) {
        v = r.from;
        Tween t = RotateTo(Get(), Set(), r.to, 1.0f, r.mode).SetEase(Ease::Linear).SetRelative(r.relative);
        Frames(2, 0.25f);
        EXPECT_NEAR(v.z, r.halfway, 1e-3f) << r.to.z;
        t.Kill();
    }
}

}  // namespace
