#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "game/state/Define.h"

namespace engine {
class AudioClip;
}  // namespace engine

/// The two audio channels: looping background music and overlapping effects, with their volumes
/// and a cache of effect clips. The channels live on "@Sound", which survives scene changes, one
/// child per channel ("Bgm", "Sfx").
class SoundManager {
public:
    /// Creates "@Sound" and its channels when there is none (adopting them otherwise), then sets the
    /// channel volumes from the preferences "BGM" and "SFX" (1 when absent).
    void Init();
    void SetVolume(Define::Sound type, float value);
    /// Plays the sound at `path` ("SFX/Grilled", "BGM/Main"; "Sounds/" is prefixed when missing).
    void Play(std::string_view path, Define::Sound type = Define::Sound::Sfx, float pitch = 1.0f);
    /// Effects play once over whatever plays; music replaces what the background channel played and
    /// loops. No clip: nothing.
    void Play(const engine::AudioClip* clip, Define::Sound type = Define::Sound::Sfx, float pitch = 1.0f);
    /// Background clips load on every call; effect clips once per full path (a missing one stays
    /// missing until Clear). A miss logs "AudioClip Mission! : " + the full path.
    const engine::AudioClip* GetOrAddAudioClip(std::string_view path,
                                               Define::Sound type = Define::Sound::Sfx);
    /// Stops both channels, removes their clips and empties the cache (every scene change).
    void Clear();

    /// Index Define::Sound::Bgm (0) and Sfx (1); empty until Init, and again if "@Sound" goes away.
    std::array<engine::Weak<engine::AudioSource>, static_cast<size_t>(Define::Sound::MaxCount)> audioSources;
    std::map<std::string, const engine::AudioClip*, std::less<>> audioClipDict;

private:
    engine::AudioSource* Channel(Define::Sound type) const;
};
