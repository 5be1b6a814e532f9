#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Letterbox.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace engine {

class ScaledTextureCache;

/// Draws quads given in a graphic's local coordinates into the current output. Unrotated quads go
/// through SDL's plain copy (the fast path of the software renderer); rotated or skewed ones through
/// SDL_RenderGeometry. Everything is clipped to the canvas column, so nothing paints over the bars.
class Painter {
public:
    /// `scaled` (may be null) supplies pre-scaled copies for the software renderer.
    explicit Painter(SDL_Renderer* renderer, ScaledTextureCache* scaled = nullptr)
        : renderer_(renderer), scaled_(scaled) {}

    /// Where the canvas lands in the output; also resets the clip to the column.
    void Begin(const Letterbox& letterbox);
    const Letterbox& letterbox() const { return letterbox_; }

    /// Clips to a root-space rectangle (inside the column), or back to the column with null.
    void SetClip(const Rect* rootClip);

    /// A quad of `texture` into `local` under `localToRoot`. `src` is in texture pixels from the
    /// top-left; flipped source rectangles (negative size) mirror the picture.
    void Quad(SDL_Texture* texture, const Affine& localToRoot, Rect local, Rect src, Color color);
    /// A solid rectangle.
    void Fill(const Affine& localToRoot, Rect local, Color color);
    /// A convex polygon of `texture` (or solid when null), a fan around points[0]; `uv` are texture
    /// pixels from the top-left, one per point.
    void Fan(SDL_Texture* texture, const Affine& localToRoot, const Vector2* points, const Vector2* uv,
             int count, Color color);

    /// Number of SDL draw calls since Begin (for benchmarks and tests).
    int drawCalls() const { return drawCalls_; }

private:
    void ApplyClip();
    /// A textured quad whose output matrix `m` turns it by a quarter turn (m.a and m.d are 0).
    void QuarterTurn(SDL_Texture* texture, const Affine& m, Rect local, Rect src);

    SDL_Renderer* renderer_;
    ScaledTextureCache* scaled_;
    uint64_t frame_ = 0;
    Letterbox letterbox_;
    Affine toOutput_;
    Rect clip_;
    bool clipSet_ = false;
    int drawCalls_ = 0;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace engine
