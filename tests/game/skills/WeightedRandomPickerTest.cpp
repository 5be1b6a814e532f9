/*
 * Pins down how a weighted picker turns a number into an item and how it keeps its items and
 * weights. The items lie in position order on a scale from 0 to the sum of the weights, each as
 * wide as its weight. Passing a value to `GetRandomPick` tests that mapping exactly, while calling
 * it without one draws from the seeded generator. Each test builds its own pickers, so the tests
 * share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "game/skills/WeightedRandomPicker.h"

namespace {

// Returns the message of what `call` throws, or an empty string if it returns normally, so a
// missing exception fails the comparison with the expected text. Only types derived from
// `std::exception` are caught.
std::string ErrorOf(auto&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// Weights 1, 2, 1: the scale 0 … 4 is cut at 1 and 3, and a boundary belongs to the later item.
TEST(WeightedRandomPicker, ValuesOnTheCumulativeScaleLandOnTheirItems) {
    WeightedRandomPicker<std::string> picker(1);
    picker.Add({{"a", 1}, {"b", 2}, {"c", 1}});
    // Values outside the scale are limited to its ends: -1 gives the first item, 57 the last.
    const struct {
        double value;
        const char* item;
    } cases[] = {
        {0, "a"},        {0.999999, "a"}, {1.0, "b"}, {2.999999, "b"}, {3.0, "c"},
        {3.999999, "c"}, {4.0, "c"},      {57, "c"},  {-1, "a"},       {-1e9, "a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(picker.GetRandomPick(c.value), c.item) << c.value;
    }
    // Picking does not use items up: the sum is still 4 after the ten picks.
    EXPECT_DOUBLE_EQ(picker.SumOfWeights(), 4);
}

TEST(WeightedRandomPicker, AValueAboveTheSumPicksTheLastItemThatCanBeDrawn) {
    WeightedRandomPicker<int> picker(1);
    // The sum is 2 and item 3 has no width, so 10 falls back to item 2.
    picker.Add({{1, 1}, {2, 1}, {3, 0}});
    EXPECT_EQ(picker.GetRandomPick(10), 2);
    EXPECT_EQ(picker.GetRandomPick(0), 1);
    // With item 1 at zero width, item 2 starts at 0 and takes that value.
    picker.ModifyWeight(1, 0);
    EXPECT_EQ(picker.GetRandomPick(0), 2);

    // Weights this large once lost the step below the sum in rounding and threw instead.
    WeightedRandomPicker<int> heavy(1);
    // The sum is 1.1e9, where neighbouring doubles lie about 2.4e-7 apart; subtracting 1e-7 there
    // would leave the value unchanged.
    heavy.Add({{1, 1e8}, {2, 1e9}, {3, 0}});
    EXPECT_EQ(heavy.GetRandomPick(heavy.SumOfWeights()), 2);
    EXPECT_EQ(heavy.GetRandomPick(1e12), 2);
}

TEST(WeightedRandomPicker, FailuresCarryTheirMessages) {
    WeightedRandomPicker<int> empty(1);
    EXPECT_EQ(ErrorOf([&] { empty.GetRandomPick(); }), "Unreachable - [Random Value : 0, Current Value : 0]");

    WeightedRandomPicker<int> zeros(1);
    zeros.Add({{1, 0}, {2, 0}});
    // The message shows 0 although 0.5 was passed, because the value is first limited to the sum,
    // which is 0 here.
    EXPECT_EQ(ErrorOf([&] { zeros.GetRandomPick(0.5); }),
              "Unreachable - [Random Value : 0, Current Value : 0]");

    WeightedRandomPicker<int> picker(1);
    picker.Add(7, 1);
    EXPECT_EQ(ErrorOf([&] { picker.Remove(8); }), "[8] 아이템이 목록에 존재하지 않습니다.");
    EXPECT_EQ(ErrorOf([&] { picker.ModifyWeight(8, 2); }), "[8] 아이템이 목록에 존재하지 않습니다.");
    EXPECT_THROW(picker.GetWeight(8), std::out_of_range);
    // Adding an item already present is an error, not an update; `ModifyWeight` is the way to
    // change a weight.
    EXPECT_THROW(picker.Add(7, 3), std::invalid_argument);
    EXPECT_DOUBLE_EQ(picker.GetWeight(7), 1);  // the failed add changed nothing
    EXPECT_EQ(picker.Count(), 1u);
}

TEST(WeightedRandomPicker, NewItemsTakeTheMostRecentlyFreedPosition) {
    WeightedRandomPicker<char> picker(1);
    picker.Add({{'a', 1}, {'b', 1}, {'c', 1}, {'d', 1}});
    picker.Remove('b');
    picker.Remove('d');
    picker.Add('x', 1);  // where 'd' was
    picker.Add('y', 1);  // where 'b' was
    picker.Add('z', 1);  // at the end
    std::string order;
    for (const auto& [item, weight] : picker.GetItemDictReadonly()) {
        order += item;
    }
    EXPECT_EQ(order, "aycxz");
    // All weights are 1, so 1.5 falls in the second position, which `y` took over from `b`.
    EXPECT_EQ(picker.GetRandomPick(1.5), 'y');
}

TEST(WeightedRandomPicker, TheSameSeedDrawsTheSameSequence) {
    WeightedRandomPicker<int> first(42);
    WeightedRandomPicker<int> second(42);
    WeightedRandomPicker<int> other(43);
    for (int i = 0; i < 10; ++i) {
        // The items go in with the same weights and in the same order, because positions as well
        // as the seed decide what a draw returns.
        first.Add(i, 1 + i % 3);
        second.Add(i, 1 + i % 3);
        other.Add(i, 1 + i % 3);
    }
    std::vector<int> a, b, c;
    for (int i = 0; i < 50; ++i) {
        a.push_back(first.GetRandomPick());
        b.push_back(second.GetRandomPick());
        c.push_back(other.GetRandomPick());
    }
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);

    first.ReSeed(7);
    second.ReSeed(7);
    EXPECT_EQ(first.GetRandomPick(), second.GetRandomPick());
}

TEST(WeightedRandomPicker, NormalisedWeightsFollowEveryChange) {
    WeightedRandomPicker<int> picker(1);
    picker.Add(1, 1);
    picker.Add(2, 3);
    EXPECT_DOUBLE_EQ(picker.GetNormalizedWeight(2), 0.75);
    picker.Add(3, 4);
    // Item 2 now has 3 of 8. The share read before the add must not be served again.
    EXPECT_DOUBLE_EQ(picker.GetNormalizedWeight(2), 0.375);
    EXPECT_DOUBLE_EQ(picker.SumOfWeights(), 8);
    picker.Remove(3);
    // Leaves two items of weight 3 each, hence the equal shares of 0.5.
    picker.ModifyWeight(1, 3);
    double total = 0;
    for (const auto& [item, share] : picker.GetNormalizedItemDictReadonly()) {
        EXPECT_DOUBLE_EQ(share, 0.5) << item;
        total += share;
    }
    EXPECT_DOUBLE_EQ(total, 1);
}

// Each item comes up about as often as its weight says.
TEST(WeightedRandomPicker, DrawsFollowTheWeights) {
    WeightedRandomPicker<int> picker(9);
    picker.Add({{0, 1}, {1, 2}, {2, 1}});
    // The items double as indexes here, so they have to be 0, 1 and 2.
    int counts[3] = {};
    const int n = 40000;
    for (int i = 0; i < n; ++i) {
        ++counts[picker.GetRandomPick()];
    }
    // With 40000 draws the standard deviation of a share is at most 0.0025, so 0.015 is at least
    // six of them. The fixed seed makes the result repeatable.
    EXPECT_NEAR(counts[0] / double(n), 0.25, 0.015);
    EXPECT_NEAR(counts[1] / double(n), 0.50, 0.015);
    EXPECT_NEAR(counts[2] / double(n), 0.25, 0.015);
}

}  // namespace
