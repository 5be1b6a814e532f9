/*
 * Plays music on one channel and effects on another, both being audio sources under an object that
 * outlives scenes. Init has to come first: until then Channel answers null, and volume changes and
 * playback do nothing. A path is turned into a clip by GetOrAddAudioClip and passed to the other
 * Play overload, which treats music and effects differently. Clear silences the channels but keeps
 * them, so playing can go on without another Init.
 */
#include "game/present/SoundManager.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/prefs/PlayerPrefs.h"

namespace {

// Init uses these names both to create the children and to find them again, so the two uses must
// agree.
const char* ChannelName(Define::Sound type) {
    return type == Define::Sound::Bgm ? "Bgm" : "Sfx";
}

}  // namespace

void SoundManager::Init() {
    engine::GameObject* root = engine::World::Get().Find("@Sound");
    if (!root) {
        root = engine::GameObject::Create("@Sound");
        engine::GameObject::DontDestroyOnLoad(root);
        for (int i = 0; i < static_cast<int>(Define::Sound::MaxCount); ++i) {
            auto type = static_cast<Define::Sound>(i);
            engine::GameObject* child = engine::GameObject::Create(ChannelName(type), root->transform());
            audioSources[i].Reset(child->AddComponent<engine::AudioSource>());
        }
        audioSources[static_cast<size_t>(Define::Sound::Bgm)]->SetLoop(true);
    } else {
        // A manager made after the channels (a new set of managers in the same run) takes them over.
        for (int i = 0; i < static_cast<int>(Define::Sound::MaxCount); ++i) {
            engine::GameObject* child = root->Find(ChannelName(static_cast<Define::Sound>(i)));
            audioSources[i].Reset(child ? child->GetComponent<engine::AudioSource>() : nullptr);
        }
    }
    SetVolume(Define::Sound::Bgm, engine::PlayerPrefs::GetFloat("BGM", 1.0f));
    SetVolume(Define::Sound::Sfx, engine::PlayerPrefs::GetFloat("SFX", 1.0f));
}

engine::AudioSource* SoundManager::Channel(Define::Sound type) const {
    auto i = static_cast<size_t>(type);
    // A negative value turns into a huge one in the unsigned cast, so this single test covers both
    // ends of the range.
    return i < audioSources.size() ? audioSources[i].Get() : nullptr;
}

void SoundManager::SetVolume(Define::Sound type, float value) {
    if (engine::AudioSource* source = Channel(type)) {
        source->SetVolume(value);
    }
}

void SoundManager::Play(std::string_view path, Define::Sound type, float pitch) {
    Play(GetOrAddAudioClip(path, type), type, pitch);
}

void SoundManager::Play(const engine::AudioClip* clip, Define::Sound type, float pitch) {
    engine::AudioSource* source = Channel(type);
    if (!clip || !source) {
        return;
    }
    if (type == Define::Sound::Bgm) {
        if (source->isPlaying()) {
            source->Stop();
        }
        source->SetPitch(pitch);
        source->SetClip(clip);
        source->Play();
    } else {
        // Set on every call, so the pitch of an earlier effect doesn't carry over to this one.
        source->SetPitch(pitch);
        source->PlayOneShot(clip);
    }
}

const engine::AudioClip* SoundManager::GetOrAddAudioClip(std::string_view path, Define::Sound type) {
    // One buffer that keeps its capacity: playing a cached effect allocates nothing.
    static std::string full;
    // "SFX/Grilled" becomes "Sounds/SFX/Grilled". A path that has "Sounds/" anywhere in it, not
    // just at the start, is left as it is.
    full.assign(path.find("Sounds/") == std::string_view::npos ? "Sounds/" : "");
    full.append(path);
    const engine::AudioClip* clip = nullptr;
    if (type == Define::Sound::Bgm) {
        clip = engine::AudioClip::Load(full);
    } else if (auto it = audioClipDict.find(full); it != audioClipDict.end()) {
        clip = it->second;
    } else {
        clip = engine::AudioClip::Load(full);
        // A failed load is stored as null too, so later requests skip the loader, though each
        // still logs the error below.
        audioClipDict.emplace(full, clip);
    }
    if (!clip) {
        engine::log::Error("AudioClip Mission! : " + full);
    }
    return clip;
}

void SoundManager::Clear() {
    for (const auto& channel : audioSources) {
        if (engine::AudioSource* source = channel.Get()) {
            source->SetClip(nullptr);
            source->Stop();
        }
    }
    // This also forgets the misses, so the next request for such a path tries to load it again.
    audioClipDict.clear();
}
