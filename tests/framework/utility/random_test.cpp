/*
 * Tests a shuffled list that hands out its elements in cycles, and weighted picking by index.
 * Weights become rising cumulative shares, and a binary search maps a draw between 0 and 1 to an
 * index. Scripted draws replace chance where an exact index is expected; the list tests compare
 * sorted contents or positions instead.
 */
#include "engine/math/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "framework/utility/random_list.h"
#include "framework/utility/weighted_random.h"
#include "tests/support/engine_test.h"

namespace {

using Zell::WeightedRandom;
using Zell::Utility::RandomList;

class RandomTest : public test::EngineTest {};

TEST_F(RandomTest, ListGivesEachElementOncePerCycleAndReshufflesOnlyAfterTwoMore) {
    RandomList<int> list{1, 2, 3};
    std::vector<int> cycle;
    for (int i = 0; i < 3; ++i) cycle.push_back(list.Get());
    EXPECT_EQ(list.last_shuffled, 3);
    std::vector<int> sorted = cycle;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3}));
    // The first after a shuffle is position 1; position 0 ends the cycle.
    EXPECT_EQ(cycle.back(), list[0]);
    EXPECT_EQ(list.index(), 0);

    std::vector<int> order(list.begin(), list.end());
    // Growing from 3 to 4 keeps the old order and cycle; at 5 the size is two past last_shuffled,
    // so the next Get shuffles and starts again at position 1.
    list.push_back(4);
    list.Get();
    EXPECT_EQ(list.last_shuffled, 3) << "one more element keeps the cycle";
    EXPECT_TRUE(std::equal(order.begin(), order.end(), list.begin()));

    list.push_back(5);
    list.Get();
    EXPECT_EQ(list.last_shuffled, 5);
    EXPECT_EQ(list.index(), 1);

    // A negative last_shuffled marks a pending shuffle, which the next Get carries out and
    // replaces with the real size, 5.
    list.ForceShuffle();
    EXPECT_EQ(list.last_shuffled, -3);
    list.Get();
    EXPECT_EQ(list.last_shuffled, 5);
}

TEST_F(RandomTest, EmptyListGivesTheDefault) {
    RandomList<std::string> names;
    EXPECT_EQ(names.Get(), "");
    RandomList<std::shared_ptr<int>> refs(4);
    EXPECT_EQ(refs.Get(), nullptr);
}

TEST_F(RandomTest, LookupsAndBinarySearch) {
    // Each entry is the running sum over the total of 4: 1/4, 2/4, 4/4.
    const auto lookups = WeightedRandom::CalcLookups({1, 1, 2});
    ASSERT_EQ(lookups.size(), 3u);
    EXPECT_FLOAT_EQ(lookups[0], 0.25f);
    EXPECT_FLOAT_EQ(lookups[1], 0.5f);
    EXPECT_FLOAT_EQ(lookups[2], 1.0f);

    struct Case {
        float needle;
        int index;
    };
    // The result is the first entry not below the needle: 0.25 hits index 0 exactly, 0.3 goes on
    // to 1, and 1.5 beyond the end is held to the last index.
    for (const Case& c : {Case{0.3f, 1}, Case{0.25f, 0}, Case{0.9f, 2}, Case{0.5f, 1}, Case{0.0f, 0},
                          Case{1.0f, 2}, Case{1.5f, 2}})
        EXPECT_EQ(WeightedRandom::BinarySearch(c.needle, lookups), c.index) << "needle " << c.needle;
    EXPECT_EQ(WeightedRandom::BinarySearch(0.7f, {1.0f}), 0);
    EXPECT_EQ(WeightedRandom::BinarySearch(0.7f, {}), 0);
}

TEST_F(RandomTest, RandomIndexFollowsTheDrawAndRefusesNothingToChoose) {
    engine::Random::Script({0.1f, 0.4f, 0.99f});
    EXPECT_EQ(WeightedRandom::RandomW({1, 1, 2}), 0);
    EXPECT_EQ(WeightedRandom::RandomW({1, 1, 2}), 1);
    EXPECT_EQ(WeightedRandom::RandomW({1, 1, 2}), 2);

    EXPECT_EQ(WeightedRandom::PrecalculatedRandomW({}), -1);
    EXPECT_EQ(WeightedRandom::RandomW({}), -1);
    EXPECT_EQ(WeightedRandom::RandomW({0, 0, 0}), -1);
    // A zero total must give zeros here, not the NaN of 0/0.
    for (float v : WeightedRandom::CalcLookups({0, 0})) EXPECT_EQ(v, 0.0f);
}

}  // namespace
