/*
 * Checks the ease functions point by point: chosen eases against known values, then a range of
 * enum values at both ends and around the middle.
 */
#include "engine/tween/ease.h"

#include <gtest/gtest.h>

namespace {

using engine::tween::Ease;
using engine::tween::Evaluate;

TEST(Eases, KnownValues) {
    struct Row {
        Ease ease;
        float t, expected;
    } rows[] = {
        {Ease::Linear, 0.3f, 0.3f},         {Ease::InQuad, 0.5f, 0.25f},       {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},   {Ease::InOutQuad, 0.75f, 0.875f},  {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.75f, 0.9375f}, {Ease::InQuart, 0.5f, 0.0625f},    {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::OutExpo, 0.5f, 0.96875f},    {Ease::InExpo, 0.5f, 0.03125f},    {Ease::InCirc, 0.6f, 0.2f},
        {Ease::OutCirc, 0.4f, 0.8f},        {Ease::InOutSine, 0.5f, 0.5f},     {Ease::OutSine, 1.0f / 3, 0.5f},
        {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InBounce, 0.5f, 0.234375f}, {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutElastic, 0.075f, 1.0f},
    };
    // InBounce mirrors OutBounce, so their rows at 0.5 add up to 1: 0.234375 + 0.765625.
    for (auto& r : rows) EXPECT_NEAR(Evaluate(r.ease, r.t), r.expected, 1e-5f) << static_cast<int>(r.ease);
}

TEST(Eases, ExactEndsAndContinuousHalves) {
    // Walks the enum by number, so an ease placed after InOutBounce would not be checked.
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        auto e = static_cast<Ease>(i);
        EXPECT_EQ(Evaluate(e, 0.0f), 0.0f) << i;
        EXPECT_EQ(Evaluate(e, 1.0f), 1.0f) << i;
        // Catches in-out eases whose two halves do not meet at 0.5.
        EXPECT_NEAR(Evaluate(e, 0.4999f), Evaluate(e, 0.5001f), 0.02f) << i;
    }
}

}  // namespace
