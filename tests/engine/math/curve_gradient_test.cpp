/*
 * Samples curves and gradients at chosen times and compares the results with values worked out by
 * hand. It also covers how both order their keys and what they return outside their range or
 * without keys.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/animation_curve.h"
#include "engine/math/gradient.h"

namespace engine {
namespace {

TEST(AnimationCurve, EvaluateTable) {
    AnimationCurve linear = AnimationCurve::Linear(0, 0, 2, 10);
    AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    const float inf = std::numeric_limits<float>::infinity();
    // The infinite tangent on the first key turns the segment into a step: 0.99 still gives 1, and
    // the value jumps to 5 at time 1.
    AnimationCurve step({Keyframe(0, 1, 0, inf), Keyframe(1, 5, 0, 0)});
    AnimationCurve looped = AnimationCurve::Linear(0, 0, 1, 1);
    looped.SetPostWrapMode(WrapMode::Loop);
    AnimationCurve pingPong = AnimationCurve::Linear(0, 0, 1, 1);
    pingPong.SetPostWrapMode(WrapMode::PingPong);
    struct Case {
        const AnimationCurve* curve;
        float t;
        float expected;
    };
    // Times outside a curve clamp to its end values unless a wrap mode is set. At 1.25, Loop
    // restarts at 0.25 and PingPong runs back to 0.75.
    const Case cases[] = {
        {&linear, -1, 0},          {&linear, 0.5f, 2.5f}, {&linear, 1, 5},
        {&linear, 3, 10},          {&ease, 0.5f, 0.5f},   {&ease, 0.25f, 0.15625f},  // 3s^2 - 2s^3
        {&step, 0.99f, 1},         {&step, 1, 5},         {&looped, 1.25f, 0.25f},
        {&pingPong, 1.25f, 0.75f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(c.curve->Evaluate(c.t), c.expected, 1e-5f);
    }
    EXPECT_EQ(AnimationCurve().Evaluate(3), 0.0f);
    EXPECT_EQ(AnimationCurve({Keyframe(1, 7)}).Evaluate(-5), 7.0f);
}

TEST(AnimationCurve, KeysStaySorted) {
    AnimationCurve curve;
    EXPECT_EQ(curve.AddKey(1, 10), 0);
    EXPECT_EQ(curve.AddKey(0, 0), 0);
    EXPECT_EQ(curve.AddKey(0.5f, 3), 1);
    EXPECT_EQ(curve.AddKey(0.5f, 4), -1);
    // Moving the key at time 0 to time 2 re-sorts it, so its new index is 2.
    EXPECT_EQ(curve.MoveKey(0, Keyframe(2, 20)), 2);
    EXPECT_EQ(curve[0].time, 0.5f);
    // Time 1 is taken, so the move is refused and all three keys remain. Removing one then leaves
    // two.
    EXPECT_EQ(curve.MoveKey(0, Keyframe(1, 0)), -1);
    curve.RemoveKey(0);
    EXPECT_EQ(curve.Length(), 2);
}

TEST(Gradient, BlendAndFixed) {
    Gradient g;
    EXPECT_EQ(g.Evaluate(0.3f), Color::White());
    // Keys are given in reverse order and must be sorted by time. A quarter of the way from red to
    // blue leaves 0.75 red.
    g.SetKeys({{Color::Blue(), 1.0f}, {Color::Red(), 0.0f}}, {{1.0f, 0.0f}, {0.0f, 1.0f}});
    Color mid = g.Evaluate(0.25f);
    EXPECT_FLOAT_EQ(mid.r, 0.75f);
    EXPECT_FLOAT_EQ(mid.b, 0.25f);
    EXPECT_FLOAT_EQ(mid.a, 0.75f);
    EXPECT_EQ(g.Evaluate(-1.0f), Color::Red());
    g.SetMode(GradientMode::Fixed);
    // In Fixed mode a key's color applies up to and including its own time, so 0.5 is still red
    // and 0.6 is blue.
    g.SetColorKeys({{Color::Red(), 0.5f}, {Color::Blue(), 1.0f}});
    EXPECT_EQ(g.Evaluate(0.3f).r, 1.0f);
    EXPECT_EQ(g.Evaluate(0.6f).b, 1.0f);
    EXPECT_EQ(g.Evaluate(0.5f).r, 1.0f);
}

}  // namespace
}  // namespace engine
