#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Letterbox.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_FRect;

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

    /// Where the canvas lands in the output; also resets the clip to the column. `direct` is the
    /// software renderer's own output surface (the window's), which plain copies and fills are then
    /// blended into by the painter itself: SDL's software blending of translucent pixels is several
    /// times slower. Null draws everything through SDL.
    void Begin(const Letterbox& letterbox, SDL_Surface* direct = nullptr);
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

    /// Until the next Begin, the calls draw nothing and only add to `signature()`: two frames whose
    /// calls have the same signature draw the same pixels, unless a texture was made in between
    /// (a new texture may take a freed one's address).
    void BeginSignature(const Letterbox& letterbox);
    uint64_t signature() const { return signature_; }
    /// One call of the signed frame: its own signature (its clip included) and the output pixels
    /// it may touch, clipped.
    struct SignedCall {
        uint64_t hash = 0;
        SDL_Rect bounds{0, 0, 0, 0};
    };
    /// The calls of the last signed frame, in order.
    const std::vector<SignedCall>& signedCalls() const { return calls_; }
    void SwapSignedCalls(std::vector<SignedCall>& other) { calls_.swap(other); }
    /// Until the next Begin, only these output pixels are drawn (whole pixels; null: all).
    void LimitTo(const SDL_Rect* pixels);
    /// Every texture made for drawing (sheets, labels, scaled copies) counts here.
    static void NoteTextureMade() { ++texturesMade_; }
    static uint64_t texturesMade() { return texturesMade_; }

    /// Number of SDL draw calls since Begin (for benchmarks and tests).
    int drawCalls() const { return drawCalls_; }
    /// Of those, the ones the painter blended itself.
    int directDraws() const { return directDraws_; }

private:
    void ApplyClip();
    /// The clip as whole output pixels, as SDL applies it.
    bool ClipPixels(int& x0, int& y0, int& x1, int& y1) const;
    /// Fills or blends straight into the direct surface; false when it cannot (SDL draws then).
    bool DirectFill(const SDL_FRect& dst, Color color);
    bool DirectCopy(SDL_Surface* pixels, int sx, int sy, const SDL_FRect& dst, Color color);
    /// A textured quad whose output matrix `m` turns it by a quarter turn (m.a and m.d are 0).
    void QuarterTurn(SDL_Texture* texture, const Affine& m, Rect local, Rect src);
    void Sign(uint64_t value) { signature_ = (signature_ ^ value) * 0x100000001B3ull; }
    /// Starts signing one call; EndCall records it with the output bounds of its corners.
    void BeginCall();
    void EndCall(const Affine& localToRoot, const Vector2* points, int count);
    /// The clip of a root-space rectangle (null: the column) in output pixels, as drawing uses it.
    Rect ClipFor(const Rect* rootClip) const;
    void Sign(float value);
    void Sign(const Affine& m);
    void Sign(Rect r);
    void Sign(Color c);

    SDL_Renderer* renderer_;
    ScaledTextureCache* scaled_;
    SDL_Surface* direct_ = nullptr;
    bool pendingSdl_ = false;  // SDL has queued drawing that must land before a direct write
    uint64_t frame_ = 0;
    Letterbox letterbox_;
    Affine toOutput_;
    Rect clip_;
    bool clipSet_ = false;
    int drawCalls_ = 0;
    int directDraws_ = 0;
    bool signing_ = false;
    uint64_t signature_ = 0;
    uint64_t frameSignature_ = 0;  // the chained signature, while one call is signed on its own
    Rect signClip_;
    std::vector<SignedCall> calls_;
    bool limited_ = false;
    Rect limit_;
    static inline uint64_t texturesMade_ = 0;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace engine
