/*
 * Finds or makes the texture for a label in two steps. A slot per label remembers the versions,
 * size and style hash seen last, and while these hold, its content hash leads straight to the
 * shared entry; otherwise the layout is hashed again and rasterised only if no entry has that
 * hash. Entries leave by three routes: Sweep after long disuse, DropLeft once labels have moved
 * on, and Evict when over budget. None of them removes an entry already drawn in the current
 * frame, so pointers Get returned earlier in the frame survive later calls to it.
 */
#include "engine/render/TextTextureCache.h"

#include <SDL.h>

#include "engine/core/RectTransform.h"
#include "engine/render/Painter.h"
#include "engine/render/ScaledTextureCache.h"

#include "engine/ui/Text.h"
#include "engine/ui/TextMeasurer.h"

namespace engine {

namespace {

/// What of the style a slot must see unchanged to skip hashing the layout again.
uint64_t StyleHash(const TextStyle& s) {
    // Base alpha is left out, as it is in the content hash, since it does not change the pixels.
    uint64_t h = std::hash<std::string_view>()(s.font);
    auto mix = [&](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(s.baseColor.R8() | (s.baseColor.G8() << 8) | (s.baseColor.B8() << 16));
    mix(static_cast<uint64_t>(s.outline));
    // Compared in steps of a sixteenth: 1.05 gives 16.8, cut to 16, the same as 1.0.
    mix(static_cast<uint64_t>(s.scale * 16));
    mix(s.outlineColor.R8() | (s.outlineColor.G8() << 8) | (s.outlineColor.B8() << 16) |
        (static_cast<uint64_t>(s.outlineColor.A8()) << 24));
    return h;
}

}  // namespace

TextTextureCache::TextTextureCache(SDL_Renderer* renderer, TextRasterizer& rasterizer,
                                   ScaledTextureCache* scaled, size_t budgetBytes)
    : renderer_(renderer), rasterizer_(rasterizer), scaled_(scaled), budget_(budgetBytes) {}

// Frees the texture only; the caller takes the entry out of the map and its bytes out of the
// stats.
void TextTextureCache::Destroy(Entry& e) {
    if (e.texture) {
        if (scaled_) {
            scaled_->ForgetSource(e.texture);
        }
        SDL_DestroyTexture(e.texture);
        e.texture = nullptr;
    }
}

TextTextureCache::~TextTextureCache() {
    Clear();
}

void TextTextureCache::Clear() {
    for (auto& [key, e] : entries_) {
        Destroy(e);
    }
    entries_.clear();
    slots_.clear();
    stats_.bytes = 0;
    stats_.entries = 0;
}

// Only the slot goes. The entry may be shared with other labels, so it is left to the usual
// expiry.
void TextTextureCache::Forget(uint64_t id) {
    slots_.erase(id);
}

// Null means either that nothing is cached or that the content is known to be invisible; callers
// tell the two apart with entries_.count. A hit also clears the left mark, because some label
// draws the entry again.
const TextTextureCache::Entry* TextTextureCache::Lookup(uint64_t content, uint64_t frame) {
    auto it = entries_.find(content);
    if (it == entries_.end()) {
        return nullptr;
    }
    it->second.lastFrame = frame;
    it->second.left = false;
    ++stats_.reused;
    return it->second.texture ? &it->second : nullptr;
}

void TextTextureCache::DropLeft(uint64_t frame) {
    leftChecked_ = frame;
    std::erase_if(left_, [&](uint64_t content) {
        auto it = entries_.find(content);
        // The entry may have been swept, evicted or cleared meanwhile, or drawn again by another
        // label; then only the note is dropped.
        if (it == entries_.end() || !it->second.left) {
            return true;
        }
        // Last drawn in frame 41, it is kept in frame 42, when another label may still draw it,
        // and goes in frame 43.
        if (it->second.lastFrame + 1 >= frame) {
            return false;
        }
        stats_.bytes -= it->second.bytes;
        Destroy(it->second);
        entries_.erase(it);
        stats_.entries = entries_.size();
        return true;
    });
}

const TextTextureCache::Entry* TextTextureCache::Get(const Text& text, const TextStyle& style,
                                                     uint64_t frame) {
    if (frame >= lastSweep_ + kIdleFrames) {
        Sweep(frame);
    }
    // Runs at most once per frame, on the first Get that finds something waiting.
    if (frame != leftChecked_ && !left_.empty()) {
        DropLeft(frame);
    }
    const TextLayout& layout = text.Layout();
    Vector2 size = text.transform()->rect().size();
    uint64_t styleHash = StyleHash(style);
    Slot& slot = slots_[text.InstanceId()];
    // A content of 0 marks a slot that has not been filled yet.
    if (slot.content != 0 && slot.graphicVersion == text.graphicVersion() &&
        slot.measurerVersion == textMeasurerVersion() && slot.size == size && slot.styleHash == styleHash) {
        if (const Entry* e = Lookup(slot.content, frame)) {
            return e;
        }
        if (entries_.count(slot.content)) {
            return nullptr;  // known to show nothing
        }
    }
    slot.graphicVersion = text.graphicVersion();
    slot.measurerVersion = textMeasurerVersion();
    slot.size = size;
    slot.styleHash = styleHash;
    const uint64_t previous = slot.content;
    slot.content = TextRasterizer::ContentHash(layout, style);
    if (previous != 0 && previous != slot.content) {
        // The mark also keeps a content from being queued twice when several labels leave it.
        if (auto it = entries_.find(previous); it != entries_.end() && !it->second.left) {
            it->second.left = true;
            left_.push_back(previous);
        }
    }
    if (const Entry* e = Lookup(slot.content, frame)) {
        return e;
    }
    if (entries_.count(slot.content)) {
        return nullptr;  // known to show nothing
    }

    Entry entry;
    entry.lastFrame = frame;
    if (SDL_Surface* surface = rasterizer_.Rasterize(layout, style, entry.local)) {
        // Four bytes per pixel: a 200 by 50 label counts as 40000 bytes.
        entry.bytes = static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h) * 4;
        entry.pixelWidth = static_cast<float>(surface->w);
        entry.pixelHeight = static_cast<float>(surface->h);
        if (scaled_) {
            entry.texture = scaled_->Upload(surface);
        } else {
            entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
            SDL_FreeSurface(surface);
            Painter::NoteTextureMade();
        }
        if (entry.texture) {
            SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
        }
    }
    ++stats_.rasterized;
    stats_.bytes += entry.bytes;
    // Stored even without a texture, so an invisible label is not rasterised again on each draw.
    entries_.emplace(slot.content, entry);
    stats_.entries = entries_.size();
    Evict(frame);
    auto found = entries_.find(slot.content);
    return found != entries_.end() && found->second.texture ? &found->second : nullptr;
}

void TextTextureCache::Sweep(uint64_t frame) {
    lastSweep_ = frame;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.lastFrame + kIdleFrames < frame) {
            stats_.bytes -= it->second.bytes;
            Destroy(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    stats_.entries = entries_.size();
}

void TextTextureCache::Evict(uint64_t frame) {
    while (stats_.bytes > budget_) {
        auto oldest = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            // Entries drawn this frame are exempt, including the one Get has just added, so the
            // total may stay over budget until a later frame.
            if (it->second.lastFrame < frame &&
                (oldest == entries_.end() || it->second.lastFrame < oldest->second.lastFrame)) {
                oldest = it;
            }
        }
        if (oldest == entries_.end()) {
            return;  // everything over budget is on screen this frame
        }
        Destroy(oldest->second);
        stats_.bytes -= oldest->second.bytes;
        entries_.erase(oldest);
        stats_.entries = entries_.size();
    }
}

}  // namespace engine
