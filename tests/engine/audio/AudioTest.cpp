/*
 * Drives the audio engine against real SDL_mixer channels on the silent dummy driver, so no sound
 * card is needed. The fixture opens the device once for the whole suite, writes two sine tones to
 * the temp directory and loads them as clips that its tests share. Tests make their sources
 * through the World, which is reset after each one, because several checks count busy channels
 * exactly. The device is shared as well, so a fixture test that closes it has to open it again.
 */
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"

using namespace engine;

namespace {

namespace fs = std::filesystem;

// WAV fields are little-endian, so the low byte goes first whatever the host's byte order: 22050
// is 0x5622 and is written as 22 56.
void Put16(std::ofstream& out, uint16_t v) {
    out.put(static_cast<char>(v & 0xff)).put(static_cast<char>(v >> 8));
}
void Put32(std::ofstream& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v & 0xffff));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

/// A mono 16-bit sine tone of `seconds` at 22050 Hz.
std::string WriteTone(const std::string& name, float seconds) {
    // The process id keeps two test runs at the same time from writing over each other's tones.
    fs::path path = fs::temp_directory_path() / ("bungeo-audio-" + std::to_string(::getpid()) + "-" + name);
    const uint32_t rate = 22050;
    // Rounds down to whole frames: 0.05 s gives 1102, 2 s gives 44100.
    const auto frames = static_cast<uint32_t>(seconds * rate);
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size counts what follows this field: 36 more header bytes and two bytes per frame,
    // so 88236 for the 2 s tone.
    Put32(out, 36 + frames * 2);
    out.write("WAVEfmt ", 8);
    Put32(out, 16);
    // Format 1 is integer PCM; the 1 after it is the channel count.
    Put16(out, 1);
    Put16(out, 1);
    Put32(out, rate);
    // Bytes per second, then bytes per frame and bits per sample. All three must agree with mono
    // 16-bit data or the tone loads with the wrong length.
    Put32(out, rate * 2);
    Put16(out, 2);
    Put16(out, 16);
    out.write("data", 4);
    Put32(out, frames * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        // The sample goes through int16_t first, since converting a negative double straight to an
        // unsigned type is undefined. -8000 ends up as 0xE0C0.
        Put16(out, static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.06))));
    }
    return path.string();
}

// Polls every few milliseconds rather than sleeping a fixed time, so a test moves on as soon as
// the condition holds. The last check after the deadline catches a change that came during the
// final sleep.
template <class Pred>
bool WaitFor(Pred pred, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (pred()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pred();
}

class AudioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Every test here runs without a sound card: the first opening must fall back on its own.
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        ASSERT_TRUE(Audio::Open());
        longTone = WriteTone("long.wav", 2.0f);
        shortTone = WriteTone("short.wav", 0.05f);
        longClip = AudioClip::LoadFile(longTone);
        shortClip = AudioClip::LoadFile(shortTone);
    }
    static void TearDownTestSuite() {
        // Static pointers would otherwise hold the clips until the program exits, long after the
        // mixer has closed.
        longClip.reset();
        shortClip.reset();
        Audio::Close();
        fs::remove(longTone);
        fs::remove(shortTone);
    }
    void TearDown() override { World::Get().Reset(); }

    // The object belongs to the World, so the pointer is good until TearDown resets it; tests must
    // not delete it.
    AudioSource* MakeSource() { return GameObject::Create("Source")->AddComponent<AudioSource>(); }

    static inline std::string longTone, shortTone;
    static inline std::shared_ptr<AudioClip> longClip, shortClip;
};

// Stands outside the fixture because it needs to watch the first opening itself, from a closed
// device.
TEST(AudioFallback, NoDeviceFallsBackToTheDummyDriverWithOneWarning) {
    Audio::Close();
    // Drops a driver hint left by an earlier opening, so that the environment variable decides
    // which driver is tried.
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    log::Capture capture;
    ASSERT_TRUE(Audio::Open());
    EXPECT_EQ(Audio::driverName(), "dummy");
    int warnings = 0;
    for (const auto& e : capture.entries()) {
        warnings += e.level == log::Level::Warning;
    }
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(capture.Contains("runs silent"));
    // Opening again is a no-op and says nothing more.
    ASSERT_TRUE(Audio::Open());
    // Counts entries of every level, so even an informational line from the second opening would
    // fail here.
    EXPECT_EQ(capture.entries().size(), 1u);
    Audio::Close();
    EXPECT_FALSE(Audio::isOpen());
}

TEST_F(AudioTest, ClipKnowsItsLengthAndAMissingFileIsAnError) {
    auto clip = AudioClip::LoadFile(longTone, "Sounds/SFX/Long");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "Sounds/SFX/Long");
    EXPECT_NEAR(clip->length(), 2.0f, 0.001f);

    log::Capture capture;
    EXPECT_EQ(AudioClip::LoadFile("/nonexistent/Nope.wav"), nullptr);
    EXPECT_TRUE(capture.Contains("/nonexistent/Nope.wav"));

    fs::path garbage = fs::temp_directory_path() / "bungeo-audio-garbage.wav";
    // The unnamed stream is destroyed at the end of this statement, so the text is on disk before
    // the load below reads it.
    std::ofstream(garbage) << "not a wave file";
    EXPECT_EQ(AudioClip::LoadFile(garbage.string()), nullptr);
    fs::remove(garbage);
}

