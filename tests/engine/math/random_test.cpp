/*
 * Pins the random generator to known output, checks the bounds of its ranges, and shows that
 * scripted values replace draws without disturbing it. RandomStream carries its own state, while
 * Random works on shared state, which is why the tests seed it before drawing.
 */
#include "engine/math/random.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

TEST(Random, SeedGivesTheDecidedSequence) {
    // xoshiro128** seeded through splitmix64, worked out independently.
    RandomStream stream(1);
    const uint32_t expected[] = {1695105466u, 1423115009u, 634581793u, 1068227753u};
    for (uint32_t e : expected) EXPECT_EQ(stream.NextUInt(), e);
    stream.Seed(1);
    // Unit uses the top 24 bits divided by 2^24 - 1, so exactly 1.0 can occur.
    EXPECT_FLOAT_EQ(stream.Unit(), (1695105466u >> 8) / 16777215.0f);

    Random::Seed(7);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) first.push_back(Random::Range(0, 1000));
    Random::Seed(7);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::Range(0, 1000), first[i]);
}

TEST(Random, RangeBounds) {
    RandomStream stream(42);
    int seen[4] = {};
    for (int i = 0; i < 4000; ++i) {
        int v = stream.Range(1000, 1004);
        ASSERT_GE(v, 1000);
        ASSERT_LT(v, 1004);
        ++seen[v - 1000];
        float f = stream.Range(-2.0f, 3.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LE(f, 3.0f);
        float u = stream.Unit();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
    // Four values over 4000 draws average 1000 each. The fixed seed makes the outcome repeatable.
    for (int count : seen) EXPECT_GT(count, 800);
    RandomState before = stream.State();
    // An empty or reversed range returns its first bound.
    EXPECT_EQ(stream.Range(5, 5), 5);
    EXPECT_EQ(stream.Range(5, 2), 5);
    EXPECT_EQ(stream.State(), before);                         // no draw
    EXPECT_GE(stream.Range(INT32_MIN, INT32_MAX), INT32_MIN);  // full width does not overflow
    for (int i = 0; i < 200; ++i) {
        EXPECT_LE(stream.InDisc().Magnitude(), 1.0f + 1e-6f);
        EXPECT_LE(stream.InBall().Magnitude(), 1.0f + 1e-6f);
        EXPECT_NEAR(stream.OnSphere().Magnitude(), 1.0f, 1e-5f);
    }
}

TEST(Random, ScriptedValuesThenTheGeneratorResumes) {
    Random::Seed(3);
    RandomStream reference(3);
    // A scripted value is scaled like a real draw: 0.25 over 0 to 10 is 2.5, cut to 2, and 0.5
    // over 2.0 to 4.0 gives 3.
    Random::Script({0.7f, 0.25f, 0.999999f, 1.0f, 0.0f, 0.5f});
    EXPECT_EQ(Random::Unit(), 0.7f);
    EXPECT_EQ(Random::Range(0, 10), 2);
    EXPECT_EQ(Random::Range(0, 10), 9);
    EXPECT_EQ(Random::Range(0, 10), 9);  // 1.0 stays below max
    EXPECT_EQ(Random::Range(1000, 1400), 1000);
    EXPECT_EQ(Random::Range(2.0f, 4.0f), 3.0f);
    // Scripted draws leave the generator where it was.
    EXPECT_EQ(Random::Unit(), reference.Unit());
}

}  // namespace
}  // namespace engine
