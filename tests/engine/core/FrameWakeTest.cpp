#include "engine/core/FrameWake.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using engine::FrameWake;

namespace {

// Long enough that a wait which is not cut short shows as a hung test, never as a pass.
constexpr double kLongWait = 60;

TEST(FrameWakeTest, ARequestCutsTheWaitShortUnlessTheFrameHasHandledIt) {
    // Made before the frame began: that frame handled it, so the wait after it runs out.
    FrameWake::Request();
    FrameWake::Begin();
    EXPECT_FALSE(FrameWake::SleepUntil(FrameWake::Now() + 0.02));

    // Made during the frame, before the wait: not lost.
    FrameWake::Begin();
    FrameWake::Request();
    EXPECT_TRUE(FrameWake::SleepUntil(FrameWake::Now() + kLongWait));

    // Made on another thread while the loop sleeps.
    FrameWake::Begin();
    std::thread worker([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        FrameWake::Request();
    });
    EXPECT_TRUE(FrameWake::SleepUntil(FrameWake::Now() + kLongWait));
    worker.join();
}

}  // namespace
