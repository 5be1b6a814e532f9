#pragma once

#include "engine/core/Component.h"

/// The pool marker: a template whose root carries it is recycled through PoolManager instead of
/// being copied and destroyed each time.
class Poolable : public engine::Component {
public:
    const char* TypeName() const override { return "Poolable"; }

    /// True while the copy is handed out, false while it waits in its pool.
    bool isUsing = false;
};
