// The island's sound as a player hears it: the silent backend records the mix while the machine player
// plays the real scene headless, and what is checked is what comes out: which sounds started, the
// peak, the music under it, silence when the sound setting is off, and a press for every button.
#include "tests/support/PlayedIsland.h"

#include "app/autoplay/AutoplayBrain.h"
#include "app/autoplay/AutoplayFacts.h"
#include "app/autoplay/AutoplayFinger.h"
#include "content/Sounds.h"
#include "game/player/PlayerController.h"
#include "game/services/SoundManager.h"
#include "game/shop/GunShopPanel.h"
#include "game/shop/ShopItem.h"
#include "game/ui/EndPanel.h"
#include "game/ui/GamePanel.h"
#include "game/ui/SettingsPanel.h"
#include "game/ui/UIManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Button.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using OrvoTemplate::SoundManager;
using OrvoTemplate::UIManager;
namespace Names = OrvoTemplate::SoundNames;

// Plays the island without a screen and measures the sound that comes out. The fixture hands its
// own sample buffer to the audio system, runs frames that fill it, then judges the result by peak
// and by root mean square. Alongside the samples it reads the sound manager's start counts, which
// tell what was triggered, while the buffer tells what could be heard. A test must start the
// island before it uses the helpers, and each new recording throws away the one before it.
class SoundScenarioTest : public testing_support::PlayedIsland {
protected:
    // The audio system writes into a buffer this fixture owns, so it has to let go of it before
    // the fixture is destroyed. The lookup may find no audio system, and then there is nothing to
    // detach.
    void TearDown() override {
        if (platform::AudioSystem* audio = platform::AudioSystem::Find()) audio->Record(nullptr);
        PlayedIsland::TearDown();
    }
    // Clearing first makes every recording start from zero. Calling it again while already
    // recording simply begins afresh, which the tests use to drop what sounded before a change.
    void Record() {
        mix.clear();
        platform::AudioSystem::Get().Record(&mix);
    }
    // Takes the largest distance from zero on either side, so a deep negative swing counts like a
    // positive one. An empty recording gives 0, the same as silence.
    static float Peak(const std::vector<float>& samples) {
        float peak = 0;
        for (float s : samples)
            peak = std::max(peak, std::abs(s));
        return peak;
    }
    // Summed in double, since a long recording adds up millions of tiny squares that a float total
    // would start to lose. For 0.3 and -0.4 the squares make 0.25, their mean is 0.125 and the
    // result about 0.354. The empty case is answered first to avoid dividing by zero.
    static float Rms(const std::vector<float>& samples) {
        double sum = 0;
        for (float s : samples)
            sum += static_cast<double>(s) * s;
        return samples.empty() ? 0 : static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
    }
    // Returns a reference into the manager's live list, so its counters are current at each read.
    // An unknown name marks the test failed, yet still returns the first sound so that the caller
    // can carry on; that needs a list with at least one entry.
    static const OrvoTemplate::Sound& Sound(const char* name) {
        for (const OrvoTemplate::Sound& sound : SoundManager::instance->sounds)
            if (sound.name == name) return sound;
        ADD_FAILURE() << "no sound " << name;
        return SoundManager::instance->sounds.front();
    }
    // A running total, not a count per test step: to judge a single action, read it before and
    // after and compare.
    static int Starts(const char* name) { return Sound(name).starts; }
    // The button of that name the player sees now.
    platform::Button* Hud(const char* name) const {
        // Buttons on hidden panels are passed over, because a name alone does not say whether the
        // player can see the button. If several visible ones share the name, the first found wins.
        for (platform::Button* button : FindAll<platform::Button>())
            if (button->GetSceneObject().name == name && button->GetSceneObject().ActiveInHierarchy())
                return button;
        ADD_FAILURE() << "no button " << name << " shows";
        return nullptr;
    }
    // When no button shows, the lookup has already recorded the failure, so the tap is skipped
    // instead of following a null pointer.
    void TapHud(const char* name) {
        if (platform::Button* button = Hud(name)) Tap(*button);
    }
    // The mix of `frames` frames with only `play` sounding, called once a frame.
    std::vector<float> Alone(int frames, const std::function<void(int)>& play) {
        // The calm music would otherwise lie under the measurement. One frame passes between the
        // stop and the recording, so whatever that frame mixes stays out of it. The music is not
        // started again afterwards.
        SoundManager::instance->Stop(Names::MUSIC_CALM);
        RunFrames(1);
        Record();
        for (int f = 0; f < frames; ++f) {
            play(f);
            RunFrames(1);
        }
        // Detached before returning, so later frames add nothing. The caller gets a copy and can
        // keep it while the next recording clears the buffer.
        platform::AudioSystem::Get().Record(nullptr);
        return mix;
    }

