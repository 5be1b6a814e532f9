/*
 * Paints the UI from a flat, ordered draw list. Draw collects the items, keeps the painter's clip
 * in step with them and passes each graphic to DrawImage or DrawText. An image picks a shape
 * helper, which pairs pieces of the local rectangle with pieces of the texture; a text becomes one
 * quad from the label cache. Local y points up and texture y points down, so the helpers flip the
 * vertical axis.
 */
#include "engine/render/CanvasRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Painter.h"
#include "engine/resource/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

constexpr int kMaxTiles = 4096;

template <class T>
const T* EnabledComponent(const GameObject& o) {
    for (const auto& c : o.components()) {
        // A disabled component does not hide a later enabled one of the same type.
        if (auto* t = dynamic_cast<const T*>(c.get()); t && t->IsAlive() && t->enabled()) {
            return t;
        }
    }
    return nullptr;
}

/// The part of `src` (texture pixels, y down) that fractions u0..u1, v0..v1 (v up) of a sprite cover.
Rect SubRect(Rect src, float u0, float v0, float u1, float v1) {
    // For a 64-pixel-high sprite, v from 0 to 0.25 gives the bottom 16 rows: y starts at 0.75 * 64
    // = 48.
    return {src.x + u0 * src.width, src.y + (1 - v1) * src.height, (u1 - u0) * src.width,
            (v1 - v0) * src.height};
}

void NineSlice(Painter& painter, SDL_Texture* tex, const Affine& m, Rect r, const Sprite& sprite, bool centre,
               Color c) {
    Rect s = sprite.rect;
    float l = sprite.border[0], b = sprite.border[1], rt = sprite.border[2], t = sprite.border[3];
    // Borders larger than the rectangle shrink together, as the slices would otherwise overlap.
    float sx = l + rt > r.width && l + rt > 0 ? r.width / (l + rt) : 1;
    float sy = b + t > r.height && b + t > 0 ? r.height / (b + t) : 1;
    // Only the local splits are scaled; the source splits keep the full borders, so corners are
    // squeezed rather than cropped. Borders of 32 + 32 in a width of 32 give sx = 0.5, two 16-wide
    // sides and an empty middle.
    float xs[4] = {r.x, r.x + l * sx, r.x + r.width - rt * sx, r.x + r.width};
    float ys[4] = {r.y, r.y + b * sy, r.y + r.height - t * sy, r.y + r.height};
    float us[4] = {s.x, s.x + l, s.x + s.width - rt, s.x + s.width};
    float vs[4] = {s.y + s.height, s.y + s.height - b, s.y + t, s.y};  // texture y of each local y split
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !centre) {
                continue;
            }
            Rect local{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            // vs runs downwards as j grows, so the upper texture edge of row j is vs[j + 1].
            Rect src{us[i], vs[j + 1], us[i + 1] - us[i], vs[j] - vs[j + 1]};
            // Zero borders and fully squeezed middles produce empty slices, which are dropped
            // here.
            if (local.width <= 0 || local.height <= 0 || src.width <= 0 || src.height <= 0) {
                continue;
            }
            painter.Quad(tex, m, local, src, c);
        }
    }
}

void Tiled(Painter& painter, SDL_Texture* tex, const Affine& m, Rect r, const Sprite& sprite, Color c) {
    float tw = sprite.rect.width, th = sprite.rect.height;
    if (tw <= 0 || th <= 0) {
        return;
    }
    int nx = static_cast<int>(std::ceil(r.width / tw)), ny = static_cast<int>(std::ceil(r.height / th));
    // Limits the quads one image can cost. A 1000 x 1000 rectangle with a 10 x 10 sprite would
    // need 10000 tiles, so the sprite is stretched over it once instead.
    if (nx * ny > kMaxTiles) {
        painter.Quad(tex, m, r, sprite.rect, c);
        return;
    }
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            // The last column and row are cropped, not squeezed: a width of 250 with 100-wide
            // tiles ends in a 50-wide piece showing the sprite's left half.
            float w = std::min(tw, r.width - i * tw), h = std::min(th, r.height - j * th);
            Rect local{r.x + i * tw, r.y + j * th, w, h};
            painter.Quad(tex, m, local, SubRect(sprite.rect, 0, 0, w / tw, h / th), c);
        }
    }
}

