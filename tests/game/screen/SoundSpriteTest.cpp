/*
 * Covers the sound manager's two channels and clip cache, and the sprite manager's tables. Init
 * finds or creates the channels under one persistent root, and Play then sends a clip to the
 * channel its type argument names. Effect clips pass through a cache keyed by their full path,
 * which Clear empties while it also stops both channels. The sprite test links a ResourceManager
 * before Init, because the tables are filled from loaded resources.
 */
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/resource/Sprite.h"
#include "engine/ui/AnimatorController.h"
#include "game/present/ResourceManager.h"
#include "game/present/SoundManager.h"
#include "game/present/SpriteManager.h"
#include "game/present/UiLinks.h"
#include "game/state/Define.h"
#include "tests/support/Harness.h"

using namespace engine;

namespace {

// The audio device is opened once for the whole suite, while each test gets a new harness and a
// new manager.
class SoundManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Audio::Open(); }
    static void TearDownTestSuite() { Audio::Close(); }

    // Only useful after Init, which fills the channels.
    AudioSource* Bgm() { return sound.audioSources[static_cast<size_t>(Define::Sound::Bgm)].Get(); }
    AudioSource* Sfx() { return sound.audioSources[static_cast<size_t>(Define::Sound::Sfx)].Get(); }

    // Must stay above the manager, so that it is built earlier and destroyed later.
    test::Harness h;
    SoundManager sound;
};

TEST_F(SoundManagerTest, InitMakesTwoLastingChannelsAtFullVolumeWithoutPreferences) {
    sound.Init();
    GameObject* root = World::Get().Find("@Sound");
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->persistent());
    ASSERT_TRUE(root->Find("Bgm") && root->Find("Sfx"));
    EXPECT_EQ(root->Find("Bgm")->GetComponent<AudioSource>(), Bgm());
    EXPECT_TRUE(Bgm()->loop());
    EXPECT_FALSE(Sfx()->loop());
    // With no preference stored, both volumes fall back to 1.
    EXPECT_FLOAT_EQ(Bgm()->volume(), 1);
    EXPECT_FLOAT_EQ(Sfx()->volume(), 1);

    // Again (a new set of managers): the same channels, volumes from the preferences.
    PlayerPrefs::SetFloat("BGM", 0.25f);
    PlayerPrefs::SetFloat("SFX", 0.5f);
    SoundManager again;
    again.Init();
    // Index 0 is the background channel. The second manager adopts the existing objects, so the
    // volumes it reads also apply to the first one's channels.
    EXPECT_EQ(again.audioSources[0].Get(), Bgm());
    EXPECT_FLOAT_EQ(Bgm()->volume(), 0.25f);
    EXPECT_FLOAT_EQ(Sfx()->volume(), 0.5f);
    std::vector<GameObject*> all;
    int roots = 0;
    // Counts the roots of that name; a second Init that created its own would give 2.
    World::Get().ForEachRoot([&](GameObject& r) { roots += r.name() == "@Sound"; });
    EXPECT_EQ(roots, 1);
}

TEST_F(SoundManagerTest, EffectPathsWithAndWithoutThePrefixShareOneCacheEntry) {
    sound.Init();
    // The short path gets the "Sounds/" prefix before the lookup, so both spellings end at the
    // same key.
    const AudioClip* a = sound.GetOrAddAudioClip("SFX/Grilled");
    const AudioClip* b = sound.GetOrAddAudioClip("Sounds/SFX/Grilled");
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(sound.audioClipDict.size(), 1u);
    EXPECT_TRUE(sound.audioClipDict.count("Sounds/SFX/Grilled"));
    // Background clips are not kept in the effect cache.
    EXPECT_TRUE(sound.GetOrAddAudioClip("BGM/Main", Define::Sound::Bgm));
    EXPECT_EQ(sound.audioClipDict.size(), 1u);
}