TEST_F(AudioTest, LoopingMainClipKeepsPlayingWhileAShortOneEnds) {
    AudioSource* looping = MakeSource();
    looping->SetClip(shortClip.get());
    looping->SetLoop(true);
    AudioSource* once = MakeSource();
    once->SetClip(shortClip.get());
    looping->Play();
    once->Play();
    EXPECT_TRUE(looping->isPlaying());
    EXPECT_TRUE(once->isPlaying());
    // Both sources play the same 0.05 s clip. By the time the single one has ended, the other
    // would have ended too if its loop flag had no effect.
    EXPECT_TRUE(WaitFor([&] { return !once->isPlaying(); }, 5.0));
    EXPECT_TRUE(looping->isPlaying());
    looping->Stop();
    EXPECT_FALSE(looping->isPlaying());
}

TEST_F(AudioTest, PlayRestartsTheMainClipButOneShotsOverlap) {
    const AudioClip* clip = longClip.get();
    AudioSource* source = MakeSource();
    source->SetClip(clip);
    source->Play();
    source->Play();
    // The second Play replaced the first sound instead of adding to it.
    EXPECT_EQ(source->playingCount(), 1);

    source->PlayOneShot(clip);
    source->PlayOneShot(clip);
    EXPECT_EQ(source->playingCount(), 3);
    EXPECT_TRUE(source->isPlaying());

    // More sounds than the mixer has channels: it grows instead of cutting one off.
    for (int i = 0; i < 40; ++i) {
        source->PlayOneShot(clip);
    }
    // One main sound, two one-shots and forty more. The clip lasts 2 s, so none of them runs out
    // before the count.
    EXPECT_EQ(source->playingCount(), 43);
    source->Stop();
    EXPECT_EQ(source->playingCount(), 0);
}

TEST_F(AudioTest, VolumeReachesSoundsAlreadyPlayingAndEachSourceKeepsItsOwn) {
    const AudioClip* clip = longClip.get();
    AudioSource* music = MakeSource();
    AudioSource* effects = MakeSource();
    music->SetClip(clip);
    music->SetLoop(true);
    music->Play();
    effects->PlayOneShot(clip);
    music->SetVolume(0.5f);
    effects->SetVolume(2.0f);  // clamped
    EXPECT_FLOAT_EQ(effects->volume(), 1.0f);

    int musicVolumes = 0, effectVolumes = 0;
    // Passing -1 asks SDL_mixer for the number of channels without changing it.
    for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch) {
        // An idle channel keeps a volume too, so counting it would spoil the totals.
        if (!Mix_Playing(ch)) {
            continue;
        }
        int v = Mix_Volume(ch, -1);
        // MIX_MAX_VOLUME is 128: the music at 0.5 shows as 64, the effects clamped to 1 show as
        // 128.
        musicVolumes += v == MIX_MAX_VOLUME / 2;
        effectVolumes += v == MIX_MAX_VOLUME;
    }
    EXPECT_EQ(musicVolumes, 1);
    EXPECT_EQ(effectVolumes, 1);
}

TEST_F(AudioTest, PitchResamplesTheClip) {
    const AudioClip* clip = longClip.get();
    Mix_Chunk* normal = clip->Chunk(1.0f);
    Mix_Chunk* fast = clip->Chunk(2.0f);
    ASSERT_TRUE(normal && fast);
    EXPECT_NE(normal, fast);
    // At twice the pitch the same sound takes half the time, hence half the bytes. Asking again
    // for pitch 2 must return the same chunk, not a new copy.
    EXPECT_NEAR(static_cast<double>(fast->alen) / normal->alen, 0.5, 0.001);
    EXPECT_EQ(clip->Chunk(2.0f), fast);
}

TEST_F(AudioTest, DestroyingASourceStopsItsSounds) {
    GameObject* go = GameObject::Create("Sound");
    auto* source = go->AddComponent<AudioSource>();
    source->SetClip(longClip.get());
    source->SetLoop(true);
    source->Play();
    // Counts the whole mixer, not just this source, so it also relies on earlier tests having left
    // no channel busy.
    ASSERT_EQ(Audio::playingChannels(), 1);
    GameObject::DestroyImmediate(go);
    EXPECT_EQ(Audio::playingChannels(), 0);
}

TEST_F(AudioTest, WithTheDeviceClosedEverythingIsSilentAndNothingBreaks) {
    const AudioClip* clip = longClip.get();
    // Closes the device that the whole suite uses; the reopening further down restores it for
    // whatever runs next.
    Audio::Close();
    AudioSource* source = MakeSource();
    source->SetClip(clip);
    source->Play();
    source->PlayOneShot(clip);
    source->SetVolume(0.3f);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(clip->Chunk(), nullptr);
    // Reopening brings the clip's samples back.
    ASSERT_TRUE(Audio::Open());
    // The clip was set while the device was closed, and the source still has it.
    source->Play();
    EXPECT_TRUE(source->isPlaying());
}

}  // namespace
