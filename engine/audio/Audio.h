#pragma once

#include <string>

namespace engine {

class AudioSource;
class AudioClip;

/// The audio device behind every AudioSource (SDL2_mixer). The game runs whether or not a device
/// exists: with none, Open falls back to SDL's dummy driver, which plays into nothing at the real
/// rate, and logs one warning. Until Open succeeds every source is silent and does nothing.
class Audio {
public:
    /// Opens the device (initialising SDL's audio subsystem as needed). Safe to call again.
    /// False only when even the dummy driver cannot be opened; the game then stays silent.
    static bool Open();
    /// Stops everything and closes the device; clips loaded before stay valid and reload their
    /// samples when the device is opened again.
    static void Close();
    static bool isOpen();
    /// Name of the SDL audio driver in use ("pulseaudio", "dummy"), empty when closed.
    static std::string driverName();
    /// Number of mixer channels currently playing something.
    static int playingChannels();
    /// Bumped whenever the device is opened; clips compare it to know their samples are current.
    static int generation();

private:
    friend class AudioSource;
    /// A channel not playing anything, growing the mixer when all are busy; -1 when closed.
    static int FreeChannel();
    static void SetOwner(int channel, AudioSource* owner);
    static AudioSource* Owner(int channel);
    /// Forgets `owner` on every channel it holds, stopping them when `halt`.
    static void Release(AudioSource* owner, bool halt);
    static int channelCount();
};

}  // namespace engine
