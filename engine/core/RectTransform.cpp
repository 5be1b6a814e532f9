/*
 * Turns anchors, pivot, offsets, rotation and scale into rectangles and matrices. Setters store
 * their value and call Touch, which drops the cached answers here and in the whole subtree;
 * rect(), LocalMatrix() and LocalToRoot() then recompute on demand, asking the parent for what
 * they need. Canvas and world positions are converted to a local position and end up in
 * anchoredPosition_. The tree itself belongs to GameObject, to which the hierarchy calls are
 * passed on.
 */
#include "engine/core/RectTransform.h"

#include <cmath>

#include "engine/core/GameObject.h"

namespace engine {

// Must run after every change to a field that the cached values depend on. Children are included
// because their size follows this rectangle and their root matrix includes this one. Without an
// attached object only this transform is reset.
void RectTransform::Touch() {
    ++version_;
    cached_ = 0;
    if (gameObject()) {
        for (const auto& child : gameObject()->children()) {
            child->transform()->Touch();
        }
    }
}

void RectTransform::SetAnchorMin(Vector2 v) {
    anchorMin_ = v;
    Touch();
}
void RectTransform::SetAnchorMax(Vector2 v) {
    anchorMax_ = v;
    Touch();
}
void RectTransform::SetPivot(Vector2 v) {
    pivot_ = v;
    Touch();
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
    anchoredPosition_ = v;
    Touch();
}
void RectTransform::SetSizeDelta(Vector2 v) {
    sizeDelta_ = v;
    Touch();
}

// Stores only the difference from the anchors' span: with anchors 0 and 1 in a parent 400 wide, a
// size of 300 sets sizeDelta_.x to -100. A later change of the parent's size therefore still
// changes this one. Any axis other than 0 means vertical.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    Rect parent = ParentRect();
    float span = axis == 0 ? (anchorMax_.x - anchorMin_.x) * parent.width
                           : (anchorMax_.y - anchorMin_.y) * parent.height;
    if (axis == 0) {
        sizeDelta_.x = size - span;
    } else {
        sizeDelta_.y = size - span;
    }
    Touch();
}

// A root gets an empty rectangle, so its size is sizeDelta_ alone and its anchors all fall on the
// origin.
Rect RectTransform::ParentRect() const {
    RectTransform* p = parent();
    return p ? p->rect() : Rect{};
}

Rect RectTransform::rect() const {
    if (!(cached_ & kRect)) {
        Rect parent = ParentRect();
        float w = (anchorMax_.x - anchorMin_.x) * parent.width + sizeDelta_.x;
        float h = (anchorMax_.y - anchorMin_.y) * parent.height + sizeDelta_.y;
        // Placing the corner at minus pivot times size puts the pivot at the origin: width 200
        // with pivot 0.5 runs from -100 to 100.
        rect_ = {-pivot_.x * w, -pivot_.y * h, w, h};
        cached_ |= kRect;
    }
    return rect_;
}

// The point in the parent's space from which anchoredPosition_ is measured. For a parent running
// from -200 to 200, anchors 0 and 1 with pivot 0.25 give -200 + 400 * 0.25 = -100.
Vector2 RectTransform::AnchorReference() const {
    Rect parent = ParentRect();
    Vector2 lo{parent.x + anchorMin_.x * parent.width, parent.y + anchorMin_.y * parent.height};
    Vector2 hi{parent.x + anchorMax_.x * parent.width, parent.y + anchorMax_.y * parent.height};
    return {lo.x + (hi.x - lo.x) * pivot_.x, lo.y + (hi.y - lo.y) * pivot_.y};
}

Vector3 RectTransform::localPosition() const {
    Vector2 p = AnchorReference() + anchoredPosition_;
    return {p.x, p.y, localZ_};
}

// Solves localPosition() for anchoredPosition_ and leaves the anchors alone. Set anchors and pivot
// first, since changing them afterwards moves the reference point and the object with it.
void RectTransform::SetLocalPosition(Vector3 v) {
    anchoredPosition_ = Vector2{v.x, v.y} - AnchorReference();
    localZ_ = v.z;
    Touch();
}

void RectTransform::SetLocalEulerAngles(Vector3 degrees) {
    localEuler_ = degrees;
    Touch();
}

void RectTransform::SetLocalScale(Vector3 v) {
    localScale_ = v;
    Touch();
}

