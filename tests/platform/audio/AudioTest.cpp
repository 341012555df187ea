/*
 * Checks sound from an AudioSource through its mixer voice to the output samples, and the sounds
 * the synthesiser builds. The playback tests set fields on a source and call Play, then either run
 * whole engine frames, which move the silent backend on, or pull samples straight from the mixer.
 * Changes to a playing source's fields reach its voice at the end of a frame, so a frame has to
 * run before such a change can be heard. Clips of constant level and a frame of exactly 735
 * samples let end times and mixed levels be worked out by hand.
 */
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Synth.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr float FRAME = 1 / 60.0f; // 735 samples at 44.1 kHz

// A constant level makes every mixed sample predictable whatever the play position.
std::shared_ptr<AudioClip> Level(float seconds, float level = 0.8f, const char* name = "level") {
    // Rounded, not truncated: a float product just below a whole number would lose a sample, and
    // the tests count on clips ending on an exact frame.
    return std::make_shared<AudioClip>(
        name, std::vector<float>(static_cast<size_t>(std::lround(seconds * AudioClip::SAMPLE_RATE)), level));
}

// The engine is a member, so each test gets a new one and no voices carry over. Log echo is off
// during a test and turned back on afterwards.
class Audio : public ::testing::Test {
protected:
    Engine engine;

    void SetUp() override { Log::SetEcho(false); }
    void TearDown() override { Log::SetEcho(true); }

    // The batch holds back the new component's start-up until its clip and playOnAwake are set.
    // Without it the source could wake with no clip and the default flag.
    AudioSource* Source(std::shared_ptr<AudioClip> clip, bool playOnAwake = false) {
        SceneObject* object = SceneObject::Create("speaker");
        engine.GetScene().BeginBatch();
        auto* source = object->AddComponent<AudioSource>();
        source->clip = std::move(clip);
        source->playOnAwake = playOnAwake;
        engine.GetScene().EndBatch();
        return source;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            engine.RunFrame(FRAME);
    }
    // One stereo frame pulled through the mixer: what the speakers would get now.
    std::vector<float> PullFrames(int frames) {
        // Filled with -9, which lies outside the range of a sample, so any slot the mixer leaves
        // unwritten fails the level checks. The size is frames times channels because the channels
        // share one buffer.
        std::vector<float> out(static_cast<size_t>(frames) * AudioSystem::Get().Mixer().OutputChannels(),
                               -9.0f);
        AudioSystem::Get().Pull(out.data(), frames);
        return out;
    }
};

TEST_F(Audio, ClipPlaysToItsEndOnTheSilentBackend) {
    AudioSource* source = Source(Level(0.5f)); // 22050 samples: exactly 30 frames
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(AudioSystem::Get().BackendName(), "silent");
    Frames(12);
    // 12 frames of 1/60 s make 0.2 s.
    EXPECT_NEAR(source->Time(), 0.2f, 1e-4f);
    // 29 frames have run now, so one frame's worth of 735 samples is left and the sound must still
    // be playing. The next frame ends it.
    Frames(17);
    EXPECT_TRUE(source->IsPlaying());
    Frames(1);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(AudioSystem::Get().PlayingVoices(), 0); // its voice is free again
    // At its natural end the position goes back to the start and does not stay at 0.5.
    EXPECT_EQ(source->Time(), 0);
}

TEST_F(Audio, PlayOnAwakePlaysWhenEnabledAndDisablingStops) {
    AudioSource* source = Source(Level(1), true);
    EXPECT_TRUE(source->IsPlaying());
    source->GetSceneObject().SetActive(false);
    EXPECT_FALSE(source->IsPlaying());
    // The source reports that it stopped at once. The voice count is looked at after a frame has
    // run.
    Frames(1);
    EXPECT_EQ(AudioSystem::Get().PlayingVoices(), 0);
    source->GetSceneObject().SetActive(true);
    EXPECT_TRUE(source->IsPlaying());
    // Enabling again starts the clip from the beginning and does not resume where it was cut off.
    EXPECT_EQ(source->Time(), 0);

    // A clone starts on its own when enabled; it does not share the original's sound.
    SceneObject* copy = Instantiate(source->GetSceneObject());
    AudioSource* second = copy->GetComponent<AudioSource>();
    EXPECT_TRUE(second->IsPlaying());
    EXPECT_EQ(AudioSystem::Get().PlayingVoices(), 2);
    // Stopping the clone must leave the original playing, as each source has a voice of its own.
    second->Stop();
    EXPECT_TRUE(source->IsPlaying());

    // Destruction comes at the end of a frame; the mixer lets go of the voice in the next one.
    Destroy(&source->GetSceneObject());
    Frames(2);
    EXPECT_EQ(AudioSystem::Get().PlayingVoices(), 0);
}

