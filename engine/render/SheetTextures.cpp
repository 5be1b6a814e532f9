/*
 * Hands out one texture per sprite sheet image, loading it on first use and dropping it once it
 * goes unused. BeginFrame sets the frame number that Get stamps on an entry, and its sweep
 * compares those stamps to decide what to release. The entries are shared by the whole process, so
 * each SheetTextures marks the ones it fills with its own generation and releases only those.
 */
#include "engine/render/SheetTextures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <map>
#include <memory>
#include <string>

#include "engine/log/Log.h"
#include "engine/render/Painter.h"
#include "engine/render/ScaledTextureCache.h"
#include "engine/resource/Sprite.h"

namespace engine {

namespace {

struct Entry {
    SDL_Texture* texture = nullptr;
    int generation = 0;
    uint64_t lastFrame = 0;
};

// Sheets keep pointers to entries across renderers (tests make several), so entries are per image
// file for the whole process.
// Never destroyed: a renderer torn down during the static destructors still finds its entries.
std::map<std::string, std::unique_ptr<Entry>>& entries() {
    static auto* map = new std::map<std::string, std::unique_ptr<Entry>>();
    return *map;
}

// Starts at 1 because 0 marks an entry that holds nothing for any renderer.
int nextGeneration = 1;

}  // namespace

SheetTextures::SheetTextures(SDL_Renderer* renderer, ScaledTextureCache* scaled)
    : renderer_(renderer), scaled_(scaled), generation_(nextGeneration++) {}

// Setting the generation back to 0 makes the next Get load the image again, while the entry itself
// stays for the sheets that point at it.
void SheetTextures::Release(void* slot) {
    auto* entry = static_cast<Entry*>(slot);
    if (entry->texture) {
        if (scaled_) {
            // Comes before the destroy, while the pointer still names a live texture.
            scaled_->ForgetSource(entry->texture);
        }
        SDL_DestroyTexture(entry->texture);
    }
    entry->texture = nullptr;
    entry->generation = 0;
}

SheetTextures::~SheetTextures() {
    for (auto& [file, entry] : entries()) {
        if (entry->generation == generation_) {
            Release(entry.get());
        }
    }
}

void SheetTextures::BeginFrame(uint64_t frame) {
    frame_ = frame;
    if (frame < lastSweep_ + 60) {
        return;
    }
    lastSweep_ = frame;
    for (auto& [file, entry] : entries()) {
        // A sheet last drawn in frame 100 goes at the first sweep after frame 700. Entries whose
        // load failed have no texture and are passed over, so they keep their generation and are
        // not tried again.
        if (entry->generation == generation_ && entry->texture && entry->lastFrame + kUnusedFrames < frame) {
            Release(entry.get());
        }
    }
}

SDL_Texture* SheetTextures::Get(const SpriteSheet& sheet) {
    auto* entry = static_cast<Entry*>(sheet.texture);
    if (entry && entry->generation == generation_) {
        entry->lastFrame = frame_;
        return entry->texture;
    }
    auto& slot = entries()[sheet.imageFile];
    if (!slot) {
        slot = std::make_unique<Entry>();
    }
    entry = slot.get();
    sheet.texture = entry;
    // Another sheet with the same image file may have filled this entry already; a null texture
    // here means that load failed.
    if (entry->generation == generation_) {
        return entry->texture;
    }
    // Claimed before the load, so a failure is remembered and not repeated on each draw.
    entry->generation = generation_;
    entry->lastFrame = frame_;
    entry->texture = nullptr;
    SDL_Surface* surface = IMG_Load(sheet.imageFile.c_str());
    if (!surface) {
        log::Error("Cannot read the sprite sheet image " + sheet.imageFile + ": " + IMG_GetError());
        return nullptr;
    }
    // PNGs load as RGBA bytes; SDL's fast blending blitters want ARGB, the window's own layout
    // (an upload to the software renderer converts on the way).
    if (!scaled_ && surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        if (argb) {
            SDL_FreeSurface(surface);
            surface = argb;
        }
    }
    if (scaled_) {
        entry->texture = scaled_->Upload(surface);
    } else {
        entry->texture = SDL_CreateTextureFromSurface(renderer_, surface);
        SDL_FreeSurface(surface);
        Painter::NoteTextureMade();
    }
    if (!entry->texture) {
        log::Error("Cannot upload the sprite sheet " + sheet.imageFile + ": " + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(entry->texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(entry->texture, SDL_ScaleModeLinear);
    return entry->texture;
}

int SheetTextures::loadedCount() const {
    int n = 0;
    for (const auto& [file, entry] : entries()) {
        n += entry->generation == generation_ && entry->texture != nullptr;
    }
    return n;
}

}  // namespace engine
