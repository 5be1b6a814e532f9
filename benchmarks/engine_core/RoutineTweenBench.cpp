// Routines, tweens and the steady-state frame: how long a resume and a tween update take, and
// that a frame full of running routines and tweens allocates nothing.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "benchmarks/support/CountingAllocator.h"
#include "benchmarks/support/Recorder.h"
#include "benchmarks/support/Summary.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"

using namespace engine;

namespace {

// Fills the engine with endless routines and tweens and drives them by hand. The two timed
// benchmarks advance the clock and run a single stage, while the allocation count runs whole
// Engine frames. All three share the engine's global state, so each begins and ends with ResetAll.
// main records the timed runs, turns them into summary lines and takes the allocation count last,
// outside the benchmark library, so a benchmark filter does not skip it.
constexpr int kResumeRoutines = 1000;
constexpr int kUpdateTweens = 1000;

// Routines and tweens go before the world, because they hold plain pointers to its objects.
void ResetAll() {
    RoutineScheduler::Reset();
    TweenManager::Reset();
    World::Get().Reset();
    Time::Reset();
}

Routine EveryFrame() {
    for (;;) {
        co_await NextFrame();
    }
}

// One routine stage with kResumeRoutines routines that all resume; reported per routine.
void BM_RoutineResume(benchmark::State& state) {
    ResetAll();
    for (int i = 0; i < kResumeRoutines; ++i) {
        StartRoutine(nullptr, EveryFrame());
    }
    for (auto _ : state) {
        Time::BeginFrame(1.f / 60);
        RoutineScheduler::Tick();
    }
    state.SetItemsProcessed(state.iterations() * kResumeRoutines);
    ResetAll();
}
BENCHMARK(BM_RoutineResume)->Unit(benchmark::kMicrosecond);

// One tween stage with kUpdateTweens running tweens of the kinds the game uses most.
void BM_TweenUpdate1000(benchmark::State& state) {
    ResetAll();
    std::vector<GameObject*> objects;
    // The kinds alternate, giving 334 moves, 333 scales and 333 punches. All loop without end, so
    // the load stays the same however many iterations the library picks.
    for (int i = 0; i < kUpdateTweens; ++i) {
        GameObject* go = GameObject::Create("T");
        switch (i % 3) {
            case 0:
                tween::LocalMove(go->transform(), {100, 50, 0}, 0.8f).SetLoops(-1, LoopType::Yoyo);
                break;
            case 1:
                tween::Scale(go->transform(), 1.15f, 0.1f)
                    .SetEase(Ease::OutBack)
                    .SetLoops(-1, LoopType::Yoyo);
                break;
            case 2:
                tween::PunchScale(go->transform(), {0.1f, 0.1f, 0.1f}, 1).SetLoops(-1).SetUpdate(true);
                break;
        }
    }
    for (auto _ : state) {
        Time::BeginFrame(1.f / 60);
        TweenManager::Update();
    }
    state.SetItemsProcessed(state.iterations() * kUpdateTweens);
    ResetAll();
}
BENCHMARK(BM_TweenUpdate1000)->Unit(benchmark::kMicrosecond);

struct Spinner : Behaviour {};

// Each round starts a new tween and a new child routine, so the allocation count covers creating
// and finishing them, not only updating them.
Routine Pulse(RectTransform* rt) {
    for (;;) {
        co_await WaitForSeconds(0.05f);
        // The callback sets the scale to exactly 1, which the == in WaitUntil below depends on.
        // Left at the tween's end value of 1.1, the routine would never get past that wait.
        co_await tween::Scale(rt, 1.1f, 0.03f).SetEase(Ease::OutBack).OnComplete([rt] {
            rt->SetLocalScale({1, 1, 1});
        });
        co_await [](float s) -> Routine { co_await WaitForSecondsRealtime(s); }(0.02f);
        co_await WaitUntil([rt] { return rt->localScale().x == 1; });
    }
}

// Stays parked for the whole measurement: 1,100 frames of 1/60 s are about 18 s, far short of
// 3600.
Routine LongWait() {
    for (;;) {
        co_await WaitForSeconds(3600);
    }
}

// Heap allocations over 1,000 whole frames with 50 routines and 200 tweens running (after a
// warm-up in which pools reach their working size).
long SteadyStateFrameAllocations() {
    ResetAll();
    for (int i = 0; i < 50; ++i) {
        GameObject* go = GameObject::Create("Routine");
        Behaviour* owner = go->AddComponent<Spinner>();
        // Every fifth routine only waits, which makes 10 sleepers and 40 that pulse.
        StartRoutine(owner, i % 5 == 0 ? LongWait() : Pulse(go->transform()));
    }
    for (int i = 0; i < 200; ++i) {
        RectTransform* rt = GameObject::Create("Tweened")->transform();
        switch (i % 4) {
            case 0:
                tween::LocalMoveY(rt, 50, 0.8f)
                    .SetRelative()
                    .SetLoops(-1, LoopType::Restart)
                    .SetEase(Ease::Linear);
                break;
            case 1:
                tween::PunchScale(rt, {0.05f, 0.05f, 0.05f}, 1).SetLoops(-1).SetUpdate(true);
                break;
            case 2:
                tween::SizeDelta(rt, {300, 0}, 1).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::OutBack);
                break;
            case 3:
                tween::Jump(rt, {1, 1, 0}, 0.5f, 1, 0.25f).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::InQuad);
                break;
        }
    }
    for (int i = 0; i < 100; ++i) {
        Engine::Frame(1.f / 60);
    }
    counting_allocator::Start();
    for (int i = 0; i < 1000; ++i) {
        Engine::Frame(1.f / 60);
    }
    // Counting stops before ResetAll so the teardown stays out. The result is the total of the
    // 1,000 frames: one allocation in each would read 1000.
    long allocations = counting_allocator::Stop();
    ResetAll();
    return allocations;
}

}  // namespace

int main(int argc, char** argv) {
    log::SetConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    bench::Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();

    // The benchmark's unit is microseconds for one tick of all routines. Times 1000 for
    // nanoseconds and divided by kResumeRoutines, a tick of 50 us becomes 50 ns per resume.
    recorder.Summarise("BM_RoutineResume", "routine_resume_ns", "ns", 1000.0 / kResumeRoutines);
    recorder.Summarise("BM_TweenUpdate1000", "tween_update_1000_us", "us");
    bench::Summary("frame_allocations", static_cast<double>(SteadyStateFrameAllocations()), "allocations");
    return 0;
}