TEST_F(Audio, LoopKeepsPlayingUntilTurnedOff) {
    AudioSource* source = Source(Level(0.5f));
    source->loop = true;
    source->Play();
    // 120 frames of 735 samples are 88200, four times the clip's 22050. The position is therefore
    // right at the wrap, and only its range is checked.
    Frames(120); // four times round
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_GE(source->Time(), 0);
    EXPECT_LT(source->Time(), 0.5f);
    Frames(10);
    // Ten frames into the fifth round, the position counts from the start of that round and not
    // from Play.
    EXPECT_NEAR(source->Time(), 10 / 60.0f, 1e-3f);
    source->loop = false; // reaches the voice at the end of this frame
    // Together with the ten frames above this makes 29 of the round's 30. Turning loop off lets
    // the current round finish and does not cut it short.
    Frames(19);
    EXPECT_TRUE(source->IsPlaying());
    Frames(1);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(Audio, PitchAndSeekingMoveThroughTheClip) {
    AudioSource* source = Source(Level(0.5f));
    // At double pitch the 0.5 s clip lasts 0.25 s, which is 15 frames.
    source->pitch = 2;
    source->Play();
    Frames(14);
    EXPECT_TRUE(source->IsPlaying());
    Frames(1);
    EXPECT_FALSE(source->IsPlaying());

    source->pitch = 1;
    // Starting at 0.4 leaves 0.1 s of the clip, so it ends on the sixth frame.
    source->SetTime(0.4f); // before Play: where it starts
    EXPECT_FLOAT_EQ(source->Time(), 0.4f);
    source->Play();
    Frames(5);
    EXPECT_TRUE(source->IsPlaying());
    Frames(1);
    EXPECT_FALSE(source->IsPlaying());

    source->Play();
    Frames(3);
    // The jump replaces the 0.05 s already played. From 0.25 another 0.25 s remains, which is 15
    // frames.
    source->SetTime(0.25f); // while playing: a jump
    EXPECT_FLOAT_EQ(source->Time(), 0.25f);
    Frames(15);
    EXPECT_FALSE(source->IsPlaying());

    LogCapture capture;
    // A NaN position is refused with a warning.
    source->SetTime(std::nanf(""));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "must be a number"));
}

// Source and master settings with the level they should give. The name also becomes the test's
// suffix, so it must be unique and made of letters and digits.
struct LevelCase {
    const char* name;
    float volume;
    bool mute;
    float master;
    float expected; // of a 0.8 clip
};

class MixedLevel : public Audio, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(MixedLevel, ReachesTheSpeakers) {
    const LevelCase& c = GetParam();
    // A 2 s clip is far longer than the one frame and 64 samples used here, so its end cannot
    // affect the levels.
    AudioSource* source = Source(Level(2));
    source->Play();
    source->volume = c.volume;
    source->mute = c.mute;
    AudioSystem::Get().SetMasterVolume(c.master);
    Frames(1); // settings reach the voice at the end of the frame
    std::vector<float> out = PullFrames(64);
    for (float sample : out)
        ASSERT_NEAR(sample, c.expected, 1e-6f);
}