/// Where a ray from `c` at `angle` (radians) leaves rectangle `r`.
Vector2 RayExit(Vector2 c, float angle, Rect r) {
    // The nearer of the two sides the ray faces decides the exit; `c` must lie in or on `r`. The
    // 1e-6 limits matter for rays along an edge: the cosine of a rounded quarter turn is a tiny
    // non-zero number, and using it could end the ray at its own start.
    float dx = std::cos(angle), dy = std::sin(angle);
    float t = 1e30f;
    if (dx > 1e-6f) {
        t = std::min(t, (r.x + r.width - c.x) / dx);
    } else if (dx < -1e-6f) {
        t = std::min(t, (r.x - c.x) / dx);
    }
    if (dy > 1e-6f) {
        t = std::min(t, (r.y + r.height - c.y) / dy);
    } else if (dy < -1e-6f) {
        t = std::min(t, (r.y - c.y) / dy);
    }
    return {c.x + dx * t, c.y + dy * t};
}

// Builds a triangle fan: the pivot, the exit of the starting ray, each rectangle corner the sweep
// passes, then the exit of the final ray. That is at most seven points.
void Radial(Painter& painter, SDL_Texture* tex, const Affine& m, Rect r, Rect src, const Image& image,
            Color c) {
    constexpr float kPi = 3.14159265358979f;
    float amount = image.fillAmount();
    if (amount <= 0) {
        return;
    }
    // Keeps the index inside the four-entry tables below.
    int origin = image.fillOrigin() & 3;
    Vector2 centre = r.center();
    float start = 0, span = 2 * kPi;
    switch (image.fillMethod()) {
        case Image::FillMethod::Radial360: {
            const float starts[4] = {-kPi / 2, kPi, kPi / 2, 0};  // bottom, left, top, right
            start = starts[origin];
            break;
        }
        // The pivot is the middle of one side and the sweep a half turn. Origin 0 pivots on the
        // bottom edge and, clockwise, goes from left over the top to right.
        case Image::FillMethod::Radial180: {
            const Vector2 centres[4] = {
                {centre.x, r.y}, {r.x, centre.y}, {centre.x, r.y + r.height}, {r.x + r.width, centre.y}};
            const float starts[4] = {kPi, kPi / 2, 0, -kPi / 2};
            centre = centres[origin];
            start = starts[origin];
            span = kPi;
            break;
        }
        // DrawImage handles horizontal and vertical fills itself, so this is the quarter turn
        // about a corner. Origin 0 is the bottom left, sweeping clockwise from up to right.
        default: {
            const Vector2 corners[4] = {
                {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
            const float starts[4] = {kPi / 2, 0, -kPi / 2, kPi};
            centre = corners[origin];
            start = starts[origin];
            span = kPi / 2;
            break;
        }
    }
    // Clockwise sweeps go towards smaller angles; counter-clockwise ones start at the far end.
    float dir = image.fillClockwise() ? -1.f : 1.f;
    if (!image.fillClockwise()) {
        start -= span;
    }
    float sweep = span * amount;
    Vector2 points[12];
    int n = 0;
    points[n++] = centre;
    points[n++] = RayExit(centre, start, r);
    const Vector2 rectCorners[4] = {
        {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    // Corners passed on the way, in sweep order.
    float passed[4];
    int np = 0;
    for (const Vector2& k : rectCorners) {
        Vector2 d = k - centre;
        // A corner that is itself the pivot has no direction to measure.
        if (d.Length() < 1e-4f) {
            continue;
        }
        float a = std::atan2(d.y, d.x);
        // The angle from the start to this corner along the sweep, brought into (0, 2 pi]. A
        // corner exactly at the start becomes a full turn and is not added twice. With a
        // full-circle fill of a square from the bottom, clockwise, the bottom-left corner lies at
        // -135 degrees against a start of -90, so it is passed after 45.
        float along = (a - start) * dir;
        while (along <= 0) {
            along += 2 * kPi;
        }
        while (along > 2 * kPi) {
            along -= 2 * kPi;
        }
        if (along < sweep) {
            passed[np++] = along;
        }
    }
    // The corners were visited in a fixed order, but the fan must follow the outline in sweep
    // order or its triangles would overlap.
    for (int i = 1; i < np; ++i) {  // at most four: insertion sort
        for (int j = i; j > 0 && passed[j] < passed[j - 1]; --j) {
            std::swap(passed[j], passed[j - 1]);
        }
    }
    for (int i = 0; i < np; ++i) {
        points[n++] = RayExit(centre, start + dir * passed[i], r);
    }
    points[n++] = RayExit(centre, start + dir * sweep, r);
    Vector2 uv[12];
    for (int i = 0; i < n; ++i) {
        float u = r.width > 0 ? (points[i].x - r.x) / r.width : 0;
        float v = r.height > 0 ? (points[i].y - r.y) / r.height : 0;
        uv[i] = {src.x + u * src.width, src.y + (1 - v) * src.height};
    }
    painter.Fan(tex, m, points, tex ? uv : nullptr, n, c);
}

}  // namespace

// Members are built in the order the header declares them; texts_ takes rasterizer_, which must
// therefore stay declared first.
CanvasRenderer::CanvasRenderer(SDL_Renderer* renderer, FontLibrary& fonts, ScaledTextureCache* scaled)
    : sheets_(renderer, scaled), rasterizer_(fonts), texts_(renderer, rasterizer_, scaled) {}

void CanvasRenderer::Draw(Painter& painter, uint64_t frame) {
    sheets_.BeginFrame(frame);
    UiDrawList::Collect(items_);
    drawn_ = 0;
    bool clipped = false;
    Rect clip;
    for (const UiDrawItem& item : items_) {
        if (!item.visible || item.groupAlpha <= 0 || !item.graphic) {
            continue;
        }
        // The painter is told only when the clip changes. The tracking starts at "no clip", so
        // Draw expects a painter that has none set.
        if (item.clipped != clipped || (item.clipped && !(item.clip == clip))) {
            clipped = item.clipped;
            clip = item.clip;
            painter.SetClip(clipped ? &clip : nullptr);
        }
        // Nothing can show through an empty clip. The test follows the update above so that the
        // tracked state still matches the painter.
        if (clipped && (clip.width <= 0 || clip.height <= 0)) {
            continue;
        }
        if (const auto* image = dynamic_cast<const Image*>(item.graphic)) {
            DrawImage(painter, *image, item.groupAlpha);
        } else if (const auto* text = dynamic_cast<const Text*>(item.graphic)) {
            DrawText(painter, *text, item.groupAlpha, frame);
        }
    }
    painter.SetClip(nullptr);
}

void CanvasRenderer::DrawImage(Painter& painter, const Image& image, float groupAlpha) {
    Color c = image.color() * image.tint();
    c.a *= groupAlpha;
    if (c.a <= 0) {
        return;
    }
    const Sprite* sprite = image.sprite();
    SDL_Texture* tex = nullptr;
    // Without a sprite or its sheet, `tex` stays null and the shape is drawn in plain colour. A
    // sheet whose texture cannot be obtained draws nothing at all.
    if (sprite && sprite->sheet) {
        tex = sheets_.Get(*sprite->sheet);
        if (!tex) {
            return;
        }
    } else {
        sprite = nullptr;
    }
    const Affine m = image.transform()->LocalToRoot();
    Rect src = sprite ? sprite->rect : Rect{};

    // A case that breaks ends in the single stretched quad below, as a sliced image without
    // borders does. Filled returns in every case, so an empty fill draws nothing.
    auto drawShape = [&](const Affine& at, Color col) {
        switch (image.type()) {
            case Image::Type::Sliced:
                if (sprite && sprite->hasBorder()) {
                    NineSlice(painter, tex, at, image.DrawRect(), *sprite, image.fillCenter(), col);
                    return;
                }
                break;
            case Image::Type::Tiled:
                if (sprite) {
                    Tiled(painter, tex, at, image.DrawRect(), *sprite, col);
                    return;
                }
                break;
            case Image::Type::Filled:
                if (image.fillMethod() == Image::FillMethod::Horizontal ||
                    image.fillMethod() == Image::FillMethod::Vertical) {
                    float uv[4];
                    Rect part = image.FilledRect(uv);
                    if (part.width > 0 && part.height > 0) {
                        painter.Quad(tex, at, part, SubRect(src, uv[0], uv[1], uv[2], uv[3]), col);
                    }
                } else {
                    Radial(painter, tex, at, image.DrawRect(), src, image, col);
                }
                return;
            case Image::Type::Simple:
                break;
        }
        painter.Quad(tex, at, image.DrawRect(), src, col);
    };

    if (const auto* outline = EnabledComponent<Outline>(*image.gameObject())) {
        Color oc = outline->effectColor();
        // c.a already contains groupAlpha, so each branch applies the group's fade exactly once.
        if (outline->useGraphicAlpha()) {
            oc.a *= c.a;
        } else {
            oc.a *= groupAlpha;
        }
        Vector2 d = outline->effectDistance();
        const Vector2 offsets[4] = {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}};
        // Four copies, one per diagonal offset, go down first so that the graphic itself covers
        // their middle.
        for (Vector2 o : offsets) {
            Affine shifted = m * Affine{1, 0, 0, 1, o.x, o.y};
            drawShape(shifted, oc);
        }
    }
    drawShape(m, c);
    ++drawn_;
}

void CanvasRenderer::DrawText(Painter& painter, const Text& text, float groupAlpha, uint64_t frame) {
    Color base = text.color();
    Color tint = text.tint();
    float alpha = base.a * tint.a * groupAlpha;
    if (alpha <= 0 || text.text().empty()) {
        return;
    }
    text.Layout();  // lays the text out before its label is looked up
    TextStyle style;
    style.font = text.font();
    // The base colour belongs to the label's style, while tint and group alpha enter only the
    // final quad, so a fade or tint asks for the same style.
    style.baseColor = base;
    const auto* outline = EnabledComponent<Outline>(*text.gameObject());
    if (outline && outline->effectColor().a > 0) {
        Vector2 d = outline->effectDistance();
        // The larger offset sets the width, rounded and at least 1: (1.4, -2.6) gives 3.
        style.outline = std::max(1, static_cast<int>(std::lround(std::max(std::abs(d.x), std::abs(d.y)))));
        style.outlineColor = outline->effectColor();
    }
    // Sixteenths: a resized window settles on one raster size instead of a new one per pixel.
    float scale = std::round(painter.letterbox().scale * 16) / 16;
    // Scales 1.49 and 1.51 both round to 24/16 = 1.5. The lower bound matters because a scale
    // under 1/32 would round to zero.
    style.scale = std::clamp(scale, 1.f / 16, 4.f);
    const TextTextureCache::Entry* entry = texts_.Get(text, style, frame);
    if (!entry) {
        return;
    }
    Color draw{tint.r, tint.g, tint.b, alpha};
    painter.Quad(entry->texture, text.transform()->LocalToRoot(), entry->local,
                 {0, 0, entry->pixelWidth, entry->pixelHeight}, draw);
    ++drawn_;
}

}  // namespace engine