    std::vector<float> mix;
};

TEST_F(SoundScenarioTest, EverySoundIsMadeAtStartUpLevelledCentredAndShort) {
    ASSERT_TRUE(StartReturning());
    std::vector<float> sheet; // every sound one after the other, for listening and looking
    for (const OrvoTemplate::Sound& sound : SoundManager::instance->sounds) {
        SCOPED_TRACE(sound.name);
        ASSERT_TRUE(sound.clip);
        const std::vector<float>& samples = sound.clip->Samples();
        // The plain mean of the samples shows whether a wave sits off centre: equal swings up and
        // down cancel out to nearly 0.
        double sum = 0;
        for (float s : samples)
            sum += s;
        const float length = sound.clip->Length();
        EXPECT_NEAR(Peak(samples), 0.9f, 1e-3f) << "brought to one peak: its volume is its level";
        EXPECT_LT(std::abs(sum / static_cast<double>(samples.size())), 0.01) << "no offset";
        if (sound.loop)
            EXPECT_NEAR(length, 8, 0.05f) << "a music loop of eight seconds";
        else
            EXPECT_LT(length, 2.5f) << "an effect is short";
        // The sheet is laid out at 44100 samples a second. A clip at any other rate has each
        // sample written twice, which gives the right length for one at 22050. Loops contribute
        // only their first half, about four of their eight seconds.
        const size_t step = sound.clip->Frequency() == 44100 ? 1 : 2;
        for (size_t i = 0; i < samples.size() && (!sound.loop || i < samples.size() / 2); i += 1)
            for (size_t k = 0; k < step; ++k)
                sheet.push_back(samples[i]);
        // 11025 zeros, a quarter of a second of silence between one sound and the next.
        sheet.insert(sheet.end(), 44100 / 4, 0.0f);
    }
    // Written only on request through the environment variable. The file holds bare floats with no
    // header, so whoever opens it must supply the format.
    if (const char* file = std::getenv("ISLEHOLD_SOUND_SHEET")) {
        std::FILE* out = std::fopen(file, "wb");
        ASSERT_TRUE(out) << file;
        std::fwrite(sheet.data(), sizeof(float), sheet.size(), out);
        std::fclose(out);
    }
}

TEST_F(SoundScenarioTest, FortySecondsOfTheMachinePlayerSoundEveryEventOfTheLoopWithoutClipping) {
    ASSERT_TRUE(StartIsland()); // a first run: the tutorial leads through the whole loop into a wave
    Record();
    AutoplayFacts facts;
    AutoplayBrain brain;
    AutoplayFinger finger;
    const float end = Now() + 40;
    while (Now() < end) {
        // The order matters: the facts are read from the current frame, the brain moves the finger
        // by them, and only then does the game run a frame that sees the touch.
        facts.Read();
        brain.Step(facts, finger);
        RunFrames(1);
    }
    std::string heard;
    for (const OrvoTemplate::Sound& sound : SoundManager::instance->sounds)
        heard += sound.name + " " + std::to_string(sound.starts) + ", ";
    std::printf("40 s of autoplay: %s peak %.3f, rms %.3f\n", heard.c_str(), Peak(mix), Rms(mix));
    for (const char* name :
         {Names::PRESS, Names::CHOP, Names::TREE_FALL, Names::LAND_WOOD, Names::LAND_IRON, Names::PROCESS,
          Names::LEVEL_UP, Names::COUNTDOWN, Names::WAVE_START, Names::SHOT_PISTOL, Names::BULLET_HIT,
          Names::ENEMY_DEATH, Names::COIN, Names::WAVE_CLEAR, Names::MUSIC_CALM, Names::MUSIC_WAVE})
        EXPECT_GT(Starts(name), 0) << name << " was never heard";
    // Two channels at 44100 for 39 seconds make 3,439,800 samples; asking for 39 of the 40 seconds
    // leaves room for rounding at the ends.
    EXPECT_GT(mix.size(), static_cast<size_t>(39 * 44100 * 2)) << "the whole run was recorded";
    EXPECT_LT(Peak(mix), 1.0f) << "nothing reaches full scale";
    EXPECT_GT(Rms(mix), 0.01f) << "and the run is not near silence: the music plays under it";
}