// The expected level is 0.8 times volume times master, for example 0.8 * 0.25 = 0.2. With volume
// 3, a limit on the output alone would give 1.0, so expecting 0.8 shows that the volume itself is
// limited to one.
INSTANTIATE_TEST_SUITE_P(Settings, MixedLevel,
                         ::testing::Values(LevelCase{"full", 1, false, 1, 0.8f},
                                           LevelCase{"half", 0.5f, false, 1, 0.4f},
                                           LevelCase{"muted", 1, true, 1, 0},
                                           LevelCase{"masterQuarter", 1, false, 0.25f, 0.2f},
                                           LevelCase{"volumeClampedToOne", 3, false, 1, 0.8f},
                                           LevelCase{"silentVolume", 0, false, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Audio, SoundsAddUpAndAreClampedAtFullScale) {
    AudioSource* a = Source(Level(2, 0.3f));
    AudioSource* b = Source(Level(2, 0.4f));
    a->Play();
    b->Play();
    // No frame has run since Play, so a new voice can be heard at once. The two levels add up to
    // 0.3 + 0.4 = 0.7.
    for (float sample : PullFrames(16))
        ASSERT_NEAR(sample, 0.7f, 1e-6f);
    a->PlayOneShot(Level(2, 0.6f), 0.5f); // 0.3 on top
    for (float sample : PullFrames(16))
        ASSERT_NEAR(sample, 1.0f, 1e-6f);
    // The clip and the one-shot of the first source each take a voice, and the second source takes
    // the third.
    EXPECT_EQ(AudioSystem::Get().PlayingVoices(), 3);

    // Stop ends the clip and the one-shots of that source only.
    a->Stop();
    EXPECT_FALSE(a->IsPlaying());
    for (float sample : PullFrames(16))
        ASSERT_NEAR(sample, 0.4f, 1e-6f);
    EXPECT_TRUE(b->IsPlaying());
}

TEST_F(Audio, NothingToPlayIsLoggedAndHarmless) {
    LogCapture capture;
    // A source without a clip can be created, and calling Play on it logs a warning.
    AudioSource* source = Source(nullptr);
    source->Play();
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "no clip"));
    source->clip = Level(1);
    // The clip is valid now, so the refusal can only come from the source being disabled.
    source->SetEnabled(false);
    source->Play();
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "disabled or inactive"));
    EXPECT_FALSE(source->IsPlaying());

    // More sounds than voices: the extra ones are skipped with one warning.
    source->SetEnabled(true);
    // Cleared so that the count below covers only the warnings about running out of voices.
    capture.Clear();
    auto shot = Level(1);
    for (int i = 0; i < AudioMixer::MAX_VOICES + 5; ++i)
        source->PlayOneShot(shot);
    // The five extra shots are dropped and do not push out sounds already playing.
    EXPECT_EQ(AudioSystem::Get().PlayingVoices(), AudioMixer::MAX_VOICES);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
    source->Stop();
    Frames(1);
    EXPECT_EQ(AudioSystem::Get().PlayingVoices(), 0);
    // Once the voices are free the same source can play again. It has only a one-shot here, so
    // IsPlaying counts one-shots as well as the clip.
    source->PlayOneShot(shot);
    EXPECT_TRUE(source->IsPlaying());
}

TEST_F(Audio, BadClipDataIsSilencedNotPlayed) {
    LogCapture capture;
    // A sample rate of 0 is logged as an error and replaced by the default. The NaN and the
    // infinity become 0 in place, so the good samples keep their positions, and one warning gives
    // their number.
    AudioClip clip("broken", {0.5f, std::nanf(""), INFINITY, 0.25f}, 0);
    EXPECT_EQ(clip.Frequency(), AudioClip::SAMPLE_RATE);
    EXPECT_EQ(clip.Samples(), (std::vector<float>{0.5f, 0, 0, 0.25f}));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "sample rate 0"));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "2 samples"));
}

TEST_F(Audio, SdlDummyDeviceOpensAndMixes) {
    // SDL reads this variable when its audio starts, so it has to be set before OpenDevice. The
    // dummy driver needs no sound hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioSystem& audio = AudioSystem::Get();
    ASSERT_TRUE(audio.OpenDevice());
    EXPECT_TRUE(audio.HasDevice());
    EXPECT_EQ(audio.BackendName(), "dummy");
    EXPECT_EQ(audio.Mixer().OutputRate(), 44100);
    EXPECT_EQ(audio.Mixer().OutputChannels(), 2);

    AudioSource* source = Source(Level(30, 0.8f)); // long enough that the device thread never ends it
    source->volume = 0.5f;
    source->Play();
    Frames(1);
    // The device thread mixes on its own while the test pulls samples, so the counter may grow by
    // more than 512. That is why the check below only asks for at least that many.
    uint64_t before = audio.Mixer().FramesMixed();
    std::vector<float> out = PullFrames(512);
    for (float sample : out)
        ASSERT_NEAR(sample, 0.4f, 1e-6f);
    EXPECT_GE(audio.Mixer().FramesMixed(), before + 512);

    // Back to silent: the sound carries on there and still ends.
    audio.CloseDevice();
    EXPECT_EQ(audio.BackendName(), "silent");
    EXPECT_TRUE(source->IsPlaying());
    // Leaves about 0.1 s, which is six frames. The seventh allows for rounding in the position.
    source->SetTime(29.9f);
    Frames(7);
    EXPECT_FALSE(source->IsPlaying());
    unsetenv("SDL_AUDIODRIVER");
}

