#pragma once

#include "engine/core/Component.h"

namespace engine {

class AudioClip;

/// Plays clips through the audio device: one main clip (Play, optionally looping) and any number of
/// overlapping one-shots. Volume and pitch apply to everything the source plays; a volume change
/// reaches sounds already playing. Destroying the source stops its sounds.
class AudioSource : public Component {
public:
    AudioSource() = default;
    ~AudioSource() override;
    const char* TypeName() const override { return "AudioSource"; }

    /// Clips are not owned; they live in the resource cache (or with whoever loaded them).
    const AudioClip* clip() const { return clip_; }
    void SetClip(const AudioClip* clip) { clip_ = clip; }
    bool loop() const { return loop_; }
    void SetLoop(bool value) { loop_ = value; }
    /// 0 to 1; values outside are clamped.
    float volume() const { return volume_; }
    void SetVolume(float value);
    /// Playback speed factor (1 = as recorded); takes effect for sounds started afterwards.
    float pitch() const { return pitch_; }
    void SetPitch(float value);

    /// Starts the main clip from its beginning, replacing what the main clip was playing.
    void Play();
    /// Stops the main clip and every one-shot of this source.
    void Stop();
    /// Plays `clip` once on top of whatever this source is playing.
    void PlayOneShot(const AudioClip* clip);
    /// True while the main clip plays (one-shots do not count).
    bool isPlaying() const;
    /// Sounds of this source playing now, the main clip and one-shots together.
    int playingCount() const;

private:
    void StartOn(const AudioClip* clip, int loops, bool main);

    const AudioClip* clip_ = nullptr;
    bool loop_ = false;
    float volume_ = 1;
    float pitch_ = 1;
    int mainChannel_ = -1;
};

}  // namespace engine
