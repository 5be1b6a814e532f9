/*
 * Trades memory for speed in software rendering by keeping ready-stretched copies of the texture
 * regions that are drawn scaled. Upload registers a source, and Get looks up a region and target
 * size, first noting the size as a candidate and building a copy only when the next frame asks
 * again. Entries share one map, where a null texture marks a candidate, and bytes_ counts the
 * built copies only. BeginFrame prunes stale entries from time to time, while building a copy also
 * trims that region's older sizes and enforces the budget.
 */
#include "engine/render/ScaledTextureCache.h"

#include <SDL.h>

#include "engine/render/Painter.h"

namespace engine {

namespace {

// Stretching a bigger region than this is rare (a background) and its copy would crowd out many
// small ones.
constexpr int kMaxCopyPixels = 2200 * 2200;
// A copy not drawn for this many frames (about five seconds at the frame cap) belongs to a screen
// that has gone.
constexpr uint64_t kUnusedCopyFrames = 300;

}  // namespace

// Multiplying after each XOR makes the order of the fields count, so 40 x 20 and 20 x 40 normally
// land on different hashes.
size_t ScaledTextureCache::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<const void*>()(k.texture);
    for (int v : {k.region.x, k.region.y, k.region.w, k.region.h, k.w, k.h}) {
        h = (h ^ static_cast<size_t>(v)) * 1099511628211ull;
    }
    return h;
}

ScaledTextureCache::ScaledTextureCache(SDL_Renderer* renderer, size_t budgetBytes)
    : renderer_(renderer), budget_(budgetBytes) {}

// Leaves the map entry for the caller to erase. The surface only wraps the texture's pixels, so
// freeing it releases no pixel memory. A candidate holds nothing and passes through without
// changing bytes_.
void ScaledTextureCache::DestroyCopy(Copy& copy) {
    if (copy.texture) {
        copyPixels_.erase(copy.texture);
        SDL_DestroyTexture(copy.texture);
        copy.texture = nullptr;
    }
    if (copy.pixels) {
        SDL_FreeSurface(copy.pixels);
        copy.pixels = nullptr;
    }
    bytes_ -= copy.bytes;
    copy.bytes = 0;
}

SDL_Surface* ScaledTextureCache::PixelsOf(SDL_Texture* texture) const {
    if (auto it = sources_.find(texture); it != sources_.end()) {
        return it->second;
    }
    auto it = copyPixels_.find(texture);
    return it != copyPixels_.end() ? it->second : nullptr;
}

// Source textures are not destroyed here, only the views over them; copies go completely. The SDL
// renderer must therefore outlive the cache.
ScaledTextureCache::~ScaledTextureCache() {
    for (auto& [key, copy] : copies_) {
        DestroyCopy(copy);
    }
    for (auto& [texture, surface] : sources_) {
        SDL_FreeSurface(surface);
    }
}

size_t ScaledTextureCache::copies() const {
    size_t n = 0;
    for (const auto& [key, copy] : copies_) {
        n += copy.texture != nullptr;
    }
    return n;
}

// On success the caller owns both results, and the view must not be read once the texture is
// destroyed. On failure both are null.
SDL_Texture* ScaledTextureCache::MakeShared(int w, int h, SDL_Surface*& view) {
    view = nullptr;
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!texture) {
        return nullptr;
    }
    Painter::NoteTextureMade();
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
        // The software renderer's lock hands out the texture's own surface, which stays put.
        SDL_UnlockTexture(texture);
        view = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
    }
    if (!view) {
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    return texture;
}

// The input surface is freed on every path, failures included, so callers must not touch it
// afterwards.
SDL_Texture* ScaledTextureCache::Upload(SDL_Surface* pixels) {
    if (!pixels) {
        return nullptr;
    }
    SDL_Surface* view = nullptr;
    SDL_Texture* texture = MakeShared(pixels->w, pixels->h, view);
    if (texture &&
        SDL_ConvertPixels(pixels->w, pixels->h, pixels->format->format, pixels->pixels, pixels->pitch,
                          SDL_PIXELFORMAT_ARGB8888, view->pixels, view->pitch) != 0) {
        SDL_FreeSurface(view);
        SDL_DestroyTexture(texture);
        texture = nullptr;
    }
    SDL_FreeSurface(pixels);
    if (texture) {
        sources_[texture] = view;
    }
    return texture;
}