TEST_F(SoundScenarioTest, ThirtyShotsASecondStayAFewVoicesUnderTheHornAndNeverClip) {
    ASSERT_TRUE(StartReturning());
    const auto shots = [](int) {
        SoundManager::instance->Play(Names::SHOT_SCORPION); // two guns, every frame: far above 30 a second
        SoundManager::instance->Play(Names::SHOT_SCORPION);
    };
    // The count is taken before the stream so that only its own starts are judged. The 60 frames
    // ask for 120 shots, of which 15 to 25 may get through.
    const int before = Starts(Names::SHOT_SCORPION);
    const std::vector<float> stream = Alone(60, shots);
    const int started = Starts(Names::SHOT_SCORPION) - before;
    EXPECT_LE(started, 25) << "the cooldown holds a stream to 25 a second";
    EXPECT_GE(started, 15) << "yet a fast gun still sounds fast";
    EXPECT_LE(Sound(Names::SHOT_SCORPION).source->PlayingVoices(), Sound(Names::SHOT_SCORPION).voices);

    // Started on the first frame alone and then left to ring, over the same 60 frames as the
    // shots, so the two loudness figures compare like with like.
    const std::vector<float> horn = Alone(60, [](int f) {
        if (f == 0) SoundManager::instance->Play(Names::WAVE_START);
    });
    const std::vector<float> together = Alone(60, [&](int f) {
        shots(f);
        if (f == 0) SoundManager::instance->Play(Names::WAVE_START);
        // A death sound joins while the horn and the shots are already going, to pile up the mix
        // further.
        if (f == 20) SoundManager::instance->Play(Names::ENEMY_DEATH);
    });
    std::printf("shots alone: peak %.3f rms %.3f; horn alone: peak %.3f rms %.3f; together: peak %.3f\n",
                Peak(stream), Rms(stream), Peak(horn), Rms(horn), Peak(together));
    EXPECT_LT(Peak(together), 1.0f) << "no clipping";
    EXPECT_GT(Rms(horn), Rms(stream)) << "the horn stands above a stream of shots";
}

TEST_F(SoundScenarioTest, TheSoundSettingSilencesTheMusicAndEverythingElse) {
    ASSERT_TRUE(StartReturning());
    RunFrames(5);
    EXPECT_TRUE(SoundManager::instance->IsPlaying(Names::MUSIC_CALM)) << "the calm loop plays from the start";
    Record();
    RunFrames(30);
    EXPECT_GT(Rms(mix), 0.005f);

    TapHud("SettingsButton");
    RunFrames(30);
    TapHud("SoundButton");
    ASSERT_EQ(platform::Prefs::GetInt("sound", 1), 0) << "the setting is off";
    // These frames pass before the new recording starts, which keeps sound from before the switch
    // out of the silence check.
    RunFrames(2);
    Record();
    // An effect is triggered on purpose, so the check covers more than the music that was already
    // running.
    SoundManager::instance->Play(Names::ENEMY_DEATH);
    RunFrames(30);
    EXPECT_TRUE(SoundManager::instance->IsPlaying(Names::MUSIC_CALM)) << "still running, silently";
    EXPECT_EQ(Peak(mix), 0.0f) << "not a sound";
}

TEST_F(SoundScenarioTest, TheShopsBuyAndCloseAndTheEndPanelsButtonClickLikeEveryOther) {
    ASSERT_TRUE(StartReturning({{"stacker_items", "1"}})); // one iron: a part of the pistol's three
    GunShopPanel& shop = *UIManager::instance->gamePanel->gunShopPanel;
    shop.ActiveSmooth(true, 0.5f);
    RunFrames(40);
    // Read again right before every tap below, so each comparison sees the click of that one tap.
    int presses = Starts(Names::PRESS);
    Tap(*shop.GetItemButton(0));
    EXPECT_EQ(Starts(Names::PRESS), presses + 1) << "BUY";
    EXPECT_EQ(Starts(Names::PAY), 1) << "and the part it paid";
    RunFrames(5);
    presses = Starts(Names::PRESS);
    TapHud("CloseButton");
    EXPECT_EQ(Starts(Names::PRESS), presses + 1) << "X";

    RunSeconds(1);
    // Damage equal to full health ends the run in a single hit, without needing a wave.
    Pc().Damage(PlayerController::MAX_HEALTH);
    EXPECT_EQ(Starts(Names::PLAYER_DEATH), 1);
    RunSeconds(1.5f);
    EXPECT_FALSE(SoundManager::instance->IsPlaying(Names::MUSIC_CALM)) << "the music stops with the run";
    presses = Starts(Names::PRESS);
    TapHud("ContinueButton");
    EXPECT_EQ(Starts(Names::PRESS), presses + 1) << "TRY AGAIN";
}

} // namespace
