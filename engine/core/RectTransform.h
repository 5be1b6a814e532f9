#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

/// Position, size and orientation of an object in canvas pixels, relative to its parent's rectangle.
/// Every GameObject has exactly one. The local position of the pivot follows from the anchors:
///   anchorRef = lerp(parentRect.min + anchorMin * size, parentRect.min + anchorMax * size, pivot)
///   localPosition = anchorRef + anchoredPosition
/// and the own size is the anchors' span plus sizeDelta. World positions are canvas pixels / 100.
class RectTransform : public Component {
public:
    const char* TypeName() const override { return "RectTransform"; }

    // Anchoring.
    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetPivot(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetSizeDelta(Vector2 v);
    /// Sets the size along one axis (0 = horizontal) keeping the anchors, like the layout system does.
    void SetSizeWithCurrentAnchors(int axis, float size);

    /// The own rectangle in local coordinates (the pivot at the origin).
    Rect rect() const;

    // Local transform.
    Vector3 localPosition() const;
    void SetLocalPosition(Vector3 v);
    Vector3 localEulerAngles() const { return localEuler_; }
    void SetLocalEulerAngles(Vector3 degrees);
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 v);

    /// World position in world units (canvas pixels / 100).
    Vector3 position() const;
    void SetPosition(Vector3 world);
    /// Position in canvas pixels of the whole hierarchy (the root's space).
    Vector2 CanvasPosition() const;
    void SetCanvasPosition(Vector2 p);

    /// Local-to-root matrix in canvas pixels. Rotation about x and y shows as a squash, so a card
    /// flipping about x reads as turning over.
    Affine LocalToRoot() const;
    Affine LocalMatrix() const;
    /// The corners of rect() in root canvas pixels: bottom-left, top-left, top-right, bottom-right.
    void GetRootCorners(Vector2 out[4]) const;

    // Hierarchy (delegates to the GameObject).
    RectTransform* parent() const;
    /// Reparents; with worldPositionStays the world position is kept, otherwise the local values are.
    void SetParent(RectTransform* parent, bool worldPositionStays = true);
    int childCount() const;
    RectTransform* GetChild(int index) const;
    RectTransform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();

    /// Bumped whenever this transform or one of its ancestors may have moved or resized.
    uint32_t version() const { return version_; }

private:
    friend class GameObject;
    void Touch();
    Vector2 AnchorReference() const;
    Rect ParentRect() const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_{};
    float localZ_ = 0;
    Vector2 sizeDelta_{100, 100};
    Vector3 localEuler_{};
    Vector3 localScale_{1, 1, 1};
    uint32_t version_ = 0;

    // What rect(), LocalMatrix() and LocalToRoot() answered since the last Touch (which reaches
    // every descendant): they are asked for many times a frame and walk up the whole hierarchy.
    enum Cached : uint8_t { kRect = 1, kLocal = 2, kRoot = 4 };
    mutable uint8_t cached_ = 0;
    mutable Rect rect_{};
    mutable Affine local_{};
    mutable Affine root_{};
};

}  // namespace engine
