/*
 * Turns quads and polygons from a graphic's local space into output pixels and draws each by the
 * cheapest route that fits: its own blending into the window surface, an SDL copy, a turned copy,
 * or triangles. Begin sets the letterbox, matrix and clip the later calls rely on, so it comes
 * first; SetClip and LimitTo then narrow the clip. BeginSignature puts the same calls in a second
 * mode that hashes their arguments and records the pixels they may touch. Direct writes and SDL's
 * queued commands share one surface, and pendingSdl_ keeps them in call order.
 */
#include "engine/render/Painter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/render/ScaledTextureCache.h"

namespace engine {

namespace {

// Matrix terms below this count as zero. Over 1000 local units such a term moves a point by less
// than 0.1 output pixel, so treating the quad as unrotated does not show.
constexpr float kAxisEpsilon = 1e-4f;

// Maps 0..1 to 0..255 with rounding, clamping what lies outside: 0.5 gives 127.5 and so 128, and
// 1.2 gives 255.
Uint8 To8(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

// Rectangles that do not meet give a size of zero, not a negative one, so callers can test for
// emptiness with width and height alone.
Rect Intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

}  // namespace

// Sets up the same letterbox, matrix and clip state as Begin, because ClipFor and EndCall must
// work out the pixels real drawing would use. The hash is FNV style: xor a value in, then multiply
// by the prime, starting from the 64-bit offset basis.
void Painter::BeginSignature(const Letterbox& letterbox) {
    signing_ = true;
    signature_ = 0xCBF29CE484222325ull;
    letterbox_ = letterbox;
    toOutput_ = letterbox.CanvasToOutputMatrix();
    limited_ = false;
    // ClipFor reads letterbox_, toOutput_ and limited_, so those are set first.
    signClip_ = ClipFor(nullptr);
    calls_.clear();
    Sign(letterbox.viewport);
    Sign(letterbox.column);
    Sign(letterbox.scale);
}

// Parks the frame's running hash and starts afresh, so a call's own hash does not depend on what
// was drawn before it. The clip goes in first, since the same quad under another clip gives other
// pixels. Each BeginCall needs its EndCall, which takes the parked value back.
void Painter::BeginCall() {
    frameSignature_ = signature_;
    signature_ = 0xCBF29CE484222325ull;
    Sign(signClip_);
}

void Painter::EndCall(const Affine& localToRoot, const Vector2* points, int count) {
    const uint64_t hash = signature_;
    // The frame's chain takes in the finished call hash as one value; the multiplication makes the
    // order of calls count.
    signature_ = (frameSignature_ ^ hash) * 0x100000001B3ull;
    const Affine m = toOutput_ * localToRoot;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 0; i < count; ++i) {
        const Vector2 p = m.Apply(points[i]);
        x0 = i == 0 ? p.x : std::min(x0, p.x);
        y0 = i == 0 ? p.y : std::min(y0, p.y);
        x1 = i == 0 ? p.x : std::max(x1, p.x);
        y1 = i == 0 ? p.y : std::max(y1, p.y);
    }
    // Whole pixels with a margin for rounding and for the edge pixels a rasteriser may touch.
    constexpr float kMargin = 2;
    // Corners spanning x 10.3 to 20.6 grow to 8.3 to 22.6 with the margin; floor and ceil below
    // then give x 8 and width 15. Clipping comes before this rounding, so the bounds still cover
    // partly touched pixels at the clip's edge.
    const Rect box =
        Intersect(signClip_, {x0 - kMargin, y0 - kMargin, x1 - x0 + 2 * kMargin, y1 - y0 + 2 * kMargin});
    SignedCall call;
    call.hash = hash;
    if (box.width > 0 && box.height > 0) {
        const int bx0 = static_cast<int>(std::floor(box.x)), by0 = static_cast<int>(std::floor(box.y));
        call.bounds = {bx0, by0, static_cast<int>(std::ceil(box.x + box.width)) - bx0,
                       static_cast<int>(std::ceil(box.y + box.height)) - by0};
    }
    // A call clipped away entirely is still recorded, with zero bounds, so the list keeps one
    // entry per signed call in drawing order.
    calls_.push_back(call);
}

// Has to follow Begin, which lifts the limit. Any clip set earlier is dropped for the column cut
// to the new limit.
void Painter::LimitTo(const SDL_Rect* pixels) {
    limited_ = pixels != nullptr;
    if (pixels) {
        limit_ = {static_cast<float>(pixels->x), static_cast<float>(pixels->y), static_cast<float>(pixels->w),
                  static_cast<float>(pixels->h)};
    }
    // Forgetting the current clip makes SetClip hand the rectangle to SDL even if it happens to be
    // unchanged.
    clipSet_ = false;
    SetClip(nullptr);
}

// Shared by drawing and signing, so that recorded bounds and drawn pixels follow the same clip.
// The result lies within the column and may be empty.
Rect Painter::ClipFor(const Rect* rootClip) const {
    Rect want = letterbox_.column;
    if (rootClip) {
        // Root space is y up; the output is y down.
        Vector2 a = toOutput_.Apply({rootClip->x, rootClip->y});
        Vector2 b = toOutput_.Apply({rootClip->x + rootClip->width, rootClip->y + rootClip->height});
        // The y flip turns the root rectangle's lower corner into the larger output y, hence min
        // and abs instead of plain differences.
        Rect out{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
        want = Intersect(want, out);
    }
    return limited_ ? Intersect(want, limit_) : want;
}

// Hashes the exact bit pattern, so the smallest change in a float changes the input, and 0 and -0
// count as different. The cast picks the uint64_t overload; a plain uint32_t would be ambiguous
// between that and float.
void Painter::Sign(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Sign(static_cast<uint64_t>(bits));
}

void Painter::Sign(const Affine& m) {
    for (float v : {m.a, m.b, m.c, m.d, m.tx, m.ty}) {
        Sign(v);
    }
}

void Painter::Sign(Rect r) {
    for (float v : {r.x, r.y, r.width, r.height}) {
        Sign(v);
    }
}

void Painter::Sign(Color c) {
    for (float v : {c.r, c.g, c.b, c.a}) {
        Sign(v);
    }
}

// Starts a drawn frame and ends signing mode or a limit left from before. The order matters:
// SetClip at the end uses the letterbox, matrix and limit flag set above it.
void Painter::Begin(const Letterbox& letterbox, SDL_Surface* direct) {
    signing_ = false;
    limited_ = false;
    letterbox_ = letterbox;
    direct_ = nullptr;
    // Only the usual window layout (XRGB8888, the layout of our textures too); anything else, or a
    // surface with alpha of its own, is left to SDL.
    if (direct && direct->format->format == SDL_PIXELFORMAT_RGB888 && !SDL_MUSTLOCK(direct)) {
        direct_ = direct;
    }
    // The renderer may hold commands queued before this call, such as a clear, so the first direct
    // write must flush.
    pendingSdl_ = true;
    toOutput_ = letterbox.CanvasToOutputMatrix();
    drawCalls_ = 0;
    directDraws_ = 0;
    ++frame_;
    // The cache gets the same frame number that Quad later passes with its requests.
    if (scaled_) {
        scaled_->BeginFrame(frame_);
    }
    // Nothing is assumed about the clip SDL holds from before; the next call applies it anew.
    clipSet_ = false;
    SetClip(nullptr);
}

// While signing, the clip is hashed into the frame chain and kept for the calls that follow; SDL
// is not touched. The leading 1 marks a clip change, as 2 marks a quad and 3 a fan.
void Painter::SetClip(const Rect* rootClip) {
    if (signing_) {
        Sign(uint64_t{1});
        if (rootClip) {
            Sign(*rootClip);
        }
        signClip_ = ClipFor(rootClip);
        return;
    }
    const Rect want = ClipFor(rootClip);
    // Setting an unchanged clip again costs no SDL call.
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
    // Both edges are rounded and the size is their difference. From x 10.4 with width 5.2 the
    // edges become 10 and 16, so 6 pixels; rounding the width by itself would give 5 and lose the
    // last column.
    r.w = static_cast<int>(std::floor(clip_.x + clip_.width + 0.5f)) - r.x;
    r.h = static_cast<int>(std::floor(clip_.y + clip_.height + 0.5f)) - r.y;
    if (r.w <= 0 || r.h <= 0) {
        // An empty SDL clip rectangle means "no clipping"; a one-pixel one off the output clips all.
        r = {-2, -2, 1, 1};
    }
    SDL_RenderSetClipRect(renderer_, &r);
}

// Needs a direct surface. The ends are exclusive, and false means no pixel is left to write. The
// rounding must stay the same as in ApplyClip, or direct and SDL drawing would stop at different
// edges.
bool Painter::ClipPixels(int& x0, int& y0, int& x1, int& y1) const {
    // The same whole pixels ApplyClip gives SDL, within the surface.
    x0 = std::max(0, static_cast<int>(std::floor(clip_.x + 0.5f)));
    y0 = std::max(0, static_cast<int>(std::floor(clip_.y + 0.5f)));
    x1 = std::min(direct_->w, static_cast<int>(std::floor(clip_.x + clip_.width + 0.5f)));
    y1 = std::min(direct_->h, static_cast<int>(std::floor(clip_.y + clip_.height + 0.5f)));
    return x0 < x1 && y0 < y1;
}

namespace {

/// `s` over `d` at alpha `a` for 0x??RRGGBB pixels: red and blue in one multiply, green in another,
/// divided by 255 exactly to one step.
inline uint32_t BlendPixel(uint32_t s, uint32_t d, uint32_t a) {
    // Each channel's sum is at most 255 * 255 = 65025, which fits 16 bits, so red cannot be
    // disturbed by blue. With s 200, d 100 and a 128 the sum is 38300; adding 128 and 149 and
    // shifting by 8 gives 150. The top byte comes out as 0 and callers fill it in.
    uint32_t ia = 255 - a;
    uint32_t rb = (s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * ia;
    uint32_t g = (s & 0x0000FF00u) * a + (d & 0x0000FF00u) * ia;
    rb = ((rb + 0x00800080u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    g = ((g + 0x00008000u + ((g >> 8) & 0x0000FF00u)) >> 8) & 0x0000FF00u;
    return rb | g;
}

// Rounded x * y / 255 without a division. 255 leaves the other factor as it is: 128 * 255 + 128 is
// 32768, and adding 128 then shifting gives 128 again.
inline uint32_t Mul255(uint32_t x, uint32_t y) {
    uint32_t v = x * y + 128;
    return (v + (v >> 8)) >> 8;
}

/// One pixel of DirectCopy: `s` (ARGB) modulated by `mod` (0xAARRGGBB, all 255 for none) over `d`.
inline uint32_t CopyPixel(uint32_t s, uint32_t d, uint32_t mod) {
    // The source has straight alpha: its colour is not yet multiplied by it, so BlendPixel does
    // that. Tint alpha scales the source's alpha, tint colour its channels.
    uint32_t a = Mul255(s >> 24, mod >> 24);
    uint32_t c = (Mul255((s >> 16) & 0xFF, (mod >> 16) & 0xFF) << 16) |
                 (Mul255((s >> 8) & 0xFF, (mod >> 8) & 0xFF) << 8) | Mul255(s & 0xFF, mod & 0xFF);
    return BlendPixel(c, d, a) | 0xFF000000u;
}

#if defined(__SSE2__)
/// x / 255 rounded, for 16-bit lanes holding products of two bytes.
inline __m128i Div255(__m128i x) {
    // The largest product, 65025, plus 128 and the shifted 254 is 65407, so the unsigned 16-bit
    // lanes do not wrap.
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

/// Two pixels widened to 16-bit lanes (B G R A B G R A): modulated, then over the destination.
inline __m128i CopyHalf(__m128i s16, __m128i d16, __m128i mod16) {
    s16 = Div255(_mm_mullo_epi16(s16, mod16));
    // Copies each pixel's modulated alpha from lane 3 over its four lanes, to weigh every channel
    // by it. The alpha lane gets blended along with the rest; CopyFour overwrites it.
    __m128i a =
        _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return Div255(_mm_add_epi16(_mm_mullo_epi16(s16, a), _mm_mullo_epi16(d16, ia)));
}

/// Four pixels of CopyPixel at once.
inline __m128i CopyFour(__m128i s, __m128i d, __m128i mod16) {
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = CopyHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), mod16);
    __m128i hi = CopyHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), mod16);
    return _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(static_cast<int>(0xFF000000u)));
}
#endif

/// A row blended with one colour (0x00RRGGBB) at alpha `a`.
void FillRow(uint32_t* dst, int n, uint32_t rgb, uint32_t a) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i src16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(rgb)), zero);
    const __m128i a16 = _mm_set1_epi16(static_cast<short>(a));
    const __m128i ia16 = _mm_set1_epi16(static_cast<short>(255 - a));
    // The colour's share is the same for the whole row, so it is multiplied once here and each
    // step works on the destination's share alone.
    const __m128i premul = _mm_mullo_epi16(src16, a16);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        __m128i lo = Div255(_mm_add_epi16(premul, _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), ia16)));
        __m128i hi = Div255(_mm_add_epi16(premul, _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), ia16)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
    }