// Uses no fixture because it needs two engines, one after the other, and the fixture would already
// hold one.
TEST(AudioAcrossEngines, TheSystemGoesWithItsEngine) {
    Log::SetEcho(false);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        Engine engine;
        SceneObject* object = SceneObject::Create("speaker");
        auto* source = object->AddComponent<AudioSource>();
        source->clip = Level(30);
        // The source was added without a batch and got its clip afterwards, so it is started by
        // hand.
        source->Play();
        ASSERT_NE(AudioSystem::Find(), nullptr);
        EXPECT_TRUE(AudioSystem::Get().OpenDevice());
        engine.RunFrame(FRAME);
    } // closes the device with a sound still playing
    {
        Engine engine; // a system of its own, silent until it opens a device
        EXPECT_EQ(AudioSystem::Get().BackendName(), "silent");
        EXPECT_EQ(AudioSystem::Get().PlayingVoices(), 0);
    }
    // The environment belongs to the whole process, so the driver choice is removed before later
    // tests run.
    unsetenv("SDL_AUDIODRIVER");
    Log::SetEcho(true);
}

// Synthesised sounds.

int ZeroCrossings(const std::vector<float>& samples, size_t from, size_t to) {
    int crossings = 0;
    // Starts one past the first index because each sample is compared with the one before it. Zero
    // counts as positive, so a touch of zero from above is no crossing, and an end beyond the
    // samples is cut off.
    for (size_t i = from + 1; i < to && i < samples.size(); ++i)
        crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    return crossings;
}

TEST(Synth, ToneHasItsLengthPitchAndLevel) {
    // The same frequency at both ends gives a steady tone. 441 Hz for 0.1 s is 44.1 cycles in 4410
    // samples.
    auto tone = Synth::Tone("beep", Synth::Wave::Sine, 441, 441, 0.1f, 0.5f);
    EXPECT_EQ(tone->name, "beep");
    EXPECT_EQ(tone->SampleCount(), 4410u);
    EXPECT_NEAR(tone->Length(), 0.1f, 1e-6f);
    // 44.1 cycles: two crossings each.
    EXPECT_NEAR(ZeroCrossings(tone->Samples(), 0, 4410), 88, 2);
    float peak = 0;
    for (float s : tone->Samples())
        peak = std::max(peak, std::fabs(s));
    EXPECT_NEAR(peak, 0.5f, 0.01f);                // the attack reaches full level
    EXPECT_NEAR(tone->Samples().back(), 0, 1e-3f); // and the release ends in silence
}

TEST(Synth, SweepsRiseAndLayersAddWithDelays) {
    auto sweep = Synth::Tone("rise", Synth::Wave::Square, 200, 800, 0.2f);
    const auto& s = sweep->Samples();
    // Compares the first and last quarter, which are equally long, so more crossings at the end
    // mean a higher pitch there.
    EXPECT_LT(ZeroCrossings(s, 0, s.size() / 4), ZeroCrossings(s, s.size() * 3 / 4, s.size()));

    // Two square waves starting in step: where both are high they add to 1.8 times the level of one.
    Synth::Layer low;
    low.wave = Synth::Wave::Square;
    low.seconds = 0.1f;
    low.gain = 0.9f;
    // A flat envelope keeps each square wave at its full gain of 0.9 throughout, so the peaks can
    // be worked out exactly.
    low.envelope = {0, 0, 1, 0};
    Synth::Layer high = low;
    high.startHz = high.endHz = 880;
    high.delay = 0.05f;
    auto chord = Synth::Build("chord", {low, high});
    // The second layer starts at 0.05 s and lasts 0.1 s, so the clip runs to the end of the latest
    // layer: 0.15 * 44100 = 6615.
    EXPECT_EQ(chord->SampleCount(), 6615u); // 0.15 s
    float peak = 0;
    for (float v : chord->Samples())
        peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 0.98f, 1e-5f); // turned down to fit
    // Sample 100 comes well before the second layer starts at sample 2205. It holds one layer,
    // turned down by the same factor as the peak: 0.9 * 0.98 / 1.8 = 0.49. The scaling applies to
    // the whole clip and not just to the loud part.
    EXPECT_NEAR(std::fabs(chord->Samples()[100]), 0.98f / 1.8f * 0.9f,
                1e-5f); // before the overlap, in proportion
}

