#pragma once

namespace engine {

class RectTransform;

/// What layout groups read of a child: per axis (0 horizontal, 1 vertical), the wish of the
/// active and enabled ILayoutElement components of the object with the highest priority (the
/// largest value among equals); 0 when none has one. Preferred is never below min.
class LayoutUtility {
public:
    static float GetMinSize(const RectTransform* rt, int axis);
    static float GetPreferredSize(const RectTransform* rt, int axis);
    static float GetFlexibleSize(const RectTransform* rt, int axis);
    static float GetMinWidth(const RectTransform* rt) { return GetMinSize(rt, 0); }
    static float GetPreferredWidth(const RectTransform* rt) { return GetPreferredSize(rt, 0); }
    static float GetMinHeight(const RectTransform* rt) { return GetMinSize(rt, 1); }
    static float GetPreferredHeight(const RectTransform* rt) { return GetPreferredSize(rt, 1); }
    /// True when a LayoutElement on the object asks to be left out of layout groups.
    static bool IgnoresLayout(const RectTransform* rt);
};

}  // namespace engine