TEST_F(SoundManagerTest, AMissingClipIsLoggedAndStaysMissingUntilClear) {
    sound.Init();
    EXPECT_EQ(sound.GetOrAddAudioClip("SFX/NoSuchSound"), nullptr);
    EXPECT_TRUE(h.log().Contains("AudioClip Mission! : Sounds/SFX/NoSuchSound"));
    ASSERT_TRUE(sound.audioClipDict.count("Sounds/SFX/NoSuchSound"));
    // The failed load is kept as a null entry, so the key is present although there is no clip.
    // Reading with at() can't add an entry by itself.
    EXPECT_EQ(sound.audioClipDict.at("Sounds/SFX/NoSuchSound"), nullptr);
    sound.Play("SFX/NoSuchSound");  // nothing to play, nothing breaks
    EXPECT_EQ(Sfx()->playingCount(), 0);
    sound.Clear();
    EXPECT_TRUE(sound.audioClipDict.empty());
}

TEST_F(SoundManagerTest, BackgroundRestartsWithTheNewClipAndEffectsOverlap) {
    sound.Init();
    sound.Play("BGM/Main", Define::Sound::Bgm);
    ASSERT_TRUE(Bgm()->isPlaying());
    EXPECT_EQ(Bgm()->clip(), AudioClip::Load("Sounds/BGM/Main"));
    // An effect clip on the background channel: the type argument picks the channel, not the
    // folder in the path.
    sound.Play("SFX/Receipt", Define::Sound::Bgm);
    EXPECT_TRUE(Bgm()->isPlaying());
    EXPECT_EQ(Bgm()->clip(), AudioClip::Load("Sounds/SFX/Receipt"));
    // Still one, since the new clip replaced the old one.
    EXPECT_EQ(Bgm()->playingCount(), 1);

    sound.Play("SFX/Receipt");
    sound.Play("SFX/Receipt");
    // Effects don't cut each other off, so the same clip plays twice at once.
    EXPECT_EQ(Sfx()->playingCount(), 2);

    sound.Clear();
    EXPECT_FALSE(Bgm()->isPlaying());
    EXPECT_EQ(Bgm()->clip(), nullptr);
    EXPECT_EQ(Sfx()->playingCount(), 0);
}

TEST(SpriteManagerTest, InitFillsEveryTableInTheGamesOrder) {
    test::Harness h;
    ResourceManager resources;
    // SpriteManager gets at its resources through this link, so it is set before Init.
    UiLinks::resource = &resources;
    SpriteManager sprites;
    sprites.Init();
    for (const char* key : {"Burns", "Pan", "Toppings", "SkillBoxes", "Toggles", "Icons", "Icon_Shelf",
                            "Icon_Shelf_Outline", "Icon_Repair", "Icon_Cart", "Icon_Receipt", "Icon_Goods"}) {
        EXPECT_FALSE(sprites.Sprites(key).empty()) << key;
    }
    // Each guest kind needs both a sprite table and an animation entry under its number.
    for (int k = 0; k < SpriteManager::kGuestKinds; ++k) {
        std::string key = "Guest_" + std::to_string(k);
        // Stops here on an empty table, as the next line reads its first sprite.
        ASSERT_FALSE(sprites.Sprites(key).empty()) << key;
        EXPECT_EQ(sprites.Sprites(key)[0]->index, 0);
        EXPECT_TRUE(sprites.animDict.count(k));
    }
    // The goods icons are indexed by goods type.
    EXPECT_GE(sprites.Sprites("Icon_Goods").size(), 3u);
    // An index past the end and an unknown table both give null.
    EXPECT_EQ(sprites.Get("Icon_Goods", 99), nullptr);
    EXPECT_EQ(sprites.Get("NoSuchTable", 0), nullptr);

    // A second Init rebuilds rather than appends.
    size_t burns = sprites.Sprites("Burns").size();
    sprites.Init();
    EXPECT_EQ(sprites.Sprites("Burns").size(), burns);
    // The link points to a local object, so it is cleared before that object goes out of scope.
    UiLinks::Reset();
}

}  // namespace
