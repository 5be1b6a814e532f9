/*
 * Plays clips on mixer channels and finds its own sounds again by asking Audio who owns each
 * channel. Play and PlayOneShot both go through StartOn, which gets samples from the clip, takes a
 * free channel and claims it; only Play records the channel in mainChannel_. That number can go
 * stale, so it counts only while Owner still names this source.
 */
#include "engine/audio/AudioSource.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"

namespace engine {

namespace {

int MixVolume(float volume) {
    // 0.5 becomes 64 on SDL_mixer's scale of 0 to 128.
    return static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME));
}

}  // namespace

AudioSource::~AudioSource() {
    Audio::Release(this, true);
}

void AudioSource::SetVolume(float value) {
    volume_ = std::clamp(value, 0.f, 1.f);
    if (!Audio::isOpen()) {
        return;
    }
    int count = Audio::channelCount();
    for (int ch = 0; ch < count; ++ch) {
        if (Audio::Owner(ch) == this) {
            Mix_Volume(ch, MixVolume(volume_));
        }
    }
}

void AudioSource::SetPitch(float value) {
    // Zero, negative and NaN values fall back to 1, so Chunk receives a positive pitch.
    pitch_ = value > 0 ? value : 1.f;
}

void AudioSource::StartOn(const AudioClip* clip, int loops, bool main) {
    if (!clip) {
        return;
    }
    Mix_Chunk* chunk = clip->Chunk(pitch_);
    if (!chunk) {
        return;
    }
    int channel = Audio::FreeChannel();
    if (channel < 0) {
        return;
    }
    // Set before playback starts, so the sound does not begin at a volume the channel had earlier.
    Mix_Volume(channel, MixVolume(volume_));
    if (Mix_PlayChannel(channel, chunk, loops) < 0) {
        return;
    }
    Audio::SetOwner(channel, this);
    if (main) {
        mainChannel_ = channel;
    }
}

void AudioSource::Play() {
    if (mainChannel_ >= 0 && Audio::Owner(mainChannel_) == this) {
        Mix_HaltChannel(mainChannel_);
        Audio::SetOwner(mainChannel_, nullptr);
    }
    mainChannel_ = -1;
    // SDL_mixer takes -1 as loop forever and 0 as play once.
    StartOn(clip_, loop_ ? -1 : 0, true);
}

void AudioSource::Stop() {
    Audio::Release(this, true);
    mainChannel_ = -1;
}

void AudioSource::PlayOneShot(const AudioClip* clip) {
    StartOn(clip, 0, false);
}

bool AudioSource::isPlaying() const {
    return Audio::isOpen() && mainChannel_ >= 0 && Audio::Owner(mainChannel_) == this &&
           Mix_Playing(mainChannel_) != 0;
}

int AudioSource::playingCount() const {
    if (!Audio::isOpen()) {
        return 0;
    }
    int count = 0;
    int channels = Audio::channelCount();
    for (int ch = 0; ch < channels; ++ch) {
        if (Audio::Owner(ch) == this && Mix_Playing(ch)) {
            ++count;
        }
    }
    return count;
}

}  // namespace engine