Affine RectTransform::LocalMatrix() const {
    if (!(cached_ & kLocal)) {
        Vector3 p = localPosition();
        float rz = localEuler_.z * kDeg2Rad;
        // Turning about x or y squashes the flat sprite along the other axis.
        float sx = localScale_.x * std::cos(localEuler_.y * kDeg2Rad);
        // Past 90 degrees the cosine turns negative, so the sprite appears mirrored: 180 degrees
        // gives a factor of -1.
        float sy = localScale_.y * std::cos(localEuler_.x * kDeg2Rad);
        float cz = std::cos(rz), sz = std::sin(rz);
        // Scales first, then turns about z, then shifts. With unit scale, a turn of 90 degrees
        // takes (1, 0) to (0, 1), counter-clockwise as y grows upwards.
        local_ = {cz * sx, sz * sx, -sz * sy, cz * sy, p.x, p.y};
        cached_ |= kLocal;
    }
    return local_;
}

Affine RectTransform::LocalToRoot() const {
    if (!(cached_ & kRoot)) {
        // Multiplied from the object upwards, always in the same order, so the answer is the same
        // to the last bit whether it was cached or not.
        Affine m = LocalMatrix();
        for (RectTransform* p = parent(); p; p = p->parent()) {
            // The parent goes on the left because it acts on the result of the child's matrix.
            m = p->LocalMatrix() * m;
        }
        root_ = m;
        cached_ |= kRoot;
    }
    return root_;
}

// The order follows the rectangle's own corners, so after a rotation out[0] need not be the lowest
// or leftmost point on the canvas.
void RectTransform::GetRootCorners(Vector2 out[4]) const {
    Affine m = LocalToRoot();
    Rect r = rect();
    out[0] = m.Apply({r.x, r.y});
    out[1] = m.Apply({r.x, r.y + r.height});
    out[2] = m.Apply({r.x + r.width, r.y + r.height});
    out[3] = m.Apply({r.x + r.width, r.y});
}

Vector2 RectTransform::CanvasPosition() const {
    Affine m = LocalToRoot();
    // The pivot is the local origin, so its image is just the shift.
    return {m.tx, m.ty};
}

// Takes the canvas point back into the parent's space; for a root the two are the same. If the
// parent's matrix has determinant 0, Inverse() yields the origin, and the object lands on the
// parent's pivot.
void RectTransform::SetCanvasPosition(Vector2 p) {
    Vector2 local = p;
    if (RectTransform* par = parent()) {
        local = par->LocalToRoot().Inverse().Apply(p);
    }
    SetLocalPosition({local.x, local.y, localZ_});
}

// Only x and y go through the hierarchy and the division: canvas (540, 960) gives (5.4, 9.6),
// while z is the plain local depth.
Vector3 RectTransform::position() const {
    Vector2 p = CanvasPosition() / kPixelsPerUnit;
    return {p.x, p.y, localZ_};
}

void RectTransform::SetPosition(Vector3 world) {
    SetCanvasPosition(world.xy() * kPixelsPerUnit);
}

// Null both for a root and before the component is attached, so the geometry code treats the two
// alike.
RectTransform* RectTransform::parent() const {
    GameObject* p = gameObject() ? gameObject()->parent() : nullptr;
    return p ? p->transform() : nullptr;
}

// This and the calls below need an attached object, as they use gameObject() without a test.
void RectTransform::SetParent(RectTransform* newParent, bool worldPositionStays) {
    gameObject()->SetParent(newParent ? newParent->gameObject() : nullptr, worldPositionStays);
}

int RectTransform::childCount() const {
    return gameObject()->childCount();
}

RectTransform* RectTransform::GetChild(int index) const {
    GameObject* c = gameObject()->GetChild(index);
    return c ? c->transform() : nullptr;
}

RectTransform* RectTransform::Find(std::string_view path) const {
    GameObject* c = gameObject()->Find(path);
    return c ? c->transform() : nullptr;
}

int RectTransform::GetSiblingIndex() const {
    return gameObject()->GetSiblingIndex();
}
void RectTransform::SetSiblingIndex(int index) {
    gameObject()->SetSiblingIndex(index);
}
void RectTransform::SetAsLastSibling() {
    // Chosen to lie beyond any real child count, so it relies on GameObject::SetSiblingIndex
    // accepting an index past the end.
    gameObject()->SetSiblingIndex(1 << 30);
}
void RectTransform::SetAsFirstSibling() {
    gameObject()->SetSiblingIndex(0);
}

}  // namespace engine