void ScaledTextureCache::ForgetSource(SDL_Texture* texture) {
    if (auto it = sources_.find(texture); it != sources_.end()) {
        SDL_FreeSurface(it->second);
        sources_.erase(it);
    }
    // Candidates go too: a later texture could be allocated at the same address and would match
    // their keys.
    for (auto it = copies_.begin(); it != copies_.end();) {
        if (it->first.texture == texture) {
            DestroyCopy(it->second);
            it = copies_.erase(it);
        } else {
            ++it;
        }
    }
}

SDL_Texture* ScaledTextureCache::Get(SDL_Texture* texture, Region region, int w, int h, uint64_t frame) {
    if (w <= 0 || h <= 0 || w * h > kMaxCopyPixels) {
        return nullptr;
    }
    auto source = sources_.find(texture);
    if (source == sources_.end()) {
        return nullptr;
    }
    Key key{texture, region, w, h};
    auto it = copies_.find(key);
    if (it == copies_.end()) {
        copies_.emplace(key, Copy{nullptr, nullptr, 0, frame});
        return nullptr;
    }
    Copy& copy = it->second;
    if (copy.texture) {
        copy.lastFrame = frame;
        return copy.texture;
    }
    // First seen in frame 10, a size is built in frame 11. If it returns only in frame 13, then 10
    // + 1 < 13 restarts the wait and frame 14 builds it.
    if (copy.lastFrame + 1 < frame) {
        copy.lastFrame = frame;  // seen again after a gap: wait for a steady second frame
        return nullptr;
    }
    // Two draws within one frame do not count as two frames.
    if (copy.lastFrame == frame) {
        return nullptr;
    }
    // Set before building, so a failed attempt stays a candidate and is tried again if the next
    // frame asks.
    copy.lastFrame = frame;
    SDL_Surface* scaled = nullptr;
    SDL_Texture* made = MakeShared(w, h, scaled);
    if (!made) {
        return nullptr;
    }
    SDL_Rect src{region.x, region.y, region.w, region.h};
    SDL_Rect dst{0, 0, w, h};
    if (SDL_SoftStretchLinear(source->second, &src, scaled, &dst) != 0) {
        SDL_FreeSurface(scaled);
        SDL_DestroyTexture(made);
        return nullptr;
    }
    copy.texture = made;
    SDL_SetTextureBlendMode(copy.texture, SDL_BLENDMODE_BLEND);
    // The painter blends the copy's pixels itself where it can.
    copy.pixels = scaled;
    copyPixels_[copy.texture] = scaled;
    copy.bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    bytes_ += copy.bytes;
    // Neither call can remove the new copy, because both spare entries whose lastFrame is the
    // current frame.
    DropTrail(key, frame);
    Evict(frame);
    return made;
}

void ScaledTextureCache::DropTrail(const Key& made, uint64_t frame) {
    for (auto it = copies_.begin(); it != copies_.end();) {
        const Key& k = it->first;
        Copy& copy = it->second;
        // In frame 50 a copy last drawn in 49 stays and one from 48 goes.
        if (copy.texture && copy.lastFrame + 1 < frame && k.texture == made.texture &&
            k.region.x == made.region.x && k.region.y == made.region.y && k.region.w == made.region.w &&
            k.region.h == made.region.h) {
            DestroyCopy(copy);
            it = copies_.erase(it);
        } else {
            ++it;
        }
    }
}

void ScaledTextureCache::BeginFrame(uint64_t frame) {
    if (frame >= lastPrune_ + 60) {
        Prune(frame);
    }
}

void ScaledTextureCache::Prune(uint64_t frame) {
    lastPrune_ = frame;
    for (auto it = copies_.begin(); it != copies_.end();) {
        Copy& copy = it->second;
        // A candidate seen in frame 10 can go from frame 13, a built copy from frame 311.
        if (copy.lastFrame + (copy.texture ? kUnusedCopyFrames : 2) < frame) {
            DestroyCopy(copy);
            it = copies_.erase(it);
        } else {
            ++it;
        }
    }
}

// Copies used in the current frame are never evicted, so bytes_ may stay above the budget until a
// later call. Candidates are passed over since they hold no bytes.
void ScaledTextureCache::Evict(uint64_t frame) {
    while (bytes_ > budget_) {
        auto oldest = copies_.end();
        for (auto it = copies_.begin(); it != copies_.end(); ++it) {
            if (it->second.texture && it->second.lastFrame < frame &&
                (oldest == copies_.end() || it->second.lastFrame < oldest->second.lastFrame)) {
                oldest = it;
            }
        }
        if (oldest == copies_.end()) {
            return;
        }
        DestroyCopy(oldest->second);
        copies_.erase(oldest);
    }
}

}  // namespace engine
