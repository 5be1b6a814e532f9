#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct Mix_Chunk;

namespace engine {

/// A sound read from a WAV file. The samples are converted to the device's format when the device is
/// open (and again after it reopens); without a device the clip still knows its length, so callers
/// can tell a present sound from a missing one headless.
class AudioClip {
public:
    /// Reads `file`; null (after logging why) when it is missing or not a readable WAV.
    static std::shared_ptr<AudioClip> LoadFile(const std::string& file, std::string name = {});
    /// The cooked sound at a resource path ("Sounds/SFX/Click"), read once and kept in the
    /// resource cache; null without a message when there is no such sound.
    static const AudioClip* Load(std::string_view path);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    /// The resource path it was loaded for ("Sounds/SFX/Click"), or the file name.
    const std::string& name() const { return name_; }
    const std::string& file() const { return file_; }
    /// Seconds at pitch 1.
    float length() const { return length_; }

    /// Mixer samples for playing at `pitch` (1 = as recorded; other pitches are resampled once and
    /// kept). Null while the device is closed or when the file can no longer be read.
    Mix_Chunk* Chunk(float pitch = 1) const;

private:
    AudioClip() = default;
    void FreeChunks() const;

    std::string name_;
    std::string file_;
    float length_ = 0;
    // Samples in the device's format, made on first play.
    mutable int generation_ = -1;
    mutable Mix_Chunk* chunk_ = nullptr;
    mutable std::vector<std::pair<float, Mix_Chunk*>> pitched_;
};

}  // namespace engine