TEST(Synth, NoiseRepeatsWithItsSeed) {
    Synth::Layer noise;
    noise.wave = Synth::Wave::Noise;
    noise.startHz = noise.endHz = 8000;
    noise.seconds = 0.05f;
    noise.envelope = {0, 0, 1, 0}; // flat, so only the noise changes the samples
    auto a = Synth::Build("hit", {noise});
    auto b = Synth::Build("hit", {noise});
    // Only the seed differs from the two builds before, so it alone must account for the different
    // samples.
    noise.seed = 7;
    auto c = Synth::Build("hit", {noise});
    EXPECT_EQ(a->Samples(), b->Samples());
    EXPECT_NE(a->Samples(), c->Samples());
    // Held for about 44100 / 8000 samples each.
    int changes = 0;
    for (size_t i = 1; i < a->SampleCount(); ++i)
        changes += a->Samples()[i] != a->Samples()[i - 1];
    // 0.05 s at 8000 values a second gives about 400 changes. Were the noise new at every sample,
    // there would be about 2200.
    EXPECT_NEAR(changes, 0.05 * 8000, 10);
}

TEST(Synth, BadLayersAreLeftOut) {
    Log::SetEcho(false);
    LogCapture capture;
    Synth::Layer bad;
    // A negative length and a NaN frequency, next to one good layer that has to survive them.
    bad.seconds = -1;
    Synth::Layer nan;
    nan.startHz = std::nanf("");
    Synth::Layer fine;
    fine.seconds = 0.01f;
    auto clip = Synth::Build("mixed", {bad, nan, fine});
    // Only the good layer counts towards the length: 0.01 s is 441 samples. Each of the two bad
    // ones adds a warning.
    EXPECT_EQ(clip->SampleCount(), 441u);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 2);

    // With no usable layer left the result is still a clip, with zero samples, and not a null
    // pointer.
    auto empty = Synth::Build("nothing", {bad});
    EXPECT_EQ(empty->SampleCount(), 0u);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "is silent"));

    Synth::Layer huge;
    // A length of a million seconds is cut to MAX_SECONDS, which bounds the memory a single layer
    // can ask for.
    huge.seconds = 1e6f;
    huge.gain = 0;
    EXPECT_NEAR(Synth::Build("long", {huge})->Length(), Synth::MAX_SECONDS, 1e-3f);
    Log::SetEcho(true);
}

struct EnvelopeCase {
    float time, expected;
};

TEST(Synth, EnvelopeShape) {
    // Over one second the level rises to 1 by 0.1, falls to 0.5 by 0.2, holds until 0.8 and falls
    // to 0 at 1. Halfway down the first fall, at 0.15, it is 0.75; halfway through the last, at
    // 0.9, it is 0.25. Times before the start and after the end give 0.
    Synth::Envelope envelope{0.1f, 0.1f, 0.5f, 0.2f};
    const float duration = 1;
    for (EnvelopeCase c : {EnvelopeCase{0, 0}, EnvelopeCase{0.05f, 0.5f}, EnvelopeCase{0.1f, 1},
                           EnvelopeCase{0.15f, 0.75f}, EnvelopeCase{0.5f, 0.5f}, EnvelopeCase{0.9f, 0.25f},
                           EnvelopeCase{1, 0}, EnvelopeCase{-1, 0}, EnvelopeCase{2, 0}})
        EXPECT_NEAR(Synth::EnvelopeLevel(envelope, c.time, duration), c.expected, 1e-5f) << "at " << c.time;
}

} // namespace
