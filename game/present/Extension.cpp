/*
 * Looks a preset up in a fixed table and writes its two anchor corners to the rectangle. Anchors
 * are fractions of the parent, 0 at the left or bottom and 1 at the right or top.
 */
#include "game/present/Extension.h"

namespace {

// Where min and max agree on an axis the rectangle is pinned there; where they differ it stretches
// with the parent. VertStretchLeft runs from (0, 0) to (0, 1), the whole left edge.
struct AnchorRow {
    Define::AnchorPresets preset;
    engine::Vector2 min, max;
};

// BottomStretch has no row: it keeps the anchors.
constexpr AnchorRow kAnchors[] = {
    {Define::AnchorPresets::TopLeft, {0, 1}, {0, 1}},
    {Define::AnchorPresets::TopCenter, {0.5f, 1}, {0.5f, 1}},
    {Define::AnchorPresets::TopRight, {1, 1}, {1, 1}},
    {Define::AnchorPresets::MiddleLeft, {0, 0.5f}, {0, 0.5f}},
    {Define::AnchorPresets::MiddleCenter, {0.5f, 0.5f}, {0.5f, 0.5f}},
    {Define::AnchorPresets::MiddleRight, {1, 0.5f}, {1, 0.5f}},
    {Define::AnchorPresets::BottomLeft, {0, 0}, {0, 0}},
    {Define::AnchorPresets::BottomCenter, {0.5f, 0}, {0.5f, 0}},
    {Define::AnchorPresets::BottomRight, {1, 0}, {1, 0}},
    {Define::AnchorPresets::VertStretchLeft, {0, 0}, {0, 1}},
    {Define::AnchorPresets::VertStretchRight, {1, 0}, {1, 1}},
    {Define::AnchorPresets::VertStretchCenter, {0.5f, 0}, {0.5f, 1}},
    {Define::AnchorPresets::HorStretchTop, {0, 1}, {1, 1}},
    {Define::AnchorPresets::HorStretchMiddle, {0, 0.5f}, {1, 0.5f}},
    {Define::AnchorPresets::HorStretchBottom, {0, 0}, {1, 0}},
    {Define::AnchorPresets::StretchAll, {0, 0}, {1, 1}},
};

}  // namespace

void Extension::SetAnchor(engine::RectTransform* rect, Define::AnchorPresets preset, int offsetX,
                          int offsetY) {
    if (!rect) {
        return;
    }
    // Done before the search, so a preset without a row still moves the rectangle.
    rect->SetAnchoredPosition({static_cast<float>(offsetX), static_cast<float>(offsetY)});
    for (const AnchorRow& row : kAnchors) {
        if (row.preset == preset) {
            rect->SetAnchorMin(row.min);
            rect->SetAnchorMax(row.max);
            return;
        }
    }
}
