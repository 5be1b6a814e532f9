#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

/// The 1080 x 1920 reference canvas every UI (and every input position) is laid out in.
constexpr Vector2 kReferenceResolution{1080, 1920};

/// Marks a UI subtree that is drawn and hit-tested as one layer. A root canvas (no canvas above
/// it) is sized to the reference resolution, pivot at its centre, at the root origin, so its
/// children lay out in canvas pixels with (0, 0) at the screen centre and y up. A nested canvas
/// with overrideSorting draws (and catches pointers) at its own sortingOrder; without it, it is
/// part of its parent canvas. Higher sortingOrder is on top.
class Canvas : public Behaviour {
public:
    /// The kind bit KindOf<Canvas> tests.
    static uint32_t Kind() {
        static const uint32_t kind = NewKind();
        return kind;
    }
    Canvas() { AddKind(Kind()); }

    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

    const char* TypeName() const override { return "Canvas"; }

    RenderMode renderMode() const { return renderMode_; }
    void SetRenderMode(RenderMode m) { renderMode_ = m; }
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    bool overrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool v) { overrideSorting_ = v; }

    /// No enabled canvas above this one.
    bool isRootCanvas() const;
    /// The outermost enabled canvas this one belongs to (itself when root).
    Canvas* rootCanvas() const;
    /// Whether this canvas draws as its own layer (root, or nested with overrideSorting).
    bool sortsOnItsOwn() const { return isRootCanvas() || overrideSorting_; }
    /// The order this canvas's content draws at: its own when it sorts on its own, else that of
    /// the canvas it is part of.
    int effectiveSortingOrder() const;
    /// The canvas whose layer this canvas's content belongs to.
    const Canvas* sortingCanvas() const;

    /// Sizes a root canvas to the reference resolution (its CanvasScaler's, if any) at the root
    /// origin; nothing for nested canvases. Runs on enable and before layouts rebuild each frame.
    void FitToScreen();

    /// Every active and enabled canvas (any order).
    static const std::vector<Canvas*>& ActiveCanvases();
    /// Fits every root canvas (called once per frame before layouts rebuild).
    static void FitRootCanvases();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
};

}  // namespace engine