#endif
    // Finishes what the groups of four leave: for 10 pixels the last 2, or the whole row without
    // SSE2.
    for (; i < n; ++i) {
        dst[i] = BlendPixel(rgb, dst[i], a) | 0xFF000000u;
    }
}

/// A row of CopyPixel; `n` pixels.
void CopyRow(const uint32_t* src, uint32_t* dst, int n, uint32_t mod) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Holds the tint twice in 16-bit lanes, once for each of the two pixels CopyHalf handles.
    // Loads below are unaligned because a clipped row can start at any pixel.
    const __m128i mod16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(mod)), zero);
    for (; i + 4 <= n; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        // Runs of fully transparent pixels (most of a sprite's corners) are left alone.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), zero)) == 0xFFFF) {
            continue;
        }
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), CopyFour(s, d, mod16));
    }
#endif
    for (; i < n; ++i) {
        if (src[i] >> 24) {
            dst[i] = CopyPixel(src[i], dst[i], mod);
        }
    }
}

}  // namespace

// True means the fill is dealt with, even if clipping left nothing to write; false sends the
// caller to SDL.
bool Painter::DirectFill(const SDL_FRect& dst, Color color) {
    if (!direct_) {
        return false;
    }
    // Queued SDL drawing belongs underneath this fill, so it must reach the surface first. Later
    // direct writes skip the flush until something goes through SDL again.
    if (pendingSdl_) {
        SDL_RenderFlush(renderer_);
        pendingSdl_ = false;
    }
    // SDL's software renderer truncates float rectangles to whole pixels; so do we.
    int x0 = static_cast<int>(dst.x), y0 = static_cast<int>(dst.y);
    // A rectangle thinner than a pixel still covers one: a width of 0.4 truncates to 0 and is
    // raised to 1.
    int x1 = x0 + std::max(1, static_cast<int>(dst.w)), y1 = y0 + std::max(1, static_cast<int>(dst.h));
    int cx0, cy0, cx1, cy1;
    if (!ClipPixels(cx0, cy0, cx1, cy1)) {
        return true;
    }
    x0 = std::max(x0, cx0);
    y0 = std::max(y0, cy0);
    x1 = std::min(x1, cx1);
    y1 = std::min(y1, cy1);
    if (x0 >= x1 || y0 >= y1) {
        return true;
    }
    ++directDraws_;
    const uint32_t a = To8(color.a);
    const uint32_t rgb = (static_cast<uint32_t>(To8(color.r)) << 16) |
                         (static_cast<uint32_t>(To8(color.g)) << 8) | To8(color.b);
    auto* base = static_cast<uint8_t*>(direct_->pixels);
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(base + y * direct_->pitch);
        // Opaque colour needs no look at the destination, so the row is simply overwritten.
        if (a == 255) {
            std::fill_n(row + x0, x1 - x0, rgb | 0xFF000000u);
            continue;
        }
        FillRow(row + x0, x1 - x0, rgb, a);
    }
    return true;
}

