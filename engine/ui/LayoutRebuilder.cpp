/*
 * Collects the roots of dirty layouts and rebuilds them once a frame in the Late stage.
 * MarkLayoutForRebuild climbs from the changed object to the outermost group of an unbroken chain
 * and queues that root once. RebuildDirty then runs ForceRebuildLayoutImmediate on each root,
 * which measures from the children up and places from the parents down, first for widths and then
 * for heights.
 */
#include "engine/ui/LayoutRebuilder.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutElementInterface.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {

namespace {

// The lists hold weak references because an object may be destroyed between being marked and being
// rebuilt.
struct Pending {
    std::vector<Weak<RectTransform>> dirty;
    std::vector<Weak<RectTransform>> working;
    bool installed = false;
    bool rebuilding = false;
};

Pending& pending() {
    static Pending p;
    return p;
}

// A component that is not a Behaviour has no enabled state, so being alive is enough.
bool Usable(const Component* c) {
    if (!c->IsAlive()) {
        return false;
    }
    auto* b = const_cast<Component*>(c)->AsBehaviour();
    return !b || b->isActiveAndEnabled();
}

bool HasController(const GameObject& o, bool groupsOnly) {
    for (const auto& c : o.components()) {
        if (auto* lc = ComponentCast<ILayoutController>(c.get()); lc && Usable(c.get())) {
            if (!groupsOnly || lc->isLayoutGroup()) {
                return true;
            }
        }
    }
    return false;
}

bool HasLayoutElementOrGroup(const GameObject& o) {
    for (const auto& c : o.components()) {
        if ((ComponentCast<ILayoutElement>(c.get()) || ComponentCast<ILayoutController>(c.get())) &&
            Usable(c.get())) {
            return true;
        }
    }
    return false;
}

/// Children first: every layout element totals what is below it.
void Calculate(GameObject& o, int axis) {
    if (!o.activeInHierarchy() || !HasLayoutElementOrGroup(o)) {
        return;  // nothing here takes part; deeper layouts are their own roots
    }
    for (size_t i = 0; i < o.children().size(); ++i) {
        Calculate(*o.children()[i], axis);
    }
    // The object's own components come after its children, so a group can total child sizes that
    // are already up to date.
    for (size_t i = 0; i < o.components().size(); ++i) {
        Component* c = o.components()[i].get();
        if (auto* e = ComponentCast<ILayoutElement>(c); e && Usable(c)) {
            if (axis == 0) {
                e->CalculateLayoutInputHorizontal();
            } else {
                e->CalculateLayoutInputVertical();
            }
        }
    }
}

/// Parents first: fitters size their object, then groups place the children.
void Control(GameObject& o, int axis) {
    if (!o.activeInHierarchy() || !HasController(o, false)) {
        return;
    }
    // Pass 0 runs the self controllers and pass 1 the rest, so a group places its children in a
    // rectangle that has its final size on this axis.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < o.components().size(); ++i) {
            Component* c = o.components()[i].get();
            auto* lc = ComponentCast<ILayoutController>(c);
            if (!lc || !Usable(c) || lc->controlsSelf() != (pass == 0)) {
                continue;
            }
            if (axis == 0) {
                lc->SetLayoutHorizontal();
            } else {
                lc->SetLayoutVertical();
            }
        }
    }
    for (size_t i = 0; i < o.children().size(); ++i) {
        Control(*o.children()[i], axis);
    }
}

}  // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rt) {
    if (!rt || !rt->gameObject() || !rt->IsAlive()) {
        return;
    }
    GameObject& o = *rt->gameObject();
    // Widths are applied before heights are measured, because a height may depend on the width, as
    // with wrapped text.
    Calculate(o, 0);
    Control(o, 0);
    Calculate(o, 1);
    Control(o, 1);
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rt) {
    if (!rt || !rt->gameObject()) {
        return;
    }
    Install();
    RectTransform* root = rt;
    // For a text in group B inside group A the root is A. A parent without a usable group ends the
    // climb, even if there are groups above it.
    for (GameObject* p = rt->gameObject()->parent(); p && HasController(*p, true); p = p->parent()) {
        root = p->transform();
    }
    // With no group above and no controller on the object itself, there is nothing to lay out.
    if (root == rt && !HasController(*rt->gameObject(), false)) {
        return;
    }
    auto& dirty = pending().dirty;
    for (const auto& w : dirty) {
        if (w.Get() == root) {
            return;
        }
    }
    dirty.emplace_back(root);
}

void LayoutRebuilder::RebuildDirty() {
    Pending& p = pending();
    // Keeps a nested call from swapping the lists while the loop below is walking one of them.
    if (p.rebuilding) {
        return;
    }
    p.rebuilding = true;
    // Fitting comes before the change check, so a group whose rectangle it alters is rebuilt in
    // this same frame.
    Canvas::FitRootCanvases();
    LayoutGroup::MarkChangedGroups();
    // A rebuild may dirty further layouts (a text resized by a group); they wait for next frame.
    p.working.swap(p.dirty);
    for (size_t i = 0; i < p.working.size(); ++i) {
        RectTransform* rt = p.working[i].Get();
        // Roots that are gone or inactive are dropped from the queue, not kept for later.
        if (rt && rt->gameObject()->activeInHierarchy()) {
            ForceRebuildLayoutImmediate(rt);
        }
    }
    p.working.clear();
    p.rebuilding = false;
}

// Called on every mark, but the flag lets the stage be added only once; a second one would run the
// rebuild twice a frame.
void LayoutRebuilder::Install() {
    Pending& p = pending();
    if (p.installed) {
        return;
    }
    p.installed = true;
    p.dirty.reserve(64);
    p.working.reserve(64);
    Engine::AddStage(FrameStage::Late, [] { RebuildDirty(); });
}

}  // namespace engine
