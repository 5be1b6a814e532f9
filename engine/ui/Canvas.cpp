/*
 * Finds the canvas a canvas belongs to by climbing the parent objects, and keeps root canvases at
 * their reference size and place. Nothing about the nesting is cached: each question walks the
 * parents again, so enabling, disabling or reparenting takes effect at once. Enabled canvases
 * enter a shared list in OnEnable and leave it in OnDisable, and FitRootCanvases goes through that
 * list.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"

namespace engine {

namespace {

std::vector<Canvas*>& activeList() {
    static std::vector<Canvas*> list;
    return list;
}

// The search starts at the parent, so a canvas on `object` itself does not count, and disabled
// canvases are passed over.
Canvas* EnabledCanvasAbove(const GameObject* object) {
    for (const GameObject* o = object ? object->parent() : nullptr; o; o = o->parent()) {
        if (Canvas* canvas = o->FirstEnabledOfKind<Canvas>()) {
            return canvas;
        }
    }
    return nullptr;
}

}  // namespace

bool Canvas::isRootCanvas() const {
    return EnabledCanvasAbove(gameObject()) == nullptr;
}

Canvas* Canvas::rootCanvas() const {
    Canvas* c = const_cast<Canvas*>(this);
    while (Canvas* above = EnabledCanvasAbove(c->gameObject())) {
        c = above;
    }
    return c;
}

const Canvas* Canvas::sortingCanvas() const {
    const Canvas* c = this;
    // The climb cannot run off the top: a canvas with none above it is a root, and a root sorts on
    // its own.
    while (!c->sortsOnItsOwn()) {
        c = EnabledCanvasAbove(c->gameObject());
    }
    return c;
}

int Canvas::effectiveSortingOrder() const {
    return sortingCanvas()->sortingOrder_;
}

void Canvas::FitToScreen() {
    if (!isRootCanvas()) {
        return;
    }
    RectTransform* rt = transform();
    Vector2 size = kReferenceResolution;
    if (auto* scaler = gameObject()->GetComponent<CanvasScaler>()) {
        size = scaler->referenceResolution();
    }
    const Vector2 centre{0.5f, 0.5f};
    // Only write what differs: every write moves the whole subtree's transform version.
    if (rt->anchorMin() != centre || rt->anchorMax() != centre) {
        rt->SetAnchorMin(centre);
        rt->SetAnchorMax(centre);
    }
    if (rt->pivot() != centre) {
        rt->SetPivot(centre);
    }
    if (rt->sizeDelta() != size) {
        rt->SetSizeDelta(size);
    }
    if (rt->localScale() != Vector3::one()) {
        rt->SetLocalScale(Vector3::one());
    }
    if (rt->localEulerAngles() != Vector3{}) {
        rt->SetLocalEulerAngles({});
    }
    // Checked last, since the anchor, pivot and size writes above can move the canvas. The
    // tolerance keeps rounding errors from causing a write every frame.
    Vector2 at = rt->CanvasPosition();
    if (std::abs(at.x) > 1e-3f || std::abs(at.y) > 1e-3f) {
        rt->SetCanvasPosition({0, 0});
    }
}

void Canvas::OnEnable() {
    EventSystem::Install();
    activeList().push_back(this);
    FitToScreen();
}

void Canvas::OnDisable() {
    std::erase(activeList(), this);
}

const std::vector<Canvas*>& Canvas::ActiveCanvases() {
    return activeList();
}

void Canvas::FitRootCanvases() {
    for (Canvas* c : activeList()) {
        c->FitToScreen();
    }
}

}  // namespace engine
