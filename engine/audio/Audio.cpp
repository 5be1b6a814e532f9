/*
 * Runs the SDL_mixer device and keeps, beside it, a table with one owner slot per mixer channel.
 * Open sizes the mixer and the table together and FreeChannel grows them together, so a channel
 * number is also an index into the table. FreeChannel only finds a channel; it belongs to a source
 * once SetOwner records it, until Release clears the slot. Close empties the table, after which
 * Owner finds nobody and SetOwner does nothing.
 */
#include "engine/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <string>
#include <vector>

#include "engine/log/Log.h"

namespace engine {

namespace {

constexpr int kInitialChannels = 16;

// The generation is kept across Close, so a first opening gives 1 and a reopening 2. The owners
// are plain pointers that keep nothing alive: a source must be released before it is destroyed.
struct State {
    bool open = false;
    int generation = 0;
    std::vector<AudioSource*> owners;
};

State& state() {
    static State s;
    return s;
}

bool TryOpen(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        error = Mix_GetError();
        // The subsystem is shut down again because SDL picks its driver when audio is initialised;
        // left running, it would make the second attempt in Open ignore the dummy hint. The error
        // text is copied before this clean-up.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

}  // namespace

bool Audio::Open() {
    State& s = state();
    if (s.open) {
        return true;
    }
    std::string error;
    bool opened = TryOpen(error);
    if (!opened) {
        // No sound card (or no sound server): the dummy driver consumes samples at the real rate,
        // so everything that waits on sounds behaves as with a device.
        std::string firstError = error;
        // Override priority is needed for the hint to win over a driver set in the environment.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        opened = TryOpen(error);
        if (opened) {
            log::Warning("No audio device could be opened (" + firstError + "); the game runs silent.");
        } else {
            log::Warning("No audio device could be opened (" + firstError +
                         ") and the silent fallback failed too (" + error + "); the game runs silent.");
            return false;
        }
    }
    s.open = true;
    ++s.generation;
    Mix_AllocateChannels(kInitialChannels);
    s.owners.assign(kInitialChannels, nullptr);
    return true;
}

void Audio::Close() {
    State& s = state();
    if (!s.open) {
        return;
    }
    // Takes down in the reverse order of TryOpen: channels, mixer, then the subsystem.
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.open = false;
    s.owners.clear();
}

bool Audio::isOpen() {
    return state().open;
}

std::string Audio::driverName() {
    if (!state().open) {
        return {};
    }
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

int Audio::playingChannels() {
    return state().open ? Mix_Playing(-1) : 0;
}

int Audio::generation() {
    return state().generation;
}

int Audio::channelCount() {
    return static_cast<int>(state().owners.size());
}

// A paused channel still counts as playing, so it is not given away. With all 16 channels busy,
// both sizes become 32 and channel 16, the first new one, is returned. A channel that has finished
// may still show its last owner until SetOwner replaces it.
int Audio::FreeChannel() {
    State& s = state();
    if (!s.open) {
        return -1;
    }
    int count = static_cast<int>(s.owners.size());
    for (int ch = 0; ch < count; ++ch) {
        if (!Mix_Playing(ch)) {
            return ch;
        }
    }
    int grown = count * 2;
    Mix_AllocateChannels(grown);
    s.owners.resize(grown, nullptr);
    return count;
}

void Audio::SetOwner(int channel, AudioSource* owner) {
    State& s = state();
    if (channel >= 0 && channel < static_cast<int>(s.owners.size())) {
        s.owners[channel] = owner;
    }
}

AudioSource* Audio::Owner(int channel) {
    State& s = state();
    if (channel < 0 || channel >= static_cast<int>(s.owners.size())) {
        return nullptr;
    }
    return s.owners[channel];
}

// Checks every slot, as one source can hold several channels. Without `halt` the sounds play on to
// their end with no owner.
void Audio::Release(AudioSource* owner, bool halt) {
    State& s = state();
    for (size_t ch = 0; ch < s.owners.size(); ++ch) {
        if (s.owners[ch] == owner) {
            if (halt && s.open) {
                Mix_HaltChannel(static_cast<int>(ch));
            }
            s.owners[ch] = nullptr;
        }
    }
}

}  // namespace engine
