/*
 * Pins the scalar helpers at the inputs where implementations tend to differ: halves, negative
 * values, angle wraparound, and numbers that do not fit an int.
 */
#include "engine/math/mathf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace engine {
namespace {

// Halves go to the even neighbor, so 2.5 rounds to 2 and 3.5 to 4.
TEST(Mathf, RoundingTable) {
    struct Case {
        float x;
        int round, floor, ceil;
    };
    const Case cases[] = {
        {2.5f, 2, 2, 3},   {3.5f, 4, 3, 4}, {-2.5f, -2, -3, -2}, {-3.5f, -4, -4, -3},
        {0.5f, 0, 0, 1},   {1.5f, 2, 1, 2}, {2.49f, 2, 2, 3},    {2.51f, 3, 2, 3},
        {-0.5f, 0, -1, 0}, {0.0f, 0, 0, 0}, {7.0f, 7, 7, 7},     {-0.2f, 0, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(math::RoundToInt(c.x), c.round);
        // Negative zero compares equal to zero, so the rows for -0.5 and -0.2 pass with either
        // sign.
        EXPECT_EQ(math::Round(c.x), static_cast<float>(c.round));
        EXPECT_EQ(math::FloorToInt(c.x), c.floor);
        EXPECT_EQ(math::CeilToInt(c.x), c.ceil);
    }
}

TEST(Mathf, ScalarHelpers) {
    EXPECT_EQ(math::Sign(0.0f), 1.0f);
    EXPECT_EQ(math::Sign(-0.001f), -1.0f);
    EXPECT_EQ(math::Lerp(0, 10, 1.5f), 10.0f);
    EXPECT_EQ(math::LerpUnclamped(0, 10, 1.5f), 15.0f);
    EXPECT_EQ(math::InverseLerp(2, 2, 5), 0.0f);  // no division by zero
    EXPECT_EQ(math::InverseLerp(0, 10, 2.5f), 0.25f);
    EXPECT_EQ(math::MoveTowards(1, 2, 5), 2.0f);
    EXPECT_EQ(math::MoveTowards(1, -2, 0.5f), 0.5f);
    // Repeat wraps upward for negative input, so -1 with length 3 gives 2.
    EXPECT_FLOAT_EQ(math::Repeat(-1.0f, 3.0f), 2.0f);
    EXPECT_FLOAT_EQ(math::Repeat(7.0f, 3.0f), 1.0f);
    EXPECT_FLOAT_EQ(math::PingPong(3.0f, 2.0f), 1.0f);
    // A full there-and-back trip of length 2 takes 4, so 5 lands where 1 does.
    EXPECT_FLOAT_EQ(math::PingPong(5.0f, 2.0f), 1.0f);
    EXPECT_FLOAT_EQ(math::DeltaAngle(350.0f, 10.0f), 20.0f);
    EXPECT_FLOAT_EQ(math::DeltaAngle(10.0f, 350.0f), -20.0f);
    EXPECT_FLOAT_EQ(math::DeltaAngle(0.0f, 540.0f), 180.0f);
    // The tolerance grows with the size of the operands: 0.5 is close enough at a million, while
    // 0.0001 is too much at 1.
    EXPECT_TRUE(math::Approximately(1000000.0f, 1000000.5f));
    EXPECT_TRUE(math::Approximately(0.1f + 0.2f, 0.3f));
    EXPECT_FALSE(math::Approximately(1.0f, 1.0001f));
    EXPECT_GT(math::Epsilon, 0.0f);
    // Saturates instead of overflowing.
    EXPECT_EQ(math::RoundToInt(3e9f), INT32_MAX);
    EXPECT_EQ(math::FloorToInt(-3e9f), INT32_MIN);
    // NaN has no integer value and is mapped to 0.
    EXPECT_EQ(math::CeilToInt(std::nanf("")), 0);
}

}  // namespace
}  // namespace engine
