/*
 * Proves that a busy scene runs without heap allocations once it has settled. Fifty looping
 * routines and two hundred endless tweens are set up, then run through a warm-up that lets pools
 * and buffers grow. Counting starts only after that, so setup and growth are not held against the
 * frames being measured.
 */
#include <gtest/gtest.h>

#include "benchmarks/support/CountingAllocator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"

using namespace engine;

namespace {

struct Spinner : Behaviour {};

// Each pass goes through a scaled wait, a tween, a child routine, a condition and a one-frame
// wait, so all of these are measured.
Routine Pulse(RectTransform* rt) {
    for (;;) {
        co_await WaitForSeconds(0.05f);
        // Making a tween and a child routine every loop: both come from pools.
        co_await tween::Scale(rt, 1.1f, 0.03f).SetEase(Ease::OutBack).OnComplete([rt] {
            rt->SetLocalScale({1, 1, 1});
        });
        co_await [](float s) -> Routine { co_await WaitForSecondsRealtime(s); }(0.02f);
        // The tween ends at 1.1 and its OnComplete puts the scale back to 1. Without that callback
        // this wait would never end.
        co_await WaitUntil([rt] { return rt->localScale().x == 1; });
        co_await NextFrame();
    }
}

}  // namespace

TEST(SteadyStateAllocationTest, FramesWithRunningRoutinesAndTweensAllocateNothing) {
    RoutineScheduler::Reset();
    TweenManager::Reset();
    World::Get().Reset();
    Time::Reset();
    for (int i = 0; i < 50; ++i) {
        GameObject* go = GameObject::Create("Routine");
        StartRoutine(go->AddComponent<Spinner>(), Pulse(go->transform()));
    }
    for (int i = 0; i < 200; ++i) {
        GameObject* go = GameObject::Create("Tweened");
        Image* image = go->AddComponent<Image>();
        // The four kinds get fifty objects each, and all loop forever so that none drops out
        // during the measurement.
        switch (i % 4) {
            case 0:
                tween::LocalMove(go->transform(), {100, 50, 0}, 0.7f).SetLoops(-1, LoopType::Yoyo);
                break;
            case 1:
                tween::PunchScale(go->transform(), {0.1f, 0.1f, 0.1f}, 1).SetLoops(-1).SetUpdate(true);
                break;
            case 2:
                tween::Fade(image, 0, 0.8f).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::Linear);
                break;
            case 3:
                tween::LocalRotate(go->transform(), {90, 0, 0}, 0.25f)
                    .SetLoops(-1, LoopType::Yoyo)
                    .SetDelay(0.3f);
                break;
        }
    }
    // Warm up: pools and scratch vectors reach their working size.
    for (int i = 0; i < 100; ++i) {
        Engine::Frame(1.f / 60);
    }
    // Start must come after the warm-up. The 1000 frames cover over 16 seconds, many passes of
    // every loop.
    counting_allocator::Start();
    for (int i = 0; i < 1000; ++i) {
        Engine::Frame(1.f / 60);
    }
    EXPECT_EQ(counting_allocator::Stop(), 0);
    EXPECT_EQ(RoutineScheduler::runningCount(), 50u);
    // At least, not exactly, 200: the routines may have scale tweens of their own in flight.
    EXPECT_GE(TweenManager::activeCount(), 200u);
    RoutineScheduler::Reset();
    TweenManager::Reset();
    World::Get().Reset();
}
