/*
 * Lays children out in a grid of equal cells in two stages: each axis first reports the size it
 * needs, then the cells are sized and placed. The column count drives both the width and the
 * height, so the horizontal steps have to come before the vertical ones. The horizontal layout
 * step only sets sizes and anchors; the vertical one places the cells on both axes. All steps read
 * rectChildren_, and its order decides which cell a child gets.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/GameObject.h"

namespace engine {

void GridLayoutGroup::SetCellSize(Vector2 v) {
    cellSize_ = v;
    SetDirty();
}
void GridLayoutGroup::SetSpacing(Vector2 v) {
    spacing_ = v;
    SetDirty();
}
void GridLayoutGroup::SetStartCorner(Corner c) {
    startCorner_ = c;
    SetDirty();
}
void GridLayoutGroup::SetStartAxis(Axis a) {
    startAxis_ = a;
    SetDirty();
}
void GridLayoutGroup::SetConstraint(Constraint c) {
    constraint_ = c;
    SetDirty();
}
void GridLayoutGroup::SetConstraintCount(int n) {
    // At least 1, because the count is used as a divisor in the calculations below.
    constraintCount_ = std::max(1, n);
    SetDirty();
}

namespace {

// Rounds n / d up; the small subtraction keeps float error from adding a row to an exact division.
// 7 over 3 gives 3, and 6 over 3 stays 2.
int CeilDiv(int n, int d) {
    return static_cast<int>(std::ceil(static_cast<float>(n) / static_cast<float>(d) - 0.001f));
}

// n cells have n - 1 gaps, so one spacing is added to the room before dividing by cell + spacing.
// With space 320, padding 20, cell 90 and spacing 10 that is 310 / 100, so 3. The result is at
// least 1 even when no cell fits.
int FitCount(float space, float padding, float cell, float spacing) {
    // A step of zero or less puts no limit on the count and could not serve as a divisor.
    if (cell + spacing <= 0) {
        return INT_MAX;
    }
    return std::max(1, static_cast<int>(std::floor((space - padding + spacing + 0.001f) / (cell + spacing))));
}

}  // namespace

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    int count = static_cast<int>(rectChildren_.size());
    int minColumns = 0, preferredColumns = 0;
    if (constraint_ == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = constraintCount_;
    } else if (constraint_ == Constraint::FixedRowCount) {
        minColumns = preferredColumns = CeilDiv(count, constraintCount_);
    } else {
        // Flexible can shrink to one column but prefers a roughly square grid: 10 children ask for
        // 4 columns.
        minColumns = 1;
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    }
    float pad = static_cast<float>(padding().horizontal());
    // The trailing spacing is taken off again: 3 columns of 100 with spacing 10 and padding 20
    // need 20 + 330 - 10 = 340.
    SetLayoutInputForAxis(
        pad + (cellSize_.x + spacing_.x) * static_cast<float>(minColumns) - spacing_.x,
        pad + (cellSize_.x + spacing_.x) * static_cast<float>(preferredColumns) - spacing_.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    int count = static_cast<int>(rectChildren_.size());
    int minRows = 0;
    if (constraint_ == Constraint::FixedColumnCount) {
        minRows = CeilDiv(count, constraintCount_);
    } else if (constraint_ == Constraint::FixedRowCount) {
        minRows = constraintCount_;
    } else {
        // Flexible rows depend on the current width, so this group's own width must be final by
        // now; a stale width gives a wrong height.
        float width = transform()->rect().width;
        int columns = FitCount(width, static_cast<float>(padding().horizontal()), cellSize_.x, spacing_.x);
        minRows = static_cast<int>(std::ceil(static_cast<float>(count) / static_cast<float>(columns)));
    }
    float space = static_cast<float>(padding().vertical()) +
                  (cellSize_.y + spacing_.y) * static_cast<float>(minRows) - spacing_.y;
    SetLayoutInputForAxis(space, space, -1, 1);
}

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    int count = static_cast<int>(rectChildren_.size());
    if (axis == 0) {
        // Sizes first, so the vertical pass (which places) sees every cell's final size.
        for (RectTransform* child : rectChildren_) {
            // With both anchors on the same point, sizeDelta is the cell's size itself and doesn't
            // vary with the parent's.
            Vector2 up{0, 1};
            if (child->anchorMin() != up) {
                child->SetAnchorMin(up);
            }
            if (child->anchorMax() != up) {
                child->SetAnchorMax(up);
            }
            if (child->sizeDelta() != cellSize_) {
                child->SetSizeDelta(cellSize_);
            }
        }
        return;
    }
    // The clamps below use count as their upper bound, which must not fall below 1.
    if (count == 0) {
        return;
    }
    Rect own = transform()->rect();
    int cellsX = 1, cellsY = 1;
    if (constraint_ == Constraint::FixedColumnCount) {
        cellsX = constraintCount_;
        if (count > cellsX) {
            cellsY = count / cellsX + (count % cellsX > 0 ? 1 : 0);
        }
    } else if (constraint_ == Constraint::FixedRowCount) {
        cellsY = constraintCount_;
        if (count > cellsY) {
            cellsX = count / cellsY + (count % cellsY > 0 ? 1 : 0);
        }
    } else {
        cellsX = FitCount(own.width, static_cast<float>(padding().horizontal()), cellSize_.x, spacing_.x);
        cellsY = FitCount(own.height, static_cast<float>(padding().vertical()), cellSize_.y, spacing_.y);
    }
    // Relies on the order of the Corner values: odd ones are on the right, and the last two are
    // the lower ones.
    int cornerX = static_cast<int>(startCorner_) % 2;
    int cornerY = static_cast<int>(startCorner_) / 2;
    // perMainAxis is where the fill wraps; actualX and actualY are the columns and rows counted
    // for alignment. If 5 columns and 4 rows fit, 7 children filled horizontally wrap at 5 and
    // count as 5 by 2, so the empty rows don't shift the block.
    int perMainAxis, actualX, actualY;
    if (startAxis_ == Axis::Horizontal) {
        perMainAxis = cellsX;
        actualX = std::clamp(cellsX, 1, count);
        actualY = std::clamp(cellsY, 1, CeilDiv(count, perMainAxis));
    } else {
        perMainAxis = cellsY;
        actualY = std::clamp(cellsY, 1, count);
        actualX = std::clamp(cellsX, 1, CeilDiv(count, perMainAxis));
    }
    Vector2 required{
        static_cast<float>(actualX) * cellSize_.x + static_cast<float>(actualX - 1) * spacing_.x,
        static_cast<float>(actualY) * cellSize_.y + static_cast<float>(actualY - 1) * spacing_.y};
    Vector2 start{GetStartOffset(0, required.x), GetStartOffset(1, required.y)};
    for (int i = 0; i < count; ++i) {
        int px, py;
        if (startAxis_ == Axis::Horizontal) {
            px = i % perMainAxis;
            py = i / perMainAxis;
        } else {
            px = i / perMainAxis;
            py = i % perMainAxis;
        }
        // Mirrors the column within the used ones: of 3 columns, column 0 becomes 2. Rows are
        // mirrored in the same way.
        if (cornerX == 1) {
            px = actualX - 1 - px;
        }
        if (cornerY == 1) {
            py = actualY - 1 - py;
        }
        RectTransform* child = rectChildren_[static_cast<size_t>(i)];
        SetChildAlongAxisWithSize(child, 0, start.x + (cellSize_.x + spacing_.x) * static_cast<float>(px),
                                  cellSize_.x);
        SetChildAlongAxisWithSize(child, 1, start.y + (cellSize_.y + spacing_.y) * static_cast<float>(py),
                                  cellSize_.y);
    }
}

}  // namespace engine
