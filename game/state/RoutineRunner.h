#pragma once

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"
#include "engine/routine/RoutineHandle.h"

/// Runs routines that must outlive the view that started them. It sits on "@Managers", which
/// survives scene changes, so its routines keep running across them.
class RoutineRunner : public engine::Behaviour {
public:
    const char* TypeName() const override { return "RoutineRunner"; }

    /// Starts `routine` on this runner.
    engine::RoutineHandle Do(engine::Routine routine);
};
