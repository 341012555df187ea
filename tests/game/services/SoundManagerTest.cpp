// SoundManager in a small scene of its own: one source per sound, the saved sound setting, playing by
// name, and the copy a reloaded scene brings along.
#include "tests/support/GameFixture.h"

#include "game/flow/DataManager.h"
#include "game/services/SoundManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Synth.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/Prefs.h"

#include <vector>

using OrvoTemplate::DataManager;
using OrvoTemplate::Sound;
using OrvoTemplate::SoundManager;
using platform::AudioSource;
using platform::SceneObject;

namespace {

class SoundManagerTest : public testing_support::GameFixture {
protected:
    // The records differ only in name, volume and loop flag. The pitch is fixed at 1.25, which the
    // source check expects to find again.
    static Sound Make(const char* name, float volume, bool loop = false) {
        Sound sound;
        sound.name = name;
        sound.clip = platform::Synth::Tone(name, platform::Synth::Wave::Sine, 440, 440, 0.5f);
        sound.volume = volume;
        sound.pitch = 1.25f;
        sound.loop = loop;
        return sound;
    }

    // The game scene's order: saved data first, then the manager, authored values set before its
    // creation hook runs.
    void BuildScene() {
        SceneObject::Create("DataManager")->AddComponent<DataManager>();
        auto* manager = SceneObject::Create("SoundManager")->AddComponent<SoundManager>();
        // Two records share the name "press" but have different volumes, with the looping one
        // between them. This shows whether a lookup takes the first match and whether a volume is
        // restored per record or per name.
        manager->sounds = {Make("press", 0.6f), Make("music", 0.3f, true), Make("press", 0.9f)};
    }
    // The scene goes through the loader, not straight through BuildScene, so that a test can load
    // scene 0 again and have the same builder make a second manager.
    SoundManager& StartScene() {
        engine->GetSceneLoader().Register(0, "Sounds", [this] { BuildScene(); });
        platform::SceneManager::LoadScene(0);
        RunFrames(1);
        return *SoundManager::instance;
    }
    std::vector<AudioSource*> Sources() { return FindAll<AudioSource>(); }
};

TEST_F(SoundManagerTest, EverySoundGetsASourceConfiguredFromItsRecord) {
    SoundManager& manager = StartScene();
    ASSERT_EQ(Sources().size(), 3u);
    for (const Sound& sound : manager.sounds) {
        SCOPED_TRACE(sound.name);
        ASSERT_TRUE(sound.source);
        EXPECT_EQ(&sound.source->GetSceneObject(), &manager.GetSceneObject());
        EXPECT_EQ(sound.source->clip, sound.clip);
        EXPECT_FLOAT_EQ(sound.source->volume, sound.volume) << "no saved setting reads as sound on";
        EXPECT_FLOAT_EQ(sound.source->pitch, 1.25f);
        EXPECT_EQ(sound.source->loop, sound.loop);
        EXPECT_FALSE(sound.source->playOnAwake);
    }
    // The sources are components of this same object, so keeping it across loads keeps them too.
    EXPECT_TRUE(manager.GetSceneObject().IsKeptAcrossLoads());
}

TEST_F(SoundManagerTest, ASavedSoundOffStartsSilentAndSwitchingOnGivesEachItsOwnVolume) {
    // The setting has to be stored before StartScene, because the manager applies it while
    // starting. Here 0 stands for sound off.
    platform::Prefs::SetInt("sound", 0);
    platform::Prefs::SetInt("tutorial", 1); // keeps the store from being wiped at start
    SoundManager& manager = StartScene();
    for (const Sound& sound : manager.sounds)
        EXPECT_FLOAT_EQ(sound.source->volume, 0) << sound.name;

    // The argument means mute, so false turns the sound on. The silent start changed only the
    // sources: the records still hold 0.6, 0.3 and 0.9 to restore from.
    manager.AllSound(false);
    for (const Sound& sound : manager.sounds)
        EXPECT_FLOAT_EQ(sound.source->volume, sound.volume) << sound.name;
}

TEST_F(SoundManagerTest, MutingLeavesALoopingSoundPlayingSilently) {
    SoundManager& manager = StartScene();
    manager.Play("music");
    manager.AllSound(true);
    RunFrames(40); // longer than the clip
    const Sound& music = manager.sounds[1];
    // Muting sets the volume to 0 and does not stop the source, so the loop runs on past the
    // clip's end and can be heard again without another Play.
    EXPECT_TRUE(music.source->IsPlaying());
    EXPECT_FLOAT_EQ(music.source->volume, 0);
    manager.AllSound(false);
    EXPECT_FLOAT_EQ(music.source->volume, 0.3f);
}

TEST_F(SoundManagerTest, PlayStartsTheFirstSoundOfThatNameOnly) {
    SoundManager& manager = StartScene();
    manager.Play("press");
    EXPECT_TRUE(manager.sounds[0].source->IsPlaying());
    // This record is also called "press", but the lookup ends at the first match.
    EXPECT_FALSE(manager.sounds[2].source->IsPlaying());
    EXPECT_FALSE(manager.sounds[1].source->IsPlaying());

    platform::LogCapture log;
    manager.Play("Press"); // names are case-sensitive
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "'Press'"));
}

TEST_F(SoundManagerTest, AReloadedSceneKeepsTheFirstManagerAndItsSources) {
    SoundManager& first = StartScene();
    const std::vector<AudioSource*> before = Sources();
    // The second load builds another SoundManager while the first is still alive. The newcomer has
    // to give way before it makes sources, or the pointer lists compared below would differ.
    platform::SceneManager::LoadScene(0);
    RunFrames(1);

    EXPECT_EQ(SoundManager::instance.Get(), &first);
    EXPECT_EQ(FindAll<SoundManager>().size(), 1u) << "the scene's copy removed itself";
    EXPECT_EQ(Sources(), before) << "and made no source";
    for (const Sound& sound : first.sounds)
        EXPECT_TRUE(sound.source) << sound.name;
}

} // namespace
