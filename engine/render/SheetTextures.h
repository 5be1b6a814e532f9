#pragma once

#include <cstdint>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class ScaledTextureCache;
struct SpriteSheet;

/// GPU copies of the cooked sprite sheets, made on first draw. A sheet remembers its entry through
/// SpriteSheet::texture, so the steady-state lookup is one pointer read; entries live for the process
/// and only go stale with their renderer, so a sheet never points at freed memory. A sheet not drawn
/// for a while (the screen that used it has gone) lets its texture go and loads again when drawn.
class SheetTextures {
public:
    /// With `scaled`, each sheet's pixels are kept there for pre-scaled copies.
    explicit SheetTextures(SDL_Renderer* renderer, ScaledTextureCache* scaled = nullptr);
    ~SheetTextures();
    SheetTextures(const SheetTextures&) = delete;
    SheetTextures& operator=(const SheetTextures&) = delete;

    /// The sheet's texture; null (logged once per file) when its image cannot be read.
    SDL_Texture* Get(const SpriteSheet& sheet);
    /// Starts a frame's draws; now and then releases the sheets not drawn for `kUnusedFrames`.
    void BeginFrame(uint64_t frame);
    int loadedCount() const;

    /// About ten seconds at the frame cap.
    static constexpr uint64_t kUnusedFrames = 600;

private:
    SDL_Renderer* renderer_;
    void Release(void* entry);

    ScaledTextureCache* scaled_;
    int generation_;
    uint64_t frame_ = 0;
    uint64_t lastSweep_ = 0;
};

}  // namespace engine
