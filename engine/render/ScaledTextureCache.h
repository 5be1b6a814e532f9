#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

/// Pre-scaled copies of texture regions for SDL's software renderer, which blends an unscaled
/// texture several times faster than it stretches one (it stretches into a temporary surface on
/// every draw). A region drawn at the same size in two consecutive frames gets a copy at that size,
/// so static screens and moving sprites blit 1:1; sizes that change every frame (a punch-scale
/// tween) keep being stretched by SDL. Least recently used copies go past the budget, and a copy
/// not drawn for a few seconds goes anyway (the screen that drew it has gone).
///
/// Sources and copies are streaming textures whose pixels the painter reads in place: on the
/// software renderer such a texture is a plain surface that SDL_LockTexture exposes, so the pixels
/// are held once, not once for SDL and again for the painter and the scaler.
class ScaledTextureCache {
public:
    struct Region {
        int x = 0, y = 0, w = 0, h = 0;
    };

    ScaledTextureCache(SDL_Renderer* renderer, size_t budgetBytes = 32u << 20);
    ~ScaledTextureCache();
    ScaledTextureCache(const ScaledTextureCache&) = delete;
    ScaledTextureCache& operator=(const ScaledTextureCache&) = delete;

    /// A texture holding `pixels` (which is freed), known as a source from now on: copies are
    /// scaled from it and PixelsOf shows its pixels. Null (with SDL's reason set) on failure.
    SDL_Texture* Upload(SDL_Surface* pixels);
    /// Drops a source and every copy made from it (the texture is being destroyed).
    void ForgetSource(SDL_Texture* texture);

    /// The pixels behind a source texture or a copy made here (ARGB8888), or null.
    SDL_Surface* PixelsOf(SDL_Texture* texture) const;

    /// A texture holding `region` of `texture` scaled to w x h (drawn whole), or null when there is
    /// none yet (or no source is known): the caller then lets SDL stretch.
    SDL_Texture* Get(SDL_Texture* texture, Region region, int w, int h, uint64_t frame);

    /// Starts a frame; now and then forgets what has not been drawn lately.
    void BeginFrame(uint64_t frame);

    size_t bytes() const { return bytes_; }
    /// Copies made (not counting sizes only seen once so far).
    size_t copies() const;
    /// Sizes remembered, copies and those seen once together.
    size_t tracked() const { return copies_.size(); }

private:
    struct Key {
        SDL_Texture* texture;
        Region region;
        int w, h;
        bool operator==(const Key& o) const {
            return texture == o.texture && region.x == o.region.x && region.y == o.region.y &&
                   region.w == o.region.w && region.h == o.region.h && w == o.w && h == o.h;
        }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Copy {
        SDL_Texture* texture = nullptr;  // null while only a candidate
        SDL_Surface* pixels = nullptr;
        size_t bytes = 0;
        uint64_t lastFrame = 0;
    };
    /// A streaming ARGB8888 texture and, in `view`, a surface over its own pixels.
    SDL_Texture* MakeShared(int w, int h, SDL_Surface*& view);
    void Evict(uint64_t frame);
    /// A copy of a region at a new size has just been `made`: the region's copies at sizes drawn
    /// neither now nor in the frame before go. A bar that grows a pixel every few frames would
    /// otherwise leave a copy at every height until they time out.
    void DropTrail(const Key& made, uint64_t frame);
    void DestroyCopy(Copy& copy);
    /// Forgets sizes that were seen once and not again (a tween passing through) and copies no
    /// longer drawn.
    void Prune(uint64_t frame);

    SDL_Renderer* renderer_;
    size_t budget_;
    size_t bytes_ = 0;
    uint64_t lastPrune_ = 0;
    std::unordered_map<SDL_Texture*, SDL_Surface*> sources_;
    std::unordered_map<SDL_Texture*, SDL_Surface*> copyPixels_;
    std::unordered_map<Key, Copy, KeyHash> copies_;
};

}  // namespace engine
