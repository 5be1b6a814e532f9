#include "engine/render/Painter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/render/ScaledTextureCache.h"

namespace engine {

namespace {

constexpr float kAxisEpsilon = 1e-4f;

Uint8 To8(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

Rect Intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

}  // namespace

void Painter::Begin(const Letterbox& letterbox) {
    letterbox_ = letterbox;
    toOutput_ = letterbox.CanvasToOutputMatrix();
    drawCalls_ = 0;
    ++frame_;
    clipSet_ = false;
    SetClip(nullptr);
}

void Painter::SetClip(const Rect* rootClip) {
    Rect column = letterbox_.column;
    Rect want = column;
    if (rootClip) {
        // Root space is y up; the output is y down.
        Vector2 a = toOutput_.Apply({rootClip->x, rootClip->y});
        Vector2 b = toOutput_.Apply({rootClip->x + rootClip->width, rootClip->y + rootClip->height});
        Rect out{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
        want = Intersect(column, out);
    }
    if (clipSet_ && want == clip_) {
        return;
    }
    clip_ = want;
    clipSet_ = true;
    ApplyClip();
}

void Painter::ApplyClip() {
    // SDL clips to whole pixels; round outwards on the column so its edge pixels are drawn.
    SDL_Rect r{static_cast<int>(std::floor(clip_.x + 0.5f)), static_cast<int>(std::floor(clip_.y + 0.5f)), 0,
               0};
    r.w = static_cast<int>(std::floor(clip_.x + clip_.width + 0.5f)) - r.x;
    r.h = static_cast<int>(std::floor(clip_.y + clip_.height + 0.5f)) - r.y;
    if (r.w <= 0 || r.h <= 0) {
        // An empty SDL clip rectangle means "no clipping"; a one-pixel one off the output clips all.
        r = {-2, -2, 1, 1};
    }
    SDL_RenderSetClipRect(renderer_, &r);
}

void Painter::Quad(SDL_Texture* texture, const Affine& localToRoot, Rect local, Rect src, Color color) {
    if (color.a <= 0 || local.width == 0 || local.height == 0 || clip_.width <= 0 || clip_.height <= 0) {
        return;
    }
    Affine m = toOutput_ * localToRoot;
    if (texture) {
        SDL_SetTextureColorMod(texture, To8(color.r), To8(color.g), To8(color.b));
        SDL_SetTextureAlphaMod(texture, To8(color.a));
    }
    if (std::abs(m.b) < kAxisEpsilon && std::abs(m.c) < kAxisEpsilon) {
        // Corners of the local rect: left/right and bottom/top in output space.
        Vector2 p0 = m.Apply({local.x, local.y});
        Vector2 p1 = m.Apply({local.x + local.width, local.y + local.height});
        int flip = SDL_FLIP_NONE;
        if (p1.x < p0.x) {
            flip |= SDL_FLIP_HORIZONTAL;
        }
        if (p1.y > p0.y) {  // local top landed below local bottom: mirrored vertically
            flip |= SDL_FLIP_VERTICAL;
        }
        if (src.width < 0) {
            src.x += src.width;
            src.width = -src.width;
            flip ^= SDL_FLIP_HORIZONTAL;
        }
        if (src.height < 0) {
            src.y += src.height;
            src.height = -src.height;
            flip ^= SDL_FLIP_VERTICAL;
        }
        SDL_FRect dst{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::abs(p1.x - p0.x),
                      std::abs(p1.y - p0.y)};
        if (dst.w <= 0 || dst.h <= 0) {
            return;
        }
        ++drawCalls_;
        if (!texture) {
            SDL_SetRenderDrawBlendMode(renderer_, color.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, To8(color.r), To8(color.g), To8(color.b), To8(color.a));
            SDL_RenderFillRectF(renderer_, &dst);
            return;
        }
        SDL_Rect s{static_cast<int>(std::lround(src.x)), static_cast<int>(std::lround(src.y)), 0, 0};
        s.w = static_cast<int>(std::lround(src.x + src.width)) - s.x;
        s.h = static_cast<int>(std::lround(src.y + src.height)) - s.y;
        if (s.w <= 0 || s.h <= 0) {
            return;
        }
        int dw = static_cast<int>(std::lround(dst.w)), dh = static_cast<int>(std::lround(dst.h));
        if (scaled_ && (dw != s.w || dh != s.h)) {
            if (SDL_Texture* copy = scaled_->Get(texture, {s.x, s.y, s.w, s.h}, dw, dh, frame_)) {
                SDL_SetTextureColorMod(copy, To8(color.r), To8(color.g), To8(color.b));
                SDL_SetTextureAlphaMod(copy, To8(color.a));
                texture = copy;
                s = {0, 0, dw, dh};
                dst = {std::round(dst.x), std::round(dst.y), static_cast<float>(dw), static_cast<float>(dh)};
            }
        }
        if (flip == SDL_FLIP_NONE) {
            SDL_RenderCopyF(renderer_, texture, &s, &dst);
        } else {
            SDL_RenderCopyExF(renderer_, texture, &s, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        }
        return;
    }
    if (texture && std::abs(m.a) < kAxisEpsilon && std::abs(m.d) < kAxisEpsilon) {
        // A quarter turn: the quad is still a rectangle on the pixel grid, which SDL's software
        // renderer draws as a plain copy (mirrored instead of turned). A turned copy draws it right.
        QuarterTurn(texture, m, local, src);
        return;
    }
    Vector2 points[4] = {{local.x, local.y},
                         {local.x, local.y + local.height},
                         {local.x + local.width, local.y + local.height},
                         {local.x + local.width, local.y}};
    Vector2 uv[4] = {{src.x, src.y + src.height},
                     {src.x, src.y},
                     {src.x + src.width, src.y},
                     {src.x + src.width, src.y + src.height}};
    Fan(texture, localToRoot, points, uv, 4, color);
}

void Painter::QuarterTurn(SDL_Texture* texture, const Affine& m, Rect local, Rect src) {
    // The picture's right edge runs along output y (m.b) and its up edge along output x (m.c).
    // SDL turns a copy clockwise on screen after flipping it: +90 takes right to down, up to right.
    const double angle = m.b > 0 ? 90 : -90;
    int flip = SDL_FLIP_NONE;
    if ((angle > 0) != (m.c > 0)) {
        flip |= SDL_FLIP_VERTICAL;
    }
    if (src.width < 0) {
        src.x += src.width;
        src.width = -src.width;
        flip ^= SDL_FLIP_HORIZONTAL;
    }
    if (src.height < 0) {
        src.y += src.height;
        src.height = -src.height;
        flip ^= SDL_FLIP_VERTICAL;
    }
    const float w = std::abs(m.b) * local.width;
    const float h = std::abs(m.c) * local.height;
    const Vector2 centre = m.Apply({local.x + local.width / 2, local.y + local.height / 2});
    SDL_Rect s{static_cast<int>(std::lround(src.x)), static_cast<int>(std::lround(src.y)), 0, 0};
    s.w = static_cast<int>(std::lround(src.x + src.width)) - s.x;
    s.h = static_cast<int>(std::lround(src.y + src.height)) - s.y;
    if (s.w <= 0 || s.h <= 0 || w <= 0 || h <= 0) {
        return;
    }
    SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
    ++drawCalls_;
    SDL_RenderCopyExF(renderer_, texture, &s, &dst, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
}

void Painter::Fill(const Affine& localToRoot, Rect local, Color color) {
    Quad(nullptr, localToRoot, local, {}, color);
}

void Painter::Fan(SDL_Texture* texture, const Affine& localToRoot, const Vector2* points, const Vector2* uv,
                  int count, Color color) {
    if (count < 3 || color.a <= 0 || clip_.width <= 0 || clip_.height <= 0) {
        return;
    }
    Affine m = toOutput_ * localToRoot;
    int tw = 1, th = 1;
    if (texture) {
        SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    }
    SDL_Color c{To8(color.r), To8(color.g), To8(color.b), To8(color.a)};
    vertices_.clear();
    indices_.clear();
    for (int i = 0; i < count; ++i) {
        Vector2 p = m.Apply(points[i]);
        SDL_FPoint t{0, 0};
        if (texture && uv) {
            t = {uv[i].x / static_cast<float>(tw), uv[i].y / static_cast<float>(th)};
        }
        vertices_.push_back(SDL_Vertex{{p.x, p.y}, c, t});
    }
    for (int i = 1; i + 1 < count; ++i) {
        indices_.push_back(0);
        indices_.push_back(i);
        indices_.push_back(i + 1);
    }
    if (texture) {
        // Geometry takes its colour from the vertices; the texture's own modulation must be neutral.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    ++drawCalls_;
    SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
}

}  // namespace engine
