/*
 * Checks a circular queue from outside: order must survive wrapping and growth, and steady use
 * must not allocate more room.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/RingQueue.h"

using engine::RingQueue;

namespace {

std::vector<int> Contents(const RingQueue<int>& q) {
    return std::vector<int>(q.begin(), q.end());
}

}  // namespace

TEST(RingQueueTest, KeepsFirstInFirstOutOrderAcrossTheWrapAndGrowth) {
    RingQueue<int> q;
    for (int i = 0; i < 10; ++i) {
        q.push_back(i);
    }
    // Taking out seven moves the front away from the start of the storage, which is what lets the
    // later pushes wrap.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(q.front(), i);
        q.pop_front();
    }
    for (int i = 10; i < 40; ++i) {  // wraps round, then grows while wrapped
        q.push_back(i);
    }
    std::vector<int> expected;
    for (int i = 7; i < 40; ++i) {
        expected.push_back(i);
    }
    EXPECT_EQ(Contents(q), expected);
    EXPECT_EQ(q.size(), expected.size());
    EXPECT_EQ(q[0], 7);
    EXPECT_EQ(q.back(), 39);
}

TEST(RingQueueTest, AQueueAtItsWorkingSizeNeverGrowsAgain) {
    RingQueue<int> q;
    for (int i = 0; i < 80; ++i) {
        q.push_back(i);
    }
    const size_t capacity = q.capacity();
    // Popping before pushing keeps the size from ever passing 80, while the front goes round the
    // storage many times.
    for (int i = 0; i < 10000; ++i) {
        q.pop_front();
        q.push_back(i);
    }
    EXPECT_EQ(q.capacity(), capacity);
    EXPECT_EQ(q.size(), 80u);
    q.clear();
    EXPECT_TRUE(q.empty());
    EXPECT_EQ(q.capacity(), capacity);
}