// Copies one to one without scaling, so the caller makes sure source and destination sizes match.
// True includes the fully clipped case; false means that SDL has to draw it.
bool Painter::DirectCopy(SDL_Surface* pixels, int sx, int sy, const SDL_FRect& dst, Color color) {
    if (!direct_ || pixels->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(pixels)) {
        return false;
    }
    if (pendingSdl_) {
        SDL_RenderFlush(renderer_);
        pendingSdl_ = false;
    }
    int dx0 = static_cast<int>(dst.x), dy0 = static_cast<int>(dst.y);
    int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
    int cx0, cy0, cx1, cy1;
    if (!ClipPixels(cx0, cy0, cx1, cy1)) {
        return true;
    }
    // Clip the destination and move the source along.
    int x0 = std::max(dx0, cx0), y0 = std::max(dy0, cy0);
    int x1 = std::min(dx0 + w, cx1), y1 = std::min(dy0 + h, cy1);
    if (x0 >= x1 || y0 >= y1) {
        return true;
    }
    // The whole source rectangle must lie inside the surface, since the row pointers below are
    // used without further checks.
    if (sx < 0 || sy < 0 || sx + w > pixels->w || sy + h > pixels->h) {
        return false;
    }
    ++directDraws_;
    const uint32_t mod = (static_cast<uint32_t>(To8(color.a)) << 24) |
                         (static_cast<uint32_t>(To8(color.r)) << 16) |
                         (static_cast<uint32_t>(To8(color.g)) << 8) | To8(color.b);
    auto* dbase = static_cast<uint8_t*>(direct_->pixels);
    const auto* sbase = static_cast<const uint8_t*>(pixels->pixels);
    for (int y = y0; y < y1; ++y) {
        auto* drow = reinterpret_cast<uint32_t*>(dbase + y * direct_->pitch);
        // The row is shifted so that destination x indexes the source too. With dx0 -3, sx 0 and
        // the clip starting at 0, srow + x0 lands on source column 3, skipping the three columns
        // cut off.
        const auto* srow =
            reinterpret_cast<const uint32_t*>(sbase + (sy + y - dy0) * pixels->pitch) + (sx - dx0);
        CopyRow(srow + x0, drow + x0, x1 - x0, mod);
    }
    return true;
}

