/*
 * Checks that a seed fixes the whole sequence of draws and that ranges keep to their bounds, the
 * integer form leaving out its upper one. Each test seeds first, because the generator's state is
 * global.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/core/Random.h"

using engine::Random;

TEST(RandomTest, SameSeedReplaysTheSameDraws) {
    Random::InitState(7);
    std::array<float, 8> first{};
    for (float& v : first) {
        v = Random::value();
    }
    Random::InitState(7);
    for (float v : first) {
        EXPECT_EQ(Random::value(), v);
    }
    Random::InitState(8);
    EXPECT_NE(Random::value(), first[0]);
}

TEST(RandomTest, RangesStayInsideTheirBoundsAndReachEveryWholeNumber) {
    Random::InitState(1);
    std::array<int, 4> seen{};
    for (int i = 0; i < 4000; ++i) {
        float f = Random::Range(-1.f, 1.f);
        ASSERT_GE(f, -1.f);
        ASSERT_LE(f, 1.f);
        int n = Random::Range(1, 5);  // 1 … 4
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 4);
        ++seen[static_cast<size_t>(n - 1)];
    }
    for (int count : seen) {
        EXPECT_GT(count, 800);  // about 1000 each
    }
    // An empty or reversed range returns its first bound instead of failing.
    EXPECT_EQ(Random::Range(3, 3), 3);
    EXPECT_EQ(Random::Range(3, 1), 3);
}
