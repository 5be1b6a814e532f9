/*
 * Answers what the canvas groups on an object and its ancestors add up to. The three queries share
 * WalkGroups and read the hierarchy anew at each call, so a changed group needs no notification.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine {

void CanvasGroup::SetAlpha(float a) {
    alpha_ = std::clamp(a, 0.f, 1.f);
}

namespace {

/// Calls fn(group) for each enabled group from `object` upwards until one ignores its parents
/// or fn answers false.
template <class Fn>
void WalkGroups(const GameObject* object, Fn&& fn) {
    for (const GameObject* o = object; o; o = o->parent()) {
        // The group is asked before its ignore flag is looked at, so a group that ignores its
        // parents still counts itself.
        const bool goOn = o->ForEachEnabledOfKind<CanvasGroup>(
            [&fn](const CanvasGroup& g) { return fn(g) && !g.ignoreParentGroups(); });
        if (!goOn) {
            return;
        }
    }
}

}  // namespace

float CanvasGroup::EffectiveAlpha(const GameObject* object) {
    float a = 1;
    WalkGroups(object, [&](const CanvasGroup& g) {
        // Two nested groups at 0.5 give 0.25.
        a *= g.alpha();
        return true;
    });
    return a;
}

bool CanvasGroup::RaycastsAllowed(const GameObject* object) {
    bool allowed = true;
    WalkGroups(object, [&](const CanvasGroup& g) {
        allowed = g.blocksRaycasts();
        // One refusal settles the answer, so the walk ends there.
        return allowed;
    });
    return allowed;
}

bool CanvasGroup::InteractionAllowed(const GameObject* object) {
    bool allowed = true;
    WalkGroups(object, [&](const CanvasGroup& g) {
        allowed = g.interactable();
        return allowed;
    });
    return allowed;
}

}  // namespace engine
