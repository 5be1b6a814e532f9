#include "engine/routine/RoutineScheduler.h"

#include <algorithm>
#include <cassert>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameDemand.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"

namespace engine {

namespace {

// Waits are counted as reached when the accumulated time is this close below the target, so that
// e.g. three frames of 0.1f make 0.3f.
constexpr double kWaitTolerance = 1e-5;

enum class SlotState : uint8_t { Free, Waiting, Running, Dead };
enum class WaitKind : uint8_t { Frame, Seconds, Realtime, Poll };

struct Slot {
    Routine::Handle root;
    std::coroutine_handle<> leaf;  // the innermost routine of the chain, the one to resume
    Behaviour* owner = nullptr;
    uint32_t generation = 1;
    SlotState state = SlotState::Free;
    bool stopRequested = false;
    WaitKind wait = WaitKind::Frame;
    int64_t waitFrame = -1;  // the frame the wait began in; not tested again in that frame
    double elapsed = 0;
    float seconds = 0;
    detail::RoutinePoll poll = nullptr;
    void* awaiter = nullptr;
    // What a wait condition threw, handed to the routine when it resumes.
    std::exception_ptr waitFailure;
    // Routines waiting for this one to end (WaitForRoutine). While there are any, a dead slot is
    // held, not reused, so that they can still collect the exception it ended with.
    int watchers = 0;
    std::exception_ptr failure;
};

struct Scheduler {
    std::vector<Slot> slots;
    std::vector<uint32_t> order;  // slot indices in start order (dead ones until compacted)
    std::vector<uint32_t> freeSlots;
    int iterating = 0;
    size_t ownedCount = 0;  // live routines with an owner, so owner hooks can skip the scan
    size_t deadCount = 0;
    bool installed = false;
};

Scheduler& S() {
    static Scheduler s;
    return s;
}

void OnBehaviourDisabled(Behaviour* b);
void OnObjectDestroyed(Object* o);

bool IsLive(const Slot& s) {
    return (s.state == SlotState::Waiting || s.state == SlotState::Running) && !s.stopRequested;
}

void MarkDead(Scheduler& sch, uint32_t index) {
    Slot& s = sch.slots[index];
    if (s.owner) {
        --sch.ownedCount;
    }
    s.state = SlotState::Dead;
    s.owner = nullptr;
    s.leaf = nullptr;
    ++sch.deadCount;
}

// Destroys the frame chain of a slot that is not running. Destructors of the routine's locals may
// start or stop routines, so nothing here holds a reference into the slot vector across destroy().
void DestroySlot(uint32_t index) {
    Scheduler& sch = S();
    Routine::Handle root = sch.slots[index].root;
    sch.slots[index].root = nullptr;
    MarkDead(sch, index);
    if (root) {
        root.destroy();
    }
}

void Compact() {
    Scheduler& sch = S();
    if (sch.iterating > 0 || sch.deadCount == 0) {
        return;
    }
    size_t held = 0;
    std::erase_if(sch.order, [&](uint32_t index) {
        Slot& s = sch.slots[index];
        if (s.state != SlotState::Dead) {
            return false;
        }
        if (s.watchers > 0) {
            ++held;
            return false;
        }
        s.state = SlotState::Free;
        s.failure = nullptr;
        s.waitFailure = nullptr;
        ++s.generation;
        sch.freeSlots.push_back(index);
        return true;
    });
    sch.deadCount = held;
}

std::string DescribeOwner(const Behaviour* owner) {
    if (!owner) {
        return "the root runner";
    }
    return "'" + owner->name() + "'";
}

// After a resume returned: the chain either ended, was stopped while it ran, or waits again.
void AfterResume(uint32_t index) {
    Scheduler& sch = S();
    Slot& s = sch.slots[index];
    if (s.root.done()) {
        std::exception_ptr error = s.root.promise().exception;
        Behaviour* owner = s.owner;
        if (error && s.watchers > 0) {
            s.failure = error;  // the routines waiting for this one take it over
            error = nullptr;
        }
        DestroySlot(index);
        if (error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                log::Error("Routine on " + DescribeOwner(owner) + " failed: " + e.what());
            } catch (...) {
                log::Error("Routine on " + DescribeOwner(owner) + " failed with a non-standard exception");
            }
        }
        return;
    }
    if (s.stopRequested) {
        DestroySlot(index);
        return;
    }
    s.state = SlotState::Waiting;
}

void Resume(uint32_t index) {
    Scheduler& sch = S();
    Slot& s = sch.slots[index];
    s.state = SlotState::Running;
    std::coroutine_handle<> leaf = s.leaf;
    ++sch.iterating;
    leaf.resume();
    --sch.iterating;
    AfterResume(index);
}

Slot& SlotOf(Routine::Handle h) {
    uint32_t index = h.promise().slot;
    assert(index != Routine::kNoSlot && "a routine waits only when run by the scheduler");
    return S().slots[index];
}

void BeginWait(Slot& s, Routine::Handle h, WaitKind kind) {
    s.leaf = h;
    s.wait = kind;
    s.waitFrame = Time::frameCount();
    s.elapsed = 0;
}

// Tests the wait of slot `index` for this frame; true when the routine should resume.
bool WaitOver(uint32_t index) {
    Scheduler& sch = S();
    Slot& s = sch.slots[index];
    switch (s.wait) {
        case WaitKind::Frame:
            return true;
        case WaitKind::Seconds:
            s.elapsed += Time::deltaTime();
            return s.elapsed + kWaitTolerance >= s.seconds;
        case WaitKind::Realtime:
            s.elapsed += Time::unscaledDeltaTime();
            return s.elapsed + kWaitTolerance >= s.seconds;
        case WaitKind::Poll: {
            // The predicate lives in the routine's frame and may stop this very routine, so the slot
            // counts as running while it is tested; a stop is carried out right after.
            s.state = SlotState::Running;
            detail::RoutinePoll poll = s.poll;
            void* awaiter = s.awaiter;
            bool over = false;
            ++sch.iterating;
            try {
                over = poll(awaiter);
            } catch (...) {
                // The routine resumes with the failure thrown out of its wait, so that it (or a
                // routine awaiting it) can handle it; uncaught it ends the routine and is logged.
                sch.slots[index].waitFailure = std::current_exception();
                over = true;
            }
            --sch.iterating;
            Slot& after = sch.slots[index];
            if (after.stopRequested) {
                DestroySlot(index);
                return false;
            }
            after.state = SlotState::Waiting;
            return over;
        }
    }
    return false;
}

void StopSlot(uint32_t index) {
    Scheduler& sch = S();
    Slot& s = sch.slots[index];
    if (!IsLive(s)) {
        return;
    }
    if (s.state == SlotState::Running) {
        s.stopRequested = true;
        return;
    }
    DestroySlot(index);
}

void StopOwned(const Object* owner) {
    Scheduler& sch = S();
    if (sch.ownedCount == 0) {
        return;
    }
    for (size_t i = 0; i < sch.slots.size(); ++i) {
        Slot& s = sch.slots[i];
        if (s.owner && static_cast<const Object*>(s.owner) == owner && IsLive(s)) {
            StopSlot(static_cast<uint32_t>(i));
        }
    }
    Compact();
}

void OnBehaviourDisabled(Behaviour* b) {
    StopOwned(b);
}

void OnObjectDestroyed(Object* o) {
    StopOwned(o);
}

uint32_t AllocateSlot() {
    Scheduler& sch = S();
    if (sch.freeSlots.empty()) {
        Compact();
    }
    if (!sch.freeSlots.empty()) {
        uint32_t index = sch.freeSlots.back();
        sch.freeSlots.pop_back();
        return index;
    }
    sch.slots.emplace_back();
    return static_cast<uint32_t>(sch.slots.size() - 1);
}

}  // namespace

