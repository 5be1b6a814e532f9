#pragma once

#include <cstddef>

#include "engine/routine/Routine.h"
#include "engine/routine/RoutineHandle.h"
#include "engine/routine/Waits.h"

namespace engine {

class Behaviour;

/// Runs the started routines: once per frame at FrameStage::Routines, in the order they were
/// started. A routine owned by a behaviour stops (its frame and its children's frames are destroyed,
/// so their locals' destructors run) when the behaviour stops being active and enabled or is
/// destroyed; a routine without an owner belongs to the root runner and stops only when asked.
/// A routine that stops itself or its owner keeps running until its next wait and goes then.
class RoutineScheduler {
public:
    /// Registers the routine stage and the owner hooks; later calls do nothing. Starting a routine
    /// installs the scheduler too.
    static void Install();
    /// Destroys every routine (tests, shutdown). Must not be called from inside a routine.
    static void Reset();
    /// The routine stage: resumes every routine whose wait is over. Engine::Frame calls it.
    static void Tick();

    /// Routines started and not yet ended or stopped.
    static std::size_t runningCount();
};

/// Starts `routine` on `owner` (null: the root runner). It runs at once up to its first wait, then
/// from the next frame on at the routine stage. An owner that is not active and enabled cannot run
/// routines: the routine is dropped with a warning and the handle reports not running.
RoutineHandle StartRoutine(Behaviour* owner, Routine routine);
/// Stops one routine; a finished or already stopped one is left alone.
void StopRoutine(RoutineHandle handle);
/// Stops every routine started on `owner` (null: every routine of the root runner).
void StopAllRoutines(Behaviour* owner);

}  // namespace engine
