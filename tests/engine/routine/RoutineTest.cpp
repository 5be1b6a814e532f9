/*
 * Exercises coroutine routines by driving the engine frame by frame with fixed deltas and checking
 * in which frame each one resumes. Starting a routine runs it at once up to its first real wait;
 * after that the scheduler advances it from the frame loop until it ends, throws, is stopped
 * through its handle or loses its owner. Small coroutines report through pointers to test locals,
 * and guards in their frames count destruction. Scheduler, world and clock are process-wide, so
 * the fixture resets them around each test and some tests again between cases. The last part
 * checks what waiting routines ask of the frame loop.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FrameDemand.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/time/Time.h"

using namespace engine;

namespace {

// A behaviour with no logic of its own, used just to tie a routine to an object's activity and
// lifetime.
struct Owner : Behaviour {};

// Counts destructions, to see that stopping a routine destroys the locals of its whole chain.
struct Guard {
    int* destroyed;
    explicit Guard(int* d) : destroyed(d) {}
    ~Guard() { ++*destroyed; }
};

// Puts scheduler, world and clock back to a known state, so frame counts start at 0 and no routine
// is left over from the test before.
class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        RoutineScheduler::Install();
        RoutineScheduler::Reset();
        World::Get().Reset();
        Time::Reset();
    }
    // Routines are dropped before the world, so destroying the objects no longer has owned
    // routines to stop.
    void TearDown() override {
        RoutineScheduler::Reset();
        World::Get().Reset();
        Time::Reset();
    }

    // The name matters when a test reads the log, since warnings and failures quote the owner's
    // object name.
    Owner* MakeOwner(const std::string& name = "Owner") {
        return GameObject::Create(name)->AddComponent<Owner>();
    }
};

// Puts the given wait one level down as a child routine. The flag therefore turns true only once
// the child has ended and control has come back to the parent, which must happen within the same
// frame.
Routine SetAfter(Routine wait, bool* flag) {
    co_await wait;
    *flag = true;
}

Routine Seconds(float s) {
    co_await WaitForSeconds(s);
}
Routine Realtime(float s) {
    co_await WaitForSecondsRealtime(s);
}
Routine OneFrame() {
    co_await NextFrame();
}

enum class Kind { Scaled, Realtime, Frame };

// One row of the timing table: what to wait for, how long the fixed frames are, and the frame in
// which the wait must be over.
struct WaitCase {
    const char* name;
    Kind kind;
    float seconds;
    float frameDelta;
    float timeScale;
    int expectedFrames;  // frame in which the routine resumes; -1: still waiting after 100 frames
};

}  // namespace

// A wait ends in the first frame at which the summed deltas reach it. For 0.25 s at 0.1 s per
// frame the sums are 0.1, 0.2 and 0.3, so it is frame 3; at half time scale each frame adds 0.05,
// which makes it frame 5. The 0.3 s and one-second rows meet their target exactly on paper, so
// float rounding must not push them a frame later.
TEST_F(RoutineTest, WaitsResumeInTheFirstFrameWhoseAccumulatedTimeReachesTheWait) {
    const WaitCase cases[] = {
        {"quarter second at 0.1 s frames", Kind::Scaled, 0.25f, 0.1f, 1, 3},
        {"decimal sum lands exactly", Kind::Scaled, 0.3f, 0.1f, 1, 3},
        {"one second at 60 fps", Kind::Scaled, 1.f, 1.f / 60, 1, 60},
        {"zero waits one frame", Kind::Scaled, 0.f, 0.1f, 1, 1},
        {"half time scale doubles the frames", Kind::Scaled, 0.25f, 0.1f, 0.5f, 5},
        {"scaled wait freezes at time scale 0", Kind::Scaled, 0.1f, 0.1f, 0, -1},
        {"real-time wait ignores time scale 0", Kind::Realtime, 0.25f, 0.1f, 0, 3},
        {"real-time wait ignores a fast time scale", Kind::Realtime, 0.5f, 0.1f, 4, 5},
        {"next frame", Kind::Frame, 0, 0.1f, 0, 1},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The case at time scale 0 never finishes, so its routine has to be removed before the
        // next row. The time scale is set after the clock reset so that the reset cannot undo it.
        RoutineScheduler::Reset();
        Time::Reset();
        Time::SetTimeScale(c.timeScale);
        bool resumed = false;
        Routine wait = c.kind == Kind::Scaled     ? Seconds(c.seconds)
                       : c.kind == Kind::Realtime ? Realtime(c.seconds)
                                                  : OneFrame();
        StartRoutine(nullptr, SetAfter(std::move(wait), &resumed));
        int frame = 0;
        // Limited to 100 frames, because a frozen wait would otherwise loop forever. A wait still
        // pending then is compared as -1.
        while (!resumed && frame < 100) {
            Engine::Frame(c.frameDelta);
            ++frame;
        }
        EXPECT_EQ(resumed ? frame : -1, c.expectedFrames);
    }
}

TEST_F(RoutineTest, WaitUntilIsTestedAtOnceAndThenOncePerFrame) {
    int calls = 0;
    bool ready = false;
    bool done = false;
    // The state comes in as parameters, not captures: parameters are copied into the coroutine's
    // own frame, while captures stay in the lambda object and would dangle if that died before the
    // routine.
    auto routine = [](int* calls, bool* ready, bool* done) -> Routine {
        co_await WaitUntil([=] {
            ++*calls;
            return *ready;
        });
        *done = true;
    };
    StartRoutine(nullptr, routine(&calls, &ready, &done));
    // The one call so far came from StartRoutine itself. Four frames then add one each, giving 5,
    // and the frame after ready is set makes the sixth.
    EXPECT_EQ(calls, 1);
    for (int i = 0; i < 4; ++i) {
        Engine::Frame(0.1f);
    }
    EXPECT_EQ(calls, 5);
    EXPECT_FALSE(done);
    ready = true;
    Engine::Frame(0.1f);
    EXPECT_TRUE(done);
    EXPECT_EQ(calls, 6);

    // A condition that already holds does not suspend: the rest runs inside StartRoutine.
    done = false;
    StartRoutine(nullptr, routine(&calls, &ready, &done));
    EXPECT_TRUE(done);
    EXPECT_EQ(RoutineScheduler::runningCount(), 0u);
}

// With 0.1 s frames the child's 0.2 s run out in frame 2, and the parent must go on in that frame,
// not the next. Its own frame wait then ends in frame 3, and the fourth frame finds nothing left
// to run.
TEST_F(RoutineTest, ParentResumesInTheFrameItsChildEnds) {
    std::vector<std::string> log;
    auto child = [](std::vector<std::string>* log) -> Routine {
        log->push_back("child start " + std::to_string(Time::frameCount()));
        co_await WaitForSeconds(0.2f);
        log->push_back("child end " + std::to_string(Time::frameCount()));
    };
    // The child lambda is captured, so this closure has to outlive the routine made from it. It
    // does, being a local of the test that is still alive while the frames run.
    auto parent = [child](std::vector<std::string>* log) -> Routine {
        co_await child(log);
        log->push_back("parent " + std::to_string(Time::frameCount()));
        Routine finished;  // an empty routine continues at once
        co_await finished;
        co_await NextFrame();
        log->push_back("parent end " + std::to_string(Time::frameCount()));
    };
    StartRoutine(nullptr, parent(&log));
    for (int i = 0; i < 4; ++i) {
        Engine::Frame(0.1f);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"child start 0", "child end 2", "parent 2", "parent end 3"}));
    EXPECT_EQ(RoutineScheduler::runningCount(), 0u);
}

// The same throwing routine is used twice: awaited by a parent that catches, and started directly,
// where nothing is left to catch it and the scheduler logs it under the owner's name.
TEST_F(RoutineTest, ExceptionsTravelToTheParentAndAnUncaughtOneIsLoggedAndEndsTheRoutine) {
    auto thrower = []() -> Routine {
        co_await NextFrame();
        throw std::runtime_error("boom");
    };
    std::string caught;
    auto parent = [thrower](std::string* caught) -> Routine {
        try {
            co_await thrower();
        } catch (const std::exception& e) {
            *caught = e.what();
        }
    };
    StartRoutine(nullptr, parent(&caught));
    Engine::Frame(0.1f);
    EXPECT_EQ(caught, "boom");

    log::Capture capture;
    RoutineHandle h = StartRoutine(MakeOwner("Thrower"), thrower());
    Engine::Frame(0.1f);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(capture.Contains("Routine on 'Thrower' failed: boom"));
}

// Whatever waits on a routine that throws gets the failure and goes on: a parent awaiting a child,
// a routine waiting for a started one to end, a routine whose wait condition throws. Each waiter
// is handed the exception at its co_await; none is left waiting.
TEST_F(RoutineTest, AThrowEndsTheWaitOfWhateverWaitsOnItWithTheFailure) {
    // Throws in the second frame after its start, which leaves one full frame in which waiters
    // must still be waiting.
    auto failLater = []() -> Routine {
        co_await NextFrame();
        co_await NextFrame();
        throw std::runtime_error("boom");
    };
    // Sets resumed on both ways out but got only on an exception, so a caller can tell a release
    // with a failure from a plain one.
    auto waitFor = [](RoutineHandle target, std::string* got, bool* resumed) -> Routine {
        try {
            co_await WaitForRoutine(target);
        } catch (const std::exception& e) {
            *got = e.what();
        }
        *resumed = true;
    };

    // Takes a pointer to the handle because this routine starts before the target exists. It reads
    // the handle one frame later, when the test has assigned it.
    auto waitForLater = [waitFor](const RoutineHandle* target, std::string* got, bool* resumed) -> Routine {
        co_await NextFrame();
        co_await waitFor(*target, got, resumed);
    };

    log::Capture capture;
    // One waiter started before the target (it is tested first in every frame, so the failure has
    // to outlast the frame it happened in) and one after it.
    std::string gotA, gotB;
    bool resumedA = false, resumedB = false;
    RoutineHandle target;
    StartRoutine(nullptr, waitForLater(&target, &gotA, &resumedA));
    target = StartRoutine(nullptr, failLater());
    StartRoutine(nullptr, waitFor(target, &gotB, &resumedB));
    Engine::Frame(0.1f);
    EXPECT_FALSE(resumedA);
    EXPECT_FALSE(resumedB);
    // The two waiters may be released in different frames, so the loop runs until both are done,
    // with a limit of three frames in case one never is.
    for (int i = 0; i < 3 && !(resumedA && resumedB); ++i) {
        Engine::Frame(0.1f);
        StartRoutine(nullptr, OneFrame());  // reuses freed slots in between
    }
    EXPECT_TRUE(resumedA);
    EXPECT_TRUE(resumedB);
    EXPECT_EQ(gotA, "boom");
    EXPECT_EQ(gotB, "boom");
    // The waiters took the failure over: it is not reported a second time as uncaught.
    EXPECT_FALSE(capture.Contains("failed: boom"));

    // A routine that ends without throwing, or is stopped, releases its waiter without an error.
    std::string got = "untouched";
    bool resumed = false;
    // Far too long to end by itself here, so only Stop can release its waiter. got keeps its
    // initial text because stopping raises no exception.
    RoutineHandle stopped = StartRoutine(nullptr, Seconds(100));
    StartRoutine(nullptr, waitFor(stopped, &got, &resumed));
    Engine::Frame(0.1f);
    EXPECT_FALSE(resumed);
    stopped.Stop();
    Engine::Frame(0.1f);
    EXPECT_TRUE(resumed);
    EXPECT_EQ(got, "untouched");

    // A waiter with no handler fails in turn, and that failure is logged where it went uncaught.
    auto unhandled = [](RoutineHandle target) -> Routine { co_await WaitForRoutine(target); };
    RoutineHandle second = StartRoutine(nullptr, failLater());
    RoutineHandle waiter = StartRoutine(MakeOwner("Waiter"), unhandled(second));
    for (int i = 0; i < 4; ++i) {
        Engine::Frame(0.1f);
    }
    EXPECT_FALSE(waiter.IsRunning());
    EXPECT_TRUE(capture.Contains("Routine on 'Waiter' failed: boom"));
    EXPECT_EQ(RoutineScheduler::runningCount(), 0u);
}

// The condition is tested at the start with frame count 0, again in frame 1, and throws in frame
// 2. The exception has to pass through the child's wait and out of the child into the parent's
// handler within that frame.
TEST_F(RoutineTest, AWaitConditionThatThrowsEndsTheWaitWithTheFailureUpToTheParent) {
    auto child = []() -> Routine {
        co_await WaitUntil([]() -> bool {
            if (Time::frameCount() == 2) {
                throw std::runtime_error("condition broke");
            }
            return false;
        });
    };
    std::string caught;
    bool resumed = false;
    auto parent = [child](std::string* caught, bool* resumed) -> Routine {
        try {
            co_await child();
        } catch (const std::exception& e) {
            *caught = e.what();
        }
        *resumed = true;
    };
    StartRoutine(nullptr, parent(&caught, &resumed));
    Engine::Frame(0.1f);
    EXPECT_FALSE(resumed);
    Engine::Frame(0.1f);
    EXPECT_TRUE(resumed);
    EXPECT_EQ(caught, "condition broke");
    EXPECT_EQ(RoutineScheduler::runningCount(), 0u);
}

// An ended routine may have to be kept for those who still want its result. A waiter that was
// stopped must no longer count, or the target would stay allocated and its failure unreported.
TEST_F(RoutineTest, AWaiterStoppedBeforeTheEndLetsTheEndedRoutineGo) {
    auto waitFor = [](RoutineHandle target) -> Routine { co_await WaitForRoutine(target); };
    auto failLater = []() -> Routine {
        co_await NextFrame();
        throw std::runtime_error("late");
    };
    // Compared with a count taken beforehand rather than with zero, so the check does not depend
    // on what the pool already holds.
    size_t before = RoutineFramePool::liveBlocks();
    log::Capture capture;
    RoutineHandle target = StartRoutine(nullptr, failLater());
    RoutineHandle waiter = StartRoutine(nullptr, waitFor(target));
    waiter.Stop();
    Engine::Frame(0.1f);
    // No one waits any more, so the failure is the target's own and is logged as such.
    EXPECT_TRUE(capture.Contains("Routine on the root runner failed: late"));
    EXPECT_EQ(RoutineScheduler::runningCount(), 0u);
    EXPECT_EQ(RoutineFramePool::liveBlocks(), before);
}

namespace {

// A parent and a child routine, each with one guard, that never end by themselves. Tearing the
// chain down therefore adds exactly 2 to destroyed. ran goes up once inside StartRoutine and once
// per frame while the routine lives.
Routine HoldGuards(int* destroyed, int* ran) {
    Guard outer(destroyed);
    auto inner = [](int* destroyed, int* ran) -> Routine {
        Guard g(destroyed);
        for (;;) {
            ++*ran;
            co_await NextFrame();
        }
    };
    co_await inner(destroyed, ran);
}

}  // namespace

// Runs the same scene for six ways of losing the owner. A second owner's routine runs alongside to
// show that the stop does not spread.
TEST_F(RoutineTest, OwnerLosingActivityOrLifeStopsItsRoutinesAndDestroysTheirLocals) {
    struct Case {
        const char* name;
        void (*act)(Owner*);
    };
    const Case cases[] = {
        {"behaviour disabled", [](Owner* o) { o->SetEnabled(false); }},
        {"object deactivated", [](Owner* o) { o->gameObject()->SetActive(false); }},
        {"parent deactivated", [](Owner* o) { o->gameObject()->parent()->SetActive(false); }},
        {"component destroyed", [](Owner* o) { GameObject::Destroy(o); }},
        {"object destroyed", [](Owner* o) { GameObject::Destroy(o->gameObject()); }},
        {"object destroyed at once", [](Owner* o) { GameObject::DestroyImmediate(o->gameObject()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* parent = GameObject::Create("Parent");
        // Placed under a parent so that one case can deactivate an ancestor instead of the object
        // itself.
        Owner* owner = GameObject::Create("Child", parent->transform())->AddComponent<Owner>();
        Owner* bystander = MakeOwner("Bystander");
        int destroyed = 0, ran = 0, otherDestroyed = 0, otherRan = 0;
        RoutineHandle h = StartRoutine(owner, HoldGuards(&destroyed, &ran));
        RoutineHandle other = StartRoutine(bystander, HoldGuards(&otherDestroyed, &otherRan));
        Engine::Frame(0.1f);
        // One pass inside StartRoutine and one in the first frame. This count must not change
        // after the owner is lost.
        ASSERT_EQ(ran, 2);
        c.act(owner);
        // Two more frames leave room for a destruction that is carried out later than the call,
        // and would expose a routine that still advances.
        Engine::Frame(0.1f);
        Engine::Frame(0.1f);
        EXPECT_FALSE(h.IsRunning());
        EXPECT_EQ(destroyed, 2);  // the child's guard and the parent's
        EXPECT_EQ(ran, 2);
        EXPECT_TRUE(other.IsRunning());
        // One pass at the start plus three frames, so the bystander missed none.
        EXPECT_EQ(otherRan, 4);
        // Destroys the bystander as well, which must unwind its two guards, and clears the objects
        // before the next case.
        World::Get().Reset();
        EXPECT_EQ(otherDestroyed, 2);
    }
}

// Calling HoldGuards only creates the coroutine; its body runs when the scheduler accepts it. ran
// at 0 shows that a refused routine did not execute even its first part.
TEST_F(RoutineTest, StartingOnAnInactiveOwnerIsRefusedWithAWarning) {
    Owner* owner = MakeOwner("Sleeping");
    owner->gameObject()->SetActive(false);
    log::Capture capture;
    int destroyed = 0, ran = 0;
    RoutineHandle h = StartRoutine(owner, HoldGuards(&destroyed, &ran));
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(capture.Contains("'Sleeping' is inactive"));
}

// Walks a handle through its possible states: running, stopped, stopped again, pointing at a
// reused slot, finished by itself and never started. Stopping through a stale or empty handle must
// change nothing, which h2 staying alive confirms.
TEST_F(RoutineTest, HandlesStopTheirRoutineOnlyAndStaySafeAfterTheEnd) {
    int destroyed = 0, ran = 0;
    RoutineHandle h = StartRoutine(nullptr, HoldGuards(&destroyed, &ran));
    EXPECT_TRUE(h.IsRunning());
    StopRoutine(h);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(destroyed, 2);
    StopRoutine(h);  // already stopped
    h.Stop();

    // The slot is reused under a new generation: the old handle must not reach the new routine.
    int destroyed2 = 0, ran2 = 0;
    RoutineHandle h2 = StartRoutine(nullptr, HoldGuards(&destroyed2, &ran2));
    StopRoutine(h);
    EXPECT_TRUE(h2.IsRunning());
    EXPECT_NE(h, h2);

    // A finished routine's handle.
    RoutineHandle quick = StartRoutine(nullptr, OneFrame());
    Engine::Frame(0.1f);
    EXPECT_FALSE(quick.IsRunning());
    StopRoutine(quick);
    EXPECT_TRUE(h2.IsRunning());
    StopRoutine(RoutineHandle{});  // never started
}

// Two routines share owner A, so stopping one of them would not be enough. The counters are passed
// just because HoldGuards requires them.
TEST_F(RoutineTest, StopAllRoutinesStopsOnlyTheGivenOwner) {
    Owner* a = MakeOwner("A");
    Owner* b = MakeOwner("B");
    int d = 0, r = 0;
    RoutineHandle a1 = StartRoutine(a, HoldGuards(&d, &r));
    RoutineHandle a2 = StartRoutine(a, HoldGuards(&d, &r));
    RoutineHandle b1 = StartRoutine(b, HoldGuards(&d, &r));
    RoutineHandle root = StartRoutine(nullptr, HoldGuards(&d, &r));
    StopAllRoutines(a);
    EXPECT_FALSE(a1.IsRunning());
    EXPECT_FALSE(a2.IsRunning());
    EXPECT_TRUE(b1.IsRunning());
    EXPECT_TRUE(root.IsRunning());
    // Null stands for the routines started without an owner, not for all routines, so B's is still
    // running afterwards.
    StopAllRoutines(nullptr);
    EXPECT_FALSE(root.IsRunning());
    EXPECT_TRUE(b1.IsRunning());
}

// The order of the log is the order of starting. A routine started from inside another one runs
// its first part in the middle of the starter's step and from the next frame on takes its turn at
// the end.
TEST_F(RoutineTest, RoutinesResumeInStartOrderAndOneStartedByAnotherJoinsNextFrame) {
    std::vector<std::string> log;
    auto ticker = [](std::vector<std::string>* log, std::string id) -> Routine {
        for (;;) {
            log->push_back(id);
            co_await NextFrame();
        }
    };
    auto spawner = [ticker](std::vector<std::string>* log) -> Routine {
        log->push_back("s");
        co_await NextFrame();
        log->push_back("s");
        StartRoutine(nullptr, ticker(log, "new"));  // runs to its first wait right here
        log->push_back("s");
        // From here on the spawner logs nothing but stays alive, so the last frame shows "new"
        // after "c" with the spawner's place silent.
        co_await NextFrame();
        for (;;) {
            co_await NextFrame();
        }
    };
    StartRoutine(nullptr, ticker(&log, "a"));
    StartRoutine(nullptr, spawner(&log));
    StartRoutine(nullptr, ticker(&log, "c"));
    EXPECT_EQ(log, (std::vector<std::string>{"a", "s", "c"}));
    log.clear();
    Engine::Frame(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "s", "new", "s", "c"}));
    log.clear();
    Engine::Frame(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "new"}));
}

// Deactivating the owner stops the routine while its own code is still executing. Its frame can be
// destroyed only after it has reached the next wait, otherwise the guard and the parameters would
// vanish under the running code.
TEST_F(RoutineTest, ARoutineThatDisablesItsOwnerRunsOnToItsNextWaitThenStops) {
    Owner* owner = MakeOwner();
    int destroyed = 0;
    std::vector<std::string> log;
    auto routine = [](Owner* owner, int* destroyed, std::vector<std::string>* log) -> Routine {
        Guard g(destroyed);
        co_await NextFrame();
        owner->gameObject()->SetActive(false);
        log->push_back("after deactivating");
        co_await NextFrame();
        log->push_back("never");
    };
    RoutineHandle h = StartRoutine(owner, routine(owner, &destroyed, &log));
    Engine::Frame(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"after deactivating"}));
    // The stop is complete by the end of that same frame, guard included. The further frame below
    // only confirms that nothing is resumed.
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(destroyed, 1);
    Engine::Frame(0.1f);
    EXPECT_EQ(log.size(), 1u);
}

// The condition belongs to the routine it brings down: at frame count 2 it destroys the owner,
// which stops the routine while the scheduler is still inside the call. The closure must last
// until it has returned, and its false must not leave the routine waiting.
TEST_F(RoutineTest, AWaitConditionThatStopsItsOwnRoutineIsSafe) {
    Owner* owner = MakeOwner();
    int destroyed = 0;
    auto routine = [](Owner* owner, int* destroyed) -> Routine {
        Guard g(destroyed);
        co_await WaitUntil([owner] {
            if (Time::frameCount() == 2) {
                GameObject::DestroyImmediate(owner->gameObject());
            }
            return false;
        });
    };
    RoutineHandle h = StartRoutine(owner, routine(owner, &destroyed));
    Engine::Frame(0.1f);
    EXPECT_TRUE(h.IsRunning());
    Engine::Frame(0.1f);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(destroyed, 1);
}

// Covers both ways a frame is given up: stopping a started chain, which frees parent and child,
// and letting an unstarted routine go out of scope.
TEST_F(RoutineTest, FramesGoBackToThePool) {
    size_t before = RoutineFramePool::liveBlocks();
    int d = 0, r = 0;
    RoutineHandle h = StartRoutine(nullptr, HoldGuards(&d, &r));
    EXPECT_EQ(RoutineFramePool::liveBlocks(), before + 2);  // parent and child frames
    StopRoutine(h);
    EXPECT_EQ(RoutineFramePool::liveBlocks(), before);
    {
        Routine never = OneFrame();  // created, never started
    }
    EXPECT_EQ(RoutineFramePool::liveBlocks(), before);
}

namespace {

// Starts a routine from its first Update, the way game views do.
struct Starter : Behaviour {
    // Set by the test after AddComponent and before the first frame, because Update hands it on to
    // the routine.
    std::vector<int64_t>* resumes = nullptr;
    bool started = false;
    // Static and given the list as a parameter, so the routine does not depend on the component's
    // members.
    static Routine Track(std::vector<int64_t>* resumes) {
        co_await NextFrame();
        resumes->push_back(Time::frameCount());
        co_await WaitForSeconds(0.25f);
        resumes->push_back(Time::frameCount());
    }
    void Update() override {
        // Update runs in every frame, so the flag keeps it to a single routine; a second one would
        // add its own frame numbers to the list.
        if (!started) {
            started = true;
            StartRoutine(this, Track(resumes));
        }
    }
};

}  // namespace

// The update stage and the routine step share one frame, so a routine started in Update could be
// resumed too early, in the very frame that started it. The first entry would then be 1 instead of
// 2.
TEST_F(RoutineTest, ARoutineStartedInUpdateFirstResumesInTheNextFrame) {
    std::vector<int64_t> resumes;
    GameObject::Create("S")->AddComponent<Starter>()->resumes = &resumes;
    for (int i = 0; i < 6; ++i) {
        Engine::Frame(0.1f);
    }
    // Started in frame 1: the frame wait ends in frame 2, the 0.25 s wait counts frames 3, 4, 5.
    EXPECT_EQ(resumes, (std::vector<int64_t>{2, 5}));
}

namespace {

// Its condition never holds, so it has to be tested in every frame and no deadline can be given
// for it.
Routine Forever() {
    co_await WaitUntil([] { return false; });
}

// Waits for the next frame again and again, so it is always pending on a frame when the demand is
// collected.
Routine EveryFrame() {
    while (true) {
        co_await NextFrame();
    }
}

}  // namespace

// What the waiting routines ask of the frame loop once a frame is over: the frame in which the
// earliest timed wait runs out, or every frame while one waits for a frame or a condition.
TEST_F(RoutineTest, WaitingRoutinesAskForTheFrameTheirWaitEndsIn) {
    struct Case {
        const char* name;
        // Functions instead of finished routines, because a routine can be started only once and
        // has to be made after the reset for its case.
        std::vector<Routine (*)()> routines;
        float timeScale;
        bool continuous;
        double deadline;  // seconds after the frame's start; -1: none
    };
    // The first frame already uses up 0.1 s. Real-time waits of 0.9 and 0.4 s therefore leave 0.3
    // s for the earlier one. At half speed 0.6 s of game time loses 0.05 and the remaining 0.55
    // takes 1.1 s of real time. In the frame-wait row the 5 s wait has a deadline too, but the
    // need for every frame overrides it.
    const Case cases[] = {
        {"nothing waits", {}, 1, false, -1},
        {"real time, the earliest of two",
         {[] { return Realtime(0.9f); }, [] { return Realtime(0.4f); }},
         1,
         false,
         0.3},
        {"game time at half speed", {[] { return Seconds(0.6f); }}, 0.5f, false, 1.1},
        {"game time at scale 0: nothing until the scale changes",
         {[] { return Seconds(0.6f); }},
         0,
         false,
         -1},
        {"real time runs at scale 0", {[] { return Realtime(0.6f); }}, 0, false, 0.5},
        {"frame waits", {[] { return Realtime(5); }, [] { return EveryFrame(); }}, 1, true, -1},
        {"a condition is tested every frame", {[] { return Forever(); }}, 1, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoutineScheduler::Reset();
        Time::Reset();
        Time::SetTimeScale(c.timeScale);
        for (auto make : c.routines) {
            StartRoutine(MakeOwner(), make());
        }
        // The order matters: the demand is opened before the frame and collected after it, so it
        // reflects the waits as they stand once that frame has been counted.
        FrameDemand::Begin();
        Engine::Frame(0.1f);  // every wait counts this frame's 0.1 s (at the time scale)
        FrameDemand::Collect();
        EXPECT_EQ(FrameDemand::continuous(), c.continuous);
        // With continuous frames the deadline has no meaning for the loop, so it is compared only
        // in the other cases. The tolerance absorbs the rounding of float deltas.
        if (!c.continuous) {
            EXPECT_NEAR(FrameDemand::deadline(), c.deadline, 1e-5);
        }
        World::Get().Reset();
    }
}
