/*
 * Turns WAV files into mixer samples and caches them per clip. LoadFile opens the WAV only to
 * learn its length; Chunk loads the samples on first use and again whenever Audio::generation()
 * has changed. Resample makes pitched variants from that chunk, and the clip owns them all until
 * FreeChunks drops them, so a returned chunk pointer must not be kept past a generation change or
 * the clip's destruction.
 */
#include "engine/audio/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "engine/audio/Audio.h"
#include "engine/log/Log.h"
#include "engine/resource/Resources.h"

namespace engine {

namespace {

/// A copy of `source` played `pitch` times faster, by linear interpolation between frames.
Mix_Chunk* Resample(const Mix_Chunk& source, float pitch) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0 || channels <= 0) {
        return nullptr;
    }
    int sampleBytes = SDL_AUDIO_BITSIZE(format) / 8;
    if (format != AUDIO_S16SYS && format != AUDIO_F32SYS) {
        return nullptr;
    }
    int frameBytes = sampleBytes * channels;
    Uint32 frames = source.alen / frameBytes;
    // Speeding up shortens the buffer: 1000 frames at pitch 2 give 500, at pitch 0.5 they give
    // 2000.
    Uint32 outFrames = static_cast<Uint32>(std::floor(frames / pitch));
    if (frames < 2 || outFrames == 0) {
        return nullptr;
    }
    auto* out = static_cast<Uint8*>(SDL_malloc(static_cast<size_t>(outFrames) * frameBytes));
    if (!out) {
        return nullptr;
    }
    for (Uint32 i = 0; i < outFrames; ++i) {
        double at = i * static_cast<double>(pitch);
        auto f0 = static_cast<Uint32>(at);
        // Near the end f0 is held at frames - 2 so that the frame after it exists, and t is capped
        // to land on the last one: with 1000 frames at pitch 0.5, i = 1999 gives at = 999.5, f0 =
        // 998 and t = 1.
        if (f0 >= frames - 1) {
            f0 = frames - 2;
        }
        double t = std::min(1.0, at - f0);
        for (int c = 0; c < channels; ++c) {
            size_t a = static_cast<size_t>(f0) * channels + c;
            size_t b = a + channels;
            size_t o = static_cast<size_t>(i) * channels + c;
            if (format == AUDIO_S16SYS) {
                const auto* in = reinterpret_cast<const Sint16*>(source.abuf);
                reinterpret_cast<Sint16*>(out)[o] =
                    static_cast<Sint16>(std::lround(in[a] + (in[b] - in[a]) * t));
            } else {
                const auto* in = reinterpret_cast<const float*>(source.abuf);
                reinterpret_cast<float*>(out)[o] = static_cast<float>(in[a] + (in[b] - in[a]) * t);
            }
        }
    }
    auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
    if (!chunk) {
        SDL_free(out);
        return nullptr;
    }
    // allocated = 1 hands the buffer to Mix_FreeChunk, which releases both with SDL_free.
    chunk->allocated = 1;
    chunk->abuf = out;
    chunk->alen = outFrames * frameBytes;
    chunk->volume = source.volume;
    return chunk;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& file, std::string name) {
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(file.c_str(), &spec, &buffer, &length)) {
        log::Error("Cannot read the sound " + file + ": " + SDL_GetError());
        return nullptr;
    }
    int frameBytes = (SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->file_ = file;
    clip->name_ = name.empty() ? file : std::move(name);
    // Bytes to frames to seconds: 88200 bytes of 16-bit stereo at 44100 Hz are 22050 frames, or
    // 0.5 s. A zero frame size or rate gives 0 instead of a division by it.
    clip->length_ =
        frameBytes > 0 && spec.freq > 0 ? static_cast<float>(length) / frameBytes / spec.freq : 0.f;
    SDL_FreeWAV(buffer);
    return clip;
}

const AudioClip* AudioClip::Load(std::string_view path) {
    // The loader is registered on the first call, once even with several threads calling, and
    // before Resources::Load needs it.
    static std::once_flag registered;
    std::call_once(registered, [] {
        Resources::RegisterLoader<AudioClip>([](std::string_view p) -> std::shared_ptr<AudioClip> {
            std::filesystem::path file = Resources::SoundFile(p);
            if (file.empty()) {
                return nullptr;
            }
            return LoadFile(file.string(), std::string(p));
        });
    });
    return Resources::Load<AudioClip>(path);
}

AudioClip::~AudioClip() {
    FreeChunks();
}

void AudioClip::FreeChunks() const {
    // Chunks may outlive the device they were converted for; SDL_mixer allows freeing them later.
    if (chunk_) {
        Mix_FreeChunk(chunk_);
        chunk_ = nullptr;
    }
    for (auto& [pitch, chunk] : pitched_) {
        Mix_FreeChunk(chunk);
    }
    pitched_.clear();
}

Mix_Chunk* AudioClip::Chunk(float pitch) const {
    if (!Audio::isOpen()) {
        return nullptr;
    }
    if (generation_ != Audio::generation()) {
        FreeChunks();
        // Stored before the load is tried, so a file that fails is logged once and not retried
        // until the generation changes.
        generation_ = Audio::generation();
        chunk_ = Mix_LoadWAV(file_.c_str());
        if (!chunk_) {
            log::Error("Cannot load the sound " + file_ + ": " + Mix_GetError());
        }
    }
    // The negated test also sends NaN to the unpitched chunk, as it does zero and negative
    // pitches.
    if (!chunk_ || !(pitch > 0) || std::fabs(pitch - 1.f) < 1e-4f) {
        return chunk_;
    }
    for (auto& [p, chunk] : pitched_) {
        if (p == pitch) {
            return chunk;
        }
    }
    Mix_Chunk* resampled = Resample(*chunk_, pitch);
    // Falls back to normal speed; nothing is cached, so the next call tries again.
    if (!resampled) {
        return chunk_;
    }
    pitched_.emplace_back(pitch, resampled);
    return resampled;
}

}  // namespace engine
