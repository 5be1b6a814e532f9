/*
 * Finds a compact layout by trial: PackSheet pads and sorts the sprites, then runs PackAtWidth at
 * a range of widths and keeps the best result. Each trial feeds the sprites in the same order to a
 * fresh Skyline, which tracks how far down each stretch of the sheet is filled. Padding counts as
 * part of a rectangle during packing and is taken off only at the end, so callers get the bare
 * sprite positions.
 */
#include "tools/cook/SheetPacker.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <string>

#include "tools/cook/CookError.h"

namespace cook {

namespace {

// A stretch of the sheet from x to x + w that is filled down to y; the next rectangle there can
// start at y.
struct Segment {
    int x;
    int y;
    int w;
};

// Skyline bottom-left: each rectangle goes where its top edge ends lowest, leftmost on ties.
class Skyline {
public:
    // The segments run from left to right without gaps and cover 0 to width exactly. Place and
    // Raise both rely on this.
    explicit Skyline(int width) : width(width) { segments.push_back({0, 0, width}); }

    // Tries the left end of each segment. With a width of 10 and a 4x5 rectangle at 0,0, a 6x3 one
    // would start at y 5 if put at x 0, but at y 0 if put at x 4, so it goes to 4,0.
    std::optional<PackRect> Place(int w, int h) {
        int bestY = 0;
        int bestX = 0;
        size_t bestIndex = segments.size();
        for (size_t i = 0; i < segments.size(); ++i) {
            const int x = segments[i].x;
            // Segments are sorted by x, so those further right cannot fit either.
            if (x + w > width) {
                break;
            }
            int y = 0;
            // The rectangle rests on the deepest segment it spans. Space left above it over
            // shallower ones is not used again.
            for (size_t j = i; j < segments.size() && segments[j].x < x + w; ++j) {
                y = std::max(y, segments[j].y);
            }
            if (bestIndex == segments.size() || y < bestY) {
                bestY = y;
                bestX = x;
                bestIndex = i;
            }
        }
        if (bestIndex == segments.size()) {
            return std::nullopt;
        }
        Raise(bestX, w, bestY + h);
        return PackRect{bestX, bestY, w, h};
    }

    int Height() const {
        int h = 0;
        for (const auto& s : segments) {
            h = std::max(h, s.y);
        }
        return h;
    }

private:
    // Replaces the span from x to x + w with one segment at top, keeping the parts of cut segments
    // that stick out on either side.
    void Raise(int x, int w, int top) {
        std::vector<Segment> next;
        for (const auto& s : segments) {
            const int end = s.x + s.w;
            if (end <= x || s.x >= x + w) {
                next.push_back(s);
                continue;
            }
            if (s.x < x) {
                next.push_back({s.x, s.y, x - s.x});
            }
            // True only for the first segment touched; after that the last entry already reaches
            // beyond x.
            if (next.empty() || next.back().x + next.back().w <= x) {
                next.push_back({x, top, w});
            }
            if (end > x + w) {
                next.push_back({x + w, s.y, end - (x + w)});
            }
        }
        segments.clear();
        for (const auto& s : next) {
            // Joins neighbours of equal depth, so that a wide rectangle can start at the left end
            // of the whole stretch.
            if (!segments.empty() && segments.back().y == s.y) {
                segments.back().w += s.w;
            } else {
                segments.push_back(s);
            }
        }
    }

    int width;
    std::vector<Segment> segments;
};

std::optional<PackLayout> PackAtWidth(const std::vector<PackSize>& padded, const std::vector<size_t>& order,
                                      int width, int maxSide) {
    Skyline skyline(width);
    PackLayout layout;
    layout.rects.resize(padded.size());
    for (size_t index : order) {
        auto placed = skyline.Place(padded[index].w, padded[index].h);
        if (!placed) {
            return std::nullopt;
        }
        // Stored under the sprite's original index, not its place in the sorted order.
        layout.rects[index] = *placed;
    }
    layout.height = skyline.Height();
    if (layout.height > maxSide) {
        return std::nullopt;
    }
    // The width in use may be less than the width tried, and the smaller one is what counts in the
    // comparison.
    layout.width = 0;
    for (const auto& r : layout.rects) {
        layout.width = std::max(layout.width, r.x + r.w);
    }
    return layout;
}

}  // namespace

PackLayout PackSheet(const std::vector<PackSize>& sizes, int padding, int maxSide) {
    std::vector<PackSize> padded;
    long long area = 0;
    int widest = 0;
    int sumWidth = 0;
    for (const auto& s : sizes) {
        if (s.w <= 0 || s.h <= 0) {
            throw CookError("sprite of size " + std::to_string(s.w) + "x" + std::to_string(s.h) +
                            " cannot be packed");
        }
        PackSize p{s.w + 2 * padding, s.h + 2 * padding};
        if (p.w > maxSide || p.h > maxSide) {
            throw CookError("sprite of size " + std::to_string(s.w) + "x" + std::to_string(s.h) +
                            " does not fit a sheet of at most " + std::to_string(maxSide) + " px");
        }
        area += static_cast<long long>(p.w) * p.h;
        widest = std::max(widest, p.w);
        sumWidth += p.w;
        padded.push_back(p);
    }

    // Tall sprites first keeps the skyline flat; the index breaks ties so output is reproducible.
    std::vector<size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (padded[a].h != padded[b].h) {
            return padded[a].h > padded[b].h;
        }
        return padded[a].w > padded[b].w;
    });

    // From about a square upwards, widths grow by 8% a step to a single row of all sprites. Three
    // 100x100 padded sprites give widths from 174 up to 300, besides the widest sprite's own 100.
    const int lowest = std::max(widest, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(area)))));
    const int highest = std::min(maxSide, std::max(sumWidth, widest));
    std::vector<int> widths{widest};
    for (double w = lowest; w < highest; w *= 1.08) {
        widths.push_back(static_cast<int>(w));
    }
    widths.push_back(highest);

    std::optional<PackLayout> best;
    for (int width : widths) {
        auto layout = PackAtWidth(padded, order, std::min(width, maxSide), maxSide);
        if (!layout) {
            continue;
        }
        const long long bestArea = best ? static_cast<long long>(best->width) * best->height : 0;
        const long long thisArea = static_cast<long long>(layout->width) * layout->height;
        // Equal areas go to the layout with the shorter long side, and a full tie keeps the
        // earlier one. In that example 100x300 beats 200x200 and stays ahead of 300x100.
        if (!best || thisArea < bestArea ||
            (thisArea == bestArea &&
             std::max(layout->width, layout->height) < std::max(best->width, best->height))) {
            best = std::move(layout);
        }
    }
    if (!best) {
        throw CookError("sprites do not fit a sheet of at most " + std::to_string(maxSide) + " px");
    }
    for (auto& r : best->rects) {
        r.x += padding;
        r.y += padding;
        r.w -= 2 * padding;
        r.h -= 2 * padding;
    }
    return *best;
}

}  // namespace cook
