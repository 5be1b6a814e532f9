#pragma once

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class ScaledTextureCache;
struct SpriteSheet;

/// GPU copies of the cooked sprite sheets, made on first draw. A sheet remembers its entry through
/// SpriteSheet::texture, so the steady-state lookup is one pointer read; entries live for the process
/// and only go stale with their renderer, so a sheet never points at freed memory.
class SheetTextures {
public:
    /// With `scaled`, each sheet's pixels are kept there for pre-scaled copies.
    explicit SheetTextures(SDL_Renderer* renderer, ScaledTextureCache* scaled = nullptr);
    ~SheetTextures();
    SheetTextures(const SheetTextures&) = delete;
    SheetTextures& operator=(const SheetTextures&) = delete;

    /// The sheet's texture; null (logged once per file) when its image cannot be read.
    SDL_Texture* Get(const SpriteSheet& sheet);
    int loadedCount() const;

private:
    SDL_Renderer* renderer_;
    ScaledTextureCache* scaled_;
    int generation_;
};

}  // namespace engine
