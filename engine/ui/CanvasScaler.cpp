/*
 * Stores the reference resolution and at once refits a Canvas on the same object, if any.
 */
#include "engine/ui/CanvasScaler.h"

#include "engine/core/GameObject.h"

namespace engine {

void CanvasScaler::SetReferenceResolution(Vector2 r) {
    referenceResolution_ = r;
    if (auto* canvas = gameObject() ? gameObject()->GetComponent<Canvas>() : nullptr) {
        canvas->FitToScreen();
    }
}

}  // namespace engine
