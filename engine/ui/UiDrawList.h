#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Canvas;
class Graphic;

/// One graphic in the order the UI is drawn, with what its ancestors do to it.
struct UiDrawItem {
    Graphic* graphic = nullptr;
    /// The canvas layer it draws in (a root canvas or a nested one with overrideSorting).
    const Canvas* canvas = nullptr;
    /// Root-space clip rectangle from the Masks above; meaningful only when `clipped`.
    Rect clip;
    bool clipped = false;
    /// Product of the CanvasGroup alphas above (and on) its object.
    float groupAlpha = 1;
    /// False when a CanvasGroup above has blocksRaycasts off.
    bool blocksRaycasts = true;
    /// False when the graphic is not drawn (a Mask with showMaskGraphic off).
    bool visible = true;
};

/// The UI's draw order, shared by the renderer (front to back: last drawn is on top) and the event
/// system (which walks it backwards). Canvas layers go by sortingOrder, ties by their place in the
/// hierarchy (persistent roots first, then scene roots, depth first); inside a layer, parents
/// before children and earlier siblings before later ones. Only active objects with enabled
/// graphics are listed.
class UiDrawList {
public:
    /// Fills `out` (cleared first; its storage is reused).
    static void Collect(std::vector<UiDrawItem>& out);
    /// The topmost raycast target containing the root-space point, or null. Uses an internal list.
    static Graphic* RaycastTop(Vector2 rootPoint);
    /// Whether the item accepts a pointer at the point (raycastTarget, groups, clip, rectangle).
    static bool Hits(const UiDrawItem& item, Vector2 rootPoint);
};

}  // namespace engine