namespace detail {

void SuspendForFrame(Routine::Handle h) {
    BeginWait(SlotOf(h), h, WaitKind::Frame);
}

void SuspendForSeconds(Routine::Handle h, float seconds, bool realtime) {
    Slot& s = SlotOf(h);
    BeginWait(s, h, realtime ? WaitKind::Realtime : WaitKind::Seconds);
    s.seconds = seconds;
}

void SuspendUntil(Routine::Handle h, RoutinePoll poll, void* awaiter) {
    Slot& s = SlotOf(h);
    BeginWait(s, h, WaitKind::Poll);
    s.poll = poll;
    s.awaiter = awaiter;
}

void RethrowWaitFailure(Routine::Handle h) {
    uint32_t index = h.promise().slot;
    if (index == Routine::kNoSlot) {
        return;
    }
    if (std::exception_ptr failure = std::exchange(S().slots[index].waitFailure, nullptr)) {
        std::rethrow_exception(failure);
    }
}

namespace {
Slot* SlotOfHandle(RoutineHandle target) {
    Scheduler& sch = S();
    if (target.slot >= sch.slots.size() || sch.slots[target.slot].generation != target.generation) {
        return nullptr;
    }
    return &sch.slots[target.slot];
}
}  // namespace

void WatchRoutine(RoutineHandle target) {
    if (Slot* s = SlotOfHandle(target)) {
        ++s->watchers;
    }
}

bool RoutineEnded(RoutineHandle target) {
    const Slot* s = SlotOfHandle(target);
    return !s || !IsLive(*s);
}

std::exception_ptr UnwatchRoutine(RoutineHandle target) {
    Slot* s = SlotOfHandle(target);
    if (!s || s->watchers == 0) {
        return nullptr;
    }
    --s->watchers;
    std::exception_ptr failure = s->failure;
    if (s->watchers == 0 && s->state == SlotState::Dead) {
        ++S().deadCount;  // no one holds it any more: the next compaction frees it
    }
    return failure;
}

}  // namespace detail

