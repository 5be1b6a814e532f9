#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/RectTransform.h"
#include "engine/routine/Routine.h"

namespace engine {
class GameObject;
}

/// A source of flying goods: what it makes jumps out of its place and flies to `purpose`, the
/// object of its purpose tag, found on first use.
class CreatorHandler : public engine::Behaviour {
public:
    virtual void Create() = 0;
    virtual engine::Routine AroundRoutine(engine::GameObject* goods) = 0;
    virtual engine::Routine MoveRoutine(engine::GameObject* goods) = 0;

    /// The fly target: the transform of the object tagged `tag`, looked up while none is known.
    engine::RectTransform* Purpose(const char* tag);

    engine::Weak<engine::RectTransform> purpose;
};