void Painter::Quad(SDL_Texture* texture, const Affine& localToRoot, Rect local, Rect src, Color color) {
    // Comes before the early returns, so a transparent or empty quad is signed as well. The
    // texture is hashed by address, not by its content.
    if (signing_) {
        BeginCall();
        Sign(uint64_t{2});
        Sign(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(texture)));
        Sign(localToRoot);
        Sign(local);
        Sign(src);
        Sign(color);
        const Vector2 corners[4] = {{local.x, local.y},
                                    {local.x, local.y + local.height},
                                    {local.x + local.width, local.y + local.height},
                                    {local.x + local.width, local.y}};
        EndCall(localToRoot, corners, 4);
        return;
    }
    if (color.a <= 0 || local.width == 0 || local.height == 0 || clip_.width <= 0 || clip_.height <= 0) {
        return;
    }
    Affine m = toOutput_ * localToRoot;
    // The tint is state on the texture and serves the plain, flipped and quarter-turn copies
    // below; Fan resets it because its vertices carry the colour.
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
        // A negative size runs back from src.x: x 64 with width -32 becomes x 32 with width 32.
        // Xor lets this mirroring cancel one already caused by the matrix.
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
        if (scaled_) {
            // The software renderer works in whole pixels and truncates each rectangle on its own,
            // which opens one-pixel seams between the slices of a nine-slice panel. Rounding the
            // edges instead makes neighbours share them.
            float x0 = std::round(dst.x), y0 = std::round(dst.y);
            // Neighbours at 10.4 to 20.6 and 20.6 to 30.2 become 10 to 21 and 21 to 30, meeting at
            // 21. A sliver such as 10.1 to 10.4 rounds to zero width and is skipped below.
            dst = {x0, y0, std::round(dst.x + dst.w) - x0, std::round(dst.y + dst.h) - y0};
        }
        if (dst.w <= 0 || dst.h <= 0) {
            return;
        }
        ++drawCalls_;
        if (!texture) {
            if (DirectFill(dst, color)) {
                return;
            }
            // SDL queues this fill, so the next direct write has to flush before it paints on top.
            pendingSdl_ = true;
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
            // Asks for a copy already at the output size. The tint belongs to a texture, so the
            // copy needs its own, and the source becomes the whole copy. On null the original is
            // kept and SDL stretches it.
            if (SDL_Texture* copy = scaled_->Get(texture, {s.x, s.y, s.w, s.h}, dw, dh, frame_)) {
                SDL_SetTextureColorMod(copy, To8(color.r), To8(color.g), To8(color.b));
                SDL_SetTextureAlphaMod(copy, To8(color.a));
                texture = copy;
                s = {0, 0, dw, dh};
            }
        }
        // Direct copying can neither mirror nor scale. A pre-scaled copy meets the size test, and
        // the pixels come from the cache, so without one SDL draws.
        if (flip == SDL_FLIP_NONE && direct_ && static_cast<int>(dst.w) == s.w &&
            static_cast<int>(dst.h) == s.h) {
            if (SDL_Surface* pixels = scaled_ ? scaled_->PixelsOf(texture) : nullptr;
                pixels && DirectCopy(pixels, s.x, s.y, dst, color)) {
                return;
            }
        }
        pendingSdl_ = true;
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
    // Texture rows count downwards while local y points up, so the local bottom corners take src.y
    // + src.height. Entries pair with points by index. A negative source size mirrors here without
    // special handling.
    Vector2 uv[4] = {{src.x, src.y + src.height},
                     {src.x, src.y},
                     {src.x + src.width, src.y},
                     {src.x + src.width, src.y + src.height}};
    // Passes localToRoot and not m, since Fan applies the output matrix itself.
    Fan(texture, localToRoot, points, uv, 4, color);
}