namespace {

// What the waiting routines need of the next frames: a frame wait or a condition is tested every
// frame; a timed wait needs the frame in which it runs out (game time at the present time scale;
// none while the scale is 0, which only a frame that changes it can end).
void AskForFrames() {
    Scheduler& sch = S();
    for (uint32_t index : sch.order) {
        const Slot& s = sch.slots[index];
        if (s.state != SlotState::Waiting || s.stopRequested) {
            continue;
        }
        switch (s.wait) {
            case WaitKind::Frame:
            case WaitKind::Poll:
                FrameDemand::Continuous();
                return;
            case WaitKind::Seconds:
                if (Time::timeScale() > 0) {
                    FrameDemand::After((s.seconds - s.elapsed) / Time::timeScale());
                }
                break;
            case WaitKind::Realtime:
                FrameDemand::After(s.seconds - s.elapsed);
                break;
        }
    }
}

}  // namespace

void RoutineScheduler::Install() {
    Scheduler& sch = S();
    if (sch.installed) {
        return;
    }
    sch.installed = true;
    sch.slots.reserve(64);
    sch.order.reserve(64);
    sch.freeSlots.reserve(64);
    Engine::AddStage(FrameStage::Routines, [] { RoutineScheduler::Tick(); });
    FrameDemand::AddSource(&AskForFrames);
    World::Get().AddDisableHook(&OnBehaviourDisabled);
    World::Get().AddDestroyHook(&OnObjectDestroyed);
}

void RoutineScheduler::Reset() {
    Scheduler& sch = S();
    assert(sch.iterating == 0 && "Reset from inside a routine");
    // Destructors of routine locals may start routines; those are destroyed too.
    for (size_t i = 0; i < sch.order.size(); ++i) {
        uint32_t index = sch.order[i];
        if (IsLive(sch.slots[index])) {
            DestroySlot(index);
        }
    }
    Compact();
}

void RoutineScheduler::Tick() {
    Scheduler& sch = S();
    const int64_t frame = Time::frameCount();
    // Routines started during this pass ran up to their first wait already; they join next frame.
    const size_t count = sch.order.size();
    ++sch.iterating;
    for (size_t i = 0; i < count; ++i) {
        uint32_t index = sch.order[i];
        const Slot& s = sch.slots[index];
        if (s.state != SlotState::Waiting || s.stopRequested) {
            continue;
        }
        // An owner marked for destruction goes at the end of the frame; its routines go now.
        if (s.owner && !s.owner->IsAlive()) {
            DestroySlot(index);
            continue;
        }
        if (s.waitFrame == frame) {
            continue;
        }
        if (WaitOver(index)) {
            Resume(index);
        }
    }
    --sch.iterating;
    Compact();
}

size_t RoutineScheduler::runningCount() {
    Scheduler& sch = S();
    size_t n = 0;
    for (uint32_t index : sch.order) {
        n += IsLive(sch.slots[index]);
    }
    return n;
}

RoutineHandle StartRoutine(Behaviour* owner, Routine routine) {
    if (!routine || routine.done()) {
        return {};
    }
    if (owner && !owner->isActiveAndEnabled()) {
        log::Warning("Routine not started: " + DescribeOwner(owner) + " is inactive or disabled");
        return {};
    }
    RoutineScheduler::Install();
    Scheduler& sch = S();
    uint32_t index = AllocateSlot();
    Slot& s = sch.slots[index];
    s.root = routine.Release();
    s.root.promise().slot = index;
    s.leaf = s.root;
    s.owner = owner;
    s.state = SlotState::Waiting;
    s.stopRequested = false;
    s.waitFrame = -1;
    if (owner) {
        ++sch.ownedCount;
    }
    RoutineHandle handle{index, s.generation};
    sch.order.push_back(index);
    Resume(index);
    return handle;
}

void StopRoutine(RoutineHandle handle) {
    Scheduler& sch = S();
    if (handle.slot >= sch.slots.size() || sch.slots[handle.slot].generation != handle.generation) {
        return;
    }
    StopSlot(handle.slot);
    Compact();
}

void StopAllRoutines(Behaviour* owner) {
    Scheduler& sch = S();
    if (owner) {
        StopOwned(owner);
        return;
    }
    for (size_t i = 0; i < sch.slots.size(); ++i) {
        Slot& s = sch.slots[i];
        if (!s.owner && IsLive(s)) {
            StopSlot(static_cast<uint32_t>(i));
        }
    }
    Compact();
}

bool RoutineHandle::IsRunning() const {
    Scheduler& sch = S();
    return slot < sch.slots.size() && sch.slots[slot].generation == generation && IsLive(sch.slots[slot]);
}

void RoutineHandle::Stop() const {
    StopRoutine(*this);
}

}  // namespace engine
