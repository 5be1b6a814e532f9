#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/TextRasterizer.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class ScaledTextureCache;
class Text;

/// Rasterised labels as textures, shared by content: two labels showing the same words in the same
/// style share one texture, and a label that did not change is drawn without touching the fonts.
/// Least recently drawn textures go once the budget is exceeded, and any not drawn for kIdleFrames.
class TextTextureCache {
public:
    struct Entry {
        SDL_Texture* texture = nullptr;
        Rect local;                             // where the texture goes in the text's local coordinates
        float pixelWidth = 0, pixelHeight = 0;  // the texture's size
        size_t bytes = 0;
        uint64_t lastFrame = 0;
        bool left = false;  // a label moved on from it and none has drawn it since
    };
    static constexpr uint64_t kIdleFrames = 600;

    struct Stats {
        uint64_t rasterized = 0;  // labels drawn with the fonts
        uint64_t reused = 0;      // labels drawn from a cached texture
        size_t bytes = 0;
        size_t entries = 0;
    };

    /// With `scaled`, label pixels are kept there for pre-scaled copies.
    TextTextureCache(SDL_Renderer* renderer, TextRasterizer& rasterizer, ScaledTextureCache* scaled = nullptr,
                     size_t budgetBytes = 64u << 20);
    ~TextTextureCache();
    TextTextureCache(const TextTextureCache&) = delete;
    TextTextureCache& operator=(const TextTextureCache&) = delete;

    /// The texture for `text` drawn in `style`; null when nothing of it is visible.
    const Entry* Get(const Text& text, const TextStyle& style, uint64_t frame);
    /// Forgets what is known about a label (it is being destroyed).
    void Forget(uint64_t textInstanceId);
    void Clear();
    const Stats& stats() const { return stats_; }

private:
    struct Slot {
        uint32_t graphicVersion = 0;
        unsigned measurerVersion = 0;
        Vector2 size;
        uint64_t styleHash = 0;
        uint64_t content = 0;
    };
    const Entry* Lookup(uint64_t content, uint64_t frame);
    void Evict(uint64_t frame);
    /// Drops textures not drawn for a while.
    void Sweep(uint64_t frame);
    /// Drops the textures labels have moved on from as soon as a frame has gone by without them:
    /// a counter or a typing effect would otherwise leave one per step behind until the sweep.
    void DropLeft(uint64_t frame);
    void Destroy(Entry& entry);

    SDL_Renderer* renderer_;
    TextRasterizer& rasterizer_;
    ScaledTextureCache* scaled_;
    size_t budget_;
    std::unordered_map<uint64_t, Entry> entries_;
    std::unordered_map<uint64_t, Slot> slots_;
    Stats stats_;
    uint64_t lastSweep_ = 0;
    std::vector<uint64_t> left_;  // contents whose label moved on
    uint64_t leftChecked_ = 0;
};

}  // namespace engine
