#pragma once

#include "engine/core/Component.h"

namespace engine {

class GameObject;

/// Fades and locks a whole subtree: its alpha multiplies into every graphic below, interactable
/// false makes every selectable below non-interactable, blocksRaycasts false lets pointers pass
/// through everything below. Groups nest (values multiply / and together) unless ignoreParentGroups.
class CanvasGroup : public Behaviour {
public:
    /// The kind bit KindOf<CanvasGroup> tests.
    static uint32_t Kind() {
        static const uint32_t kind = NewKind();
        return kind;
    }
    CanvasGroup() { AddKind(Kind()); }

    const char* TypeName() const override { return "CanvasGroup"; }

    float alpha() const { return alpha_; }
    void SetAlpha(float a);
    bool interactable() const { return interactable_; }
    void SetInteractable(bool v) { interactable_ = v; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool v) { blocksRaycasts_ = v; }
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool v) { ignoreParentGroups_ = v; }

    /// Product of the alphas of the enabled groups on `object` and above it.
    static float EffectiveAlpha(const GameObject* object);
    /// False when an enabled group on or above `object` has blocksRaycasts off.
    static bool RaycastsAllowed(const GameObject* object);
    /// False when an enabled group on or above `object` has interactable off.
    static bool InteractionAllowed(const GameObject* object);

private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

}  // namespace engine
