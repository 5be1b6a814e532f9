/*
 * Answers how much room an object asks for on one axis by polling the ILayoutElement components on
 * it. The three size queries differ only in the getters they pass to one shared template, which
 * skips dead, disabled and abstaining components and settles the rest by priority. Nothing is
 * stored between calls, so each query walks the component list afresh.
 */
#include "engine/ui/LayoutUtility.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutElement.h"

namespace engine {

namespace {

template <class Get>
float LayoutProperty(const RectTransform* rt, float fallback, Get get) {
    if (!rt || !rt->gameObject()) {
        return fallback;
    }
    float best = fallback;
    int bestPriority = -1 << 30;
    bool found = false;
    for (const auto& c : rt->gameObject()->components()) {
        auto* e = ComponentCast<ILayoutElement>(c.get());
        if (!e || !c->IsAlive()) {
            continue;
        }
        if (auto* b = c->AsBehaviour(); b && !b->isActiveAndEnabled()) {
            continue;
        }
        float v = get(*e);
        // A negative value means no opinion. It is dropped before priorities are compared, so a
        // priority 5 element answering -1 does not hide a priority 1 element answering 40.
        if (v < 0) {
            continue;
        }
        int p = e->layoutPriority();
        // The highest priority wins whatever its value: 40 and 60 at priority 1 give 60, but 10 at
        // priority 2 replaces both.
        if (!found || p > bestPriority) {
            best = v;
            bestPriority = p;
            found = true;
        } else if (p == bestPriority) {
            best = std::max(best, v);
        }
    }
    return best;
}

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform* rt, int axis) {
    return axis == 0 ? LayoutProperty(rt, 0, [](const ILayoutElement& e) { return e.minWidth(); })
                     : LayoutProperty(rt, 0, [](const ILayoutElement& e) { return e.minHeight(); });
}

float LayoutUtility::GetPreferredSize(const RectTransform* rt, int axis) {
    float pref = axis == 0
                     ? LayoutProperty(rt, 0, [](const ILayoutElement& e) { return e.preferredWidth(); })
                     : LayoutProperty(rt, 0, [](const ILayoutElement& e) { return e.preferredHeight(); });
    // A minimum of 50 with a preference of 30 gives 50.
    return std::max(GetMinSize(rt, axis), pref);
}

float LayoutUtility::GetFlexibleSize(const RectTransform* rt, int axis) {
    return axis == 0 ? LayoutProperty(rt, 0, [](const ILayoutElement& e) { return e.flexibleWidth(); })
                     : LayoutProperty(rt, 0, [](const ILayoutElement& e) { return e.flexibleHeight(); });
}

bool LayoutUtility::IgnoresLayout(const RectTransform* rt) {
    if (!rt || !rt->gameObject()) {
        return true;
    }
    for (const auto& c : rt->gameObject()->components()) {
        if (auto* le = ComponentCast<LayoutElement>(c.get());
            le && le->IsAlive() && le->isActiveAndEnabled()) {
            if (le->ignoreLayout()) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace engine
