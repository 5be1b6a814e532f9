/*
 * Hands routines to the engine's scheduler under the runner's own ownership.
 */
#include "game/state/RoutineRunner.h"

#include "engine/routine/RoutineScheduler.h"

engine::RoutineHandle RoutineRunner::Do(engine::Routine routine) {
    return engine::StartRoutine(this, std::move(routine));
}
