/*
 * Holds fixed size wishes that layout code reads through the ILayoutElement getters. Each setter
 * stores its value and marks the layout dirty, so the new wish takes effect at a later rebuild and
 * not at once.
 */
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/LayoutElementInterface.h"

namespace engine {

/// Overrides the sizes layout groups see for its object; values below 0 leave them to the other
/// components. ignoreLayout takes the object out of its parent's layout group altogether.
class LayoutElement : public Behaviour, public ILayoutElement {
public:
    const char* TypeName() const override { return "LayoutElement"; }

    bool ignoreLayout() const { return ignoreLayout_; }
    void SetIgnoreLayout(bool v);
    void SetMinWidth(float v) { Set(minWidth_, v); }
    void SetMinHeight(float v) { Set(minHeight_, v); }
    void SetPreferredWidth(float v) { Set(preferredWidth_, v); }
    void SetPreferredHeight(float v) { Set(preferredHeight_, v); }
    void SetFlexibleWidth(float v) { Set(flexibleWidth_, v); }
    void SetFlexibleHeight(float v) { Set(flexibleHeight_, v); }
    void SetLayoutPriority(int p);

    float minWidth() const override { return minWidth_; }
    float minHeight() const override { return minHeight_; }
    float preferredWidth() const override { return preferredWidth_; }
    float preferredHeight() const override { return preferredHeight_; }
    float flexibleWidth() const override { return flexibleWidth_; }
    float flexibleHeight() const override { return flexibleHeight_; }
    int layoutPriority() const override { return layoutPriority_; }

protected:
    // Switching the component on or off changes which wishes count, so both mark the layout
    // although no value changed.
    void OnEnable() override { MarkDirty(); }
    void OnDisable() override { MarkDirty(); }

private:
    // Shared by the six size setters; `field` must be one of this object's own members. It marks
    // the layout even if the value is the same.
    void Set(float& field, float v);
    void MarkDirty();

    bool ignoreLayout_ = false;
    // -1 means no wish, so a new component overrides nothing until a size is set.
    float minWidth_ = -1, minHeight_ = -1;
    float preferredWidth_ = -1, preferredHeight_ = -1;
    float flexibleWidth_ = -1, flexibleHeight_ = -1;
    // One above the interface's default of 0, so these wishes win over components that keep that
    // default.
    int layoutPriority_ = 1;
};

}  // namespace engine
