#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/SheetTextures.h"
#include "engine/render/TextRasterizer.h"
#include "engine/render/TextTextureCache.h"
#include "engine/ui/UiDrawList.h"

struct SDL_Renderer;

namespace engine {

class FontLibrary;
class Image;
class Painter;
class ScaledTextureCache;
class Text;

/// Draws every canvas of the world in the UI's draw order: images (simple, sliced, tiled, filled),
/// texts from cached textures, outlines, tints, canvas-group alpha and mask clipping. Graphics that
/// would be fully transparent are skipped.
class CanvasRenderer {
public:
    /// `scaled` (may be null) is where sheet and label pixels go for pre-scaled copies.
    CanvasRenderer(SDL_Renderer* renderer, FontLibrary& fonts, ScaledTextureCache* scaled = nullptr);

    void Draw(Painter& painter, uint64_t frame);

    TextTextureCache& textCache() { return texts_; }
    SheetTextures& sheets() { return sheets_; }
    /// Graphics drawn by the last Draw.
    int drawnGraphics() const { return drawn_; }

private:
    void DrawImage(Painter& painter, const Image& image, float groupAlpha);
    void DrawText(Painter& painter, const Text& text, float groupAlpha, uint64_t frame);

    SheetTextures sheets_;
    TextRasterizer rasterizer_;
    TextTextureCache texts_;
    std::vector<UiDrawItem> items_;
    int drawn_ = 0;
};

}  // namespace engine