void Painter::QuarterTurn(SDL_Texture* texture, const Affine& m, Rect local, Rect src) {
    // The picture's right edge runs along output y (m.b) and its up edge along output x (m.c).
    // SDL turns a copy clockwise on screen after flipping it: +90 takes right to down, up to right.
    const double angle = m.b > 0 ? 90 : -90;
    int flip = SDL_FLIP_NONE;
    // +90 sends up to the right and -90 sends it to the left. If m.c points the other way the
    // picture is also mirrored: m.b > 0 with m.c < 0 gives +90 plus a vertical flip.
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
    // SDL turns the copy about the centre of dst, so dst has the size before turning. A 100 x 40
    // quad centred on (200, 200) gets dst (150, 180, 100, 40) and ends up covering x 180 to 220
    // and y 150 to 250.
    SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
    ++drawCalls_;
    pendingSdl_ = true;
    SDL_RenderCopyExF(renderer_, texture, &s, &dst, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
}

// With no texture the empty source goes unused. A rotated rectangle reaches Fan as a solid
// polygon.
void Painter::Fill(const Affine& localToRoot, Rect local, Color color) {
    Quad(nullptr, localToRoot, local, {}, color);
}

void Painter::Fan(SDL_Texture* texture, const Affine& localToRoot, const Vector2* points, const Vector2* uv,
                  int count, Color color) {
    if (signing_) {
        BeginCall();
        Sign(uint64_t{3});
        Sign(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(texture)));
        Sign(localToRoot);
        Sign(color);
        for (int i = 0; i < count; ++i) {
            Sign(points[i].x);
            Sign(points[i].y);
            // Missing texture coordinates are hashed as zeros, so each point adds four values
            // either way.
            Sign(uv ? uv[i].x : 0.f);
            Sign(uv ? uv[i].y : 0.f);
        }
        EndCall(localToRoot, points, count);
        return;
    }
    if (count < 3 || color.a <= 0 || clip_.width <= 0 || clip_.height <= 0) {
        return;
    }
    Affine m = toOutput_ * localToRoot;
    int tw = 1, th = 1;
    if (texture) {
        SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    }
    SDL_Color c{To8(color.r), To8(color.g), To8(color.b), To8(color.a)};
    // The two buffers are members so that their memory is reused from call to call.
    vertices_.clear();
    indices_.clear();
    for (int i = 0; i < count; ++i) {
        Vector2 p = m.Apply(points[i]);
        SDL_FPoint t{0, 0};
        if (texture && uv) {
            // SDL_RenderGeometry wants coordinates as fractions of the texture: pixel 64 of 256
            // becomes 0.25.
            t = {uv[i].x / static_cast<float>(tw), uv[i].y / static_cast<float>(th)};
        }
        vertices_.push_back(SDL_Vertex{{p.x, p.y}, c, t});
    }
    // Every triangle shares point 0: four points give (0, 1, 2) and (0, 2, 3). This fills the
    // outline correctly as long as the polygon is convex.
    for (int i = 1; i + 1 < count; ++i) {
        indices_.push_back(0);
        indices_.push_back(i);
        indices_.push_back(i + 1);
    }
    // Quad may have just set its tint on this texture, which would otherwise colour the picture a
    // second time.
    if (texture) {
        // Geometry takes its colour from the vertices; the texture's own modulation must be neutral.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    ++drawCalls_;
    pendingSdl_ = true;
    SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
}

}  // namespace engine
