#pragma once

namespace engine {

class RectTransform;

/// Runs layout: sizes and positions that layout groups and content size fitters control. Changes
/// mark a layout dirty; dirty layouts rebuild once per frame before drawing (FrameStage::Late).
/// A view that reads sizes right after changing content rebuilds at once instead.
class LayoutRebuilder {
public:
    /// Rebuilds the layout of `rt` and everything below it now: sizes are computed children
    /// first, then set parents first, horizontally then vertically.
    static void ForceRebuildLayoutImmediate(RectTransform* rt);
    /// Marks the layout that `rt` belongs to for the next rebuild: the topmost of the unbroken
    /// chain of layout groups above it, or `rt` itself when it has a layout controller.
    static void MarkLayoutForRebuild(RectTransform* rt);
    /// Rebuilds every dirty layout (the frame does this; tests may call it).
    static void RebuildDirty();
    /// Registers the per-frame rebuild (idempotent; done on first use).
    static void Install();
};

}  // namespace engine
