#include "content/Sounds.h"

#include "game/flow/LevelManager.h"
#include "game/services/SoundManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/Synth.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Mathf.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace content {
namespace {

using platform::Synth;
using Wave = Synth::Wave;
using Kind = Synth::Filter::Kind;
using Layers = std::vector<Synth::Layer>;
using Mathf = platform::Mathf;

constexpr float WHITE = 22050; // a noise layer at this rate changes every sample: full-band noise
constexpr int MUSIC_RATE = 22050;

// A note or a burst: a wave gliding from one pitch to another, with a percussive envelope by default.
struct Voice {
    Synth::Layer layer;
    Voice(Wave wave, float startHz, float endHz, float seconds, float gain, float delay = 0) {
        layer.wave = wave;
        layer.startHz = startHz;
        layer.endHz = endHz;
        layer.seconds = seconds;
        layer.gain = gain;
        layer.delay = delay;
        layer.envelope = {0.002f, seconds * 0.6f, 0.0f, Mathf::Min(0.03f, seconds * 0.3f)};
    }
    Voice& Env(float attack, float decay, float sustain, float release) {
        layer.envelope = {attack, decay, sustain, release};
        return *this;
    }
    Voice& Filter(Kind kind, float startHz, float endHz, float resonance = 0.7f) {
        layer.filter = {kind, startHz, endHz, resonance};
        return *this;
    }
    Voice& Duty(float duty) {
        layer.duty = duty;
        return *this;
    }
    Voice& Seed(uint32_t seed) {
        layer.seed = seed;
        return *this;
    }
    operator Synth::Layer() const { return layer; }
};

// Every sound is brought to the same peak, so its level in the mix is its volume alone.
std::shared_ptr<platform::AudioClip> Normalised(std::string_view name, const Layers& layers,
                                                int rate = platform::AudioClip::SAMPLE_RATE) {
    std::shared_ptr<platform::AudioClip> built = Synth::Build(name, layers, rate);
    float peak = 0;
    for (float s : built->Samples())
        peak = Mathf::Max(peak, Mathf::Abs(s));
    if (peak <= 0) return built;
    std::vector<float> samples = built->Samples();
    for (float& s : samples)
        s *= 0.9f / peak;
    return std::make_shared<platform::AudioClip>(name, std::move(samples), rate);
}

float Note(int midi) {
    return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f);
}

// Buttons: a short soft wooden tock with a click on top.
Layers Press() {
    return {Voice(Wave::Sine, 1100, 650, 0.06f, 0.6f), Voice(Wave::Triangle, 2200, 1500, 0.025f, 0.15f),
            Voice(Wave::Noise, WHITE, WHITE, 0.012f, 0.25f).Filter(Kind::BandPass, 3500, 2500, 1.2f)};
}

// Shots: a filtered noise crack, a falling body thump and a short dark room tail. The pistol is the
// heaviest; the quicker guns are lighter and brighter, so a stream of them does not boom.
Layers Shot(float crackHz, float bodyHz, float tail, uint32_t seed) {
    return {Voice(Wave::Noise, WHITE, WHITE, 0.08f, 0.9f)
                .Env(0.001f, 0.04f, 0.1f, 0.03f)
                .Filter(Kind::BandPass, crackHz, crackHz * 0.35f, 0.8f)
                .Seed(seed),
            Voice(Wave::Sine, bodyHz, bodyHz * 0.3f, 0.11f, 0.7f).Env(0.001f, 0.08f, 0.0f, 0.02f),
            Voice(Wave::Square, bodyHz * 4, bodyHz * 1.5f, 0.025f, 0.12f).Duty(0.3f),
            Voice(Wave::Noise, WHITE, WHITE, tail, 0.25f)
                .Env(0.005f, tail * 0.8f, 0.0f, 0.05f)
                .Filter(Kind::LowPass, 1400, 250)
                .Seed(seed + 7)};
}

// A bullet striking a body: a dull slap.
Layers BulletHit() {
    return {Voice(Wave::Noise, WHITE, WHITE, 0.07f, 0.7f).Filter(Kind::LowPass, 2600, 350, 1.0f).Seed(11),
            Voice(Wave::Sine, 320, 120, 0.06f, 0.5f)};
}

// An enemy's end: a resonant growl falling away over a thud.
Layers EnemyDeath() {
    return {Voice(Wave::Saw, 230, 55, 0.5f, 0.5f)
                .Env(0.005f, 0.45f, 0.1f, 0.05f)
                .Filter(Kind::LowPass, 1800, 180, 3),
            Voice(Wave::Saw, 233, 56, 0.5f, 0.35f)
                .Env(0.005f, 0.45f, 0.1f, 0.05f)
                .Filter(Kind::LowPass, 1600, 160, 3),
            Voice(Wave::Noise, WHITE, WHITE, 0.35f, 0.35f).Filter(Kind::BandPass, 900, 200, 1.5f).Seed(13),
            Voice(Wave::Sine, 95, 40, 0.3f, 0.5f, 0.05f)};
}

// The player hurt: a short vocal "oof" and a knock.
Layers PlayerHurt() {
    return {Voice(Wave::Square, 330, 170, 0.18f, 0.4f)
                .Duty(0.3f)
                .Env(0.004f, 0.12f, 0.2f, 0.04f)
                .Filter(Kind::LowPass, 1600, 700, 2.5f),
            Voice(Wave::Noise, WHITE, WHITE, 0.07f, 0.3f).Filter(Kind::BandPass, 1300, 700, 1.0f).Seed(17),
            Voice(Wave::Sine, 160, 70, 0.12f, 0.5f)};
}

// The player's fall: a minor line sinking over a low drone.
Layers PlayerDeath() {
    Layers layers;
    const int line[] = {67, 63, 60, 55};
    for (int i = 0; i < 4; ++i)
        layers.push_back(Voice(Wave::Saw, Note(line[i]), Note(line[i]) * 0.97f, 0.35f, 0.25f, 0.2f * i)
                             .Env(0.01f, 0.2f, 0.5f, 0.1f)
                             .Filter(Kind::LowPass, 2000, 500, 1.2f));
    layers.push_back(Voice(Wave::Sine, 98, 49, 1.3f, 0.45f).Env(0.02f, 1.0f, 0.3f, 0.2f));
    layers.push_back(Voice(Wave::Noise, WHITE, WHITE, 0.4f, 0.2f).Filter(Kind::LowPass, 800, 100).Seed(19));
    return layers;
}

// The axe in a tree: a hollow knock with a splintering edge.
Layers Chop() {
    return {Voice(Wave::Sine, 720, 380, 0.07f, 0.6f),
            Voice(Wave::Noise, WHITE, WHITE, 0.05f, 0.5f).Filter(Kind::BandPass, 2000, 900, 2.0f).Seed(23),
            Voice(Wave::Triangle, 190, 120, 0.1f, 0.3f)};
}

// A tree falling: it creaks, swishes through the air and lands with a thud.
Layers TreeFall() {
    return {
        Voice(Wave::Saw, 95, 62, 0.55f, 0.3f).Env(0.05f, 0.4f, 0.4f, 0.1f).Filter(Kind::LowPass, 700, 400, 5),
        Voice(Wave::Noise, WHITE, WHITE, 0.6f, 0.35f, 0.15f)
            .Env(0.3f, 0.25f, 0.3f, 0.05f)
            .Filter(Kind::BandPass, 300, 1400, 1.2f)
            .Seed(29),
        Voice(Wave::Sine, 85, 35, 0.45f, 0.9f, 0.72f).Env(0.002f, 0.35f, 0.0f, 0.08f),
        Voice(Wave::Noise, WHITE, WHITE, 0.35f, 0.5f, 0.72f).Filter(Kind::LowPass, 600, 90).Seed(31)};
}

// A piece landing on the column: wood knocks, iron clinks (inharmonic partials ring like metal).
Layers LandWood() {
    return {Voice(Wave::Sine, 430, 330, 0.08f, 0.55f), Voice(Wave::Triangle, 860, 700, 0.04f, 0.15f),
            Voice(Wave::Noise, WHITE, WHITE, 0.03f, 0.25f).Filter(Kind::BandPass, 1200, 900, 3).Seed(37)};
}
Layers LandIron() {
    return {Voice(Wave::Sine, 1850, 1840, 0.3f, 0.35f).Env(0.001f, 0.25f, 0.0f, 0.05f),
            Voice(Wave::Sine, 2730, 2720, 0.2f, 0.2f).Env(0.001f, 0.15f, 0.0f, 0.05f),
            Voice(Wave::Sine, 4150, 4150, 0.1f, 0.1f), Voice(Wave::Sine, 520, 480, 0.05f, 0.25f),
            Voice(Wave::Noise, WHITE, WHITE, 0.012f, 0.2f).Filter(Kind::HighPass, 5000, 5000).Seed(41)};
}

// A coin: two bright notes a fourth apart with a sparkle.
Layers Coin() {
    return {Voice(Wave::Square, 988, 988, 0.07f, 0.25f).Duty(0.25f).Filter(Kind::LowPass, 5000, 5000),
            Voice(Wave::Square, 1319, 1319, 0.25f, 0.25f, 0.07f)
                .Duty(0.25f)
                .Env(0.002f, 0.2f, 0.1f, 0.05f)
                .Filter(Kind::LowPass, 6000, 3000),
            Voice(Wave::Sine, 2637, 2637, 0.2f, 0.08f, 0.07f)};
}

// The processing building at work: a press coming down, then a hiss of steam.
Layers Process() {
    return {Voice(Wave::Noise, WHITE, WHITE, 0.14f, 0.5f).Filter(Kind::LowPass, 900, 200, 1.5f).Seed(43),
            Voice(Wave::Square, 110, 70, 0.12f, 0.3f).Filter(Kind::LowPass, 800, 300),
            Voice(Wave::Noise, WHITE, WHITE, 0.18f, 0.08f, 0.08f)
                .Env(0.05f, 0.2f, 0.3f, 0.1f)
                .Filter(Kind::HighPass, 3000, 5000)
                .Seed(47)};
}

// The bin taking a piece: a muffled whump.
Layers Dispose() {
    return {Voice(Wave::Noise, WHITE, WHITE, 0.2f, 0.5f).Filter(Kind::BandPass, 1300, 250, 1.2f).Seed(53),
            Voice(Wave::Sine, 210, 70, 0.18f, 0.45f)};
}

// A part of a shop level paid: a light chink.
Layers Pay() {
    return {Voice(Wave::Triangle, 1568, 1568, 0.08f, 0.35f),
            Voice(Wave::Sine, 2349, 2349, 0.06f, 0.12f, 0.02f),
            Voice(Wave::Noise, WHITE, WHITE, 0.015f, 0.15f).Filter(Kind::HighPass, 4000, 4000).Seed(59)};
}

// A rising arpeggio on `notes`, each step `step` seconds, the last note held under a chord.
Layers Fanfare(std::initializer_list<int> notes, std::initializer_list<int> chord, float step, float hold,
               float gain) {
    Layers layers;
    float at = 0;
    for (int n : notes) {
        layers.push_back(
            Voice(Wave::Triangle, Note(n), Note(n), 0.3f, gain, at).Env(0.004f, 0.2f, 0.3f, 0.08f));
        layers.push_back(Voice(Wave::Square, Note(n), Note(n), 0.12f, gain * 0.3f, at)
                             .Duty(0.25f)
                             .Filter(Kind::LowPass, 3000, 1500));
        at += step;
    }
    for (int n : chord)
        layers.push_back(Voice(Wave::Saw, Note(n), Note(n), hold, gain * 0.35f, at)
                             .Env(0.01f, 0.2f, 0.6f, hold * 0.5f)
                             .Filter(Kind::LowPass, 3000, 900));
    layers.push_back(
        Voice(Wave::Sine, Note(*chord.begin() + 24), Note(*chord.begin() + 24), hold, gain * 0.25f, at)
            .Env(0.01f, hold, 0.0f, 0.1f));
    return layers;
}

// The pad's countdown: a woodblock tick.
Layers Countdown() {
    return {Voice(Wave::Sine, 1050, 980, 0.06f, 0.6f),
            Voice(Wave::Noise, WHITE, WHITE, 0.02f, 0.3f).Filter(Kind::BandPass, 2500, 2500, 2).Seed(61)};
}

// A wave begins: a boom and three rising horn notes, each two detuned saws, the last held.
Layers WaveStart() {
    Layers layers{Voice(Wave::Sine, 75, 38, 0.6f, 0.8f).Env(0.002f, 0.5f, 0.0f, 0.1f),
                  Voice(Wave::Noise, WHITE, WHITE, 0.3f, 0.3f).Filter(Kind::LowPass, 500, 80).Seed(67)};
    const int line[] = {55, 60, 64};
    const float lengths[] = {0.18f, 0.18f, 0.6f};
    float at = 0.05f;
    for (int i = 0; i < 3; ++i) {
        for (float detune : {1.0f, 1.006f})
            layers.push_back(
                Voice(Wave::Saw, Note(line[i]) * detune, Note(line[i]) * detune, lengths[i], 0.25f, at)
                    .Env(0.02f, 0.1f, 0.8f, 0.08f)
                    .Filter(Kind::LowPass, 1200, 2200, 1.0f));
        at += 0.17f;
    }
    return layers;
}

// Music: a calm loop between waves (major sevenths, a soft pad, a slow pluck) and a tense one during a
// wave (minor, driving bass, kick, snare and hats). Both eight seconds, made at half rate.
Layers CalmMusic() {
    Layers layers;
    const std::array<std::array<int, 4>, 4> chords{
        {{48, 52, 55, 59}, {45, 48, 52, 55}, {41, 45, 48, 52}, {43, 47, 50, 52}}};
    const int arp[8] = {0, 1, 2, 3, 2, 1, 2, 3};
    for (size_t c = 0; c < chords.size(); ++c) {
        const float bar = 2.0f * static_cast<float>(c);
        layers.push_back(Voice(Wave::Sine, Note(chords[c][0] - 12), Note(chords[c][0] - 12), 2.0f, 0.3f, bar)
                             .Env(0.05f, 0.5f, 0.7f, 0.4f));
        for (int n : chords[c])
            layers.push_back(Voice(Wave::Triangle, Note(n + 12), Note(n + 12), 2.0f, 0.1f, bar)
                                 .Env(0.5f, 0.5f, 0.8f, 0.6f)
                                 .Filter(Kind::LowPass, 1800, 1800));
        for (int step = 0; step < 8; ++step) {
            const int n = chords[c][static_cast<size_t>(arp[step])] + 24;
            layers.push_back(
                Voice(Wave::Saw, Note(n), Note(n), 0.24f, 0.12f, bar + 0.25f * static_cast<float>(step))
                    .Env(0.003f, 0.2f, 0.0f, 0.03f)
                    .Filter(Kind::LowPass, 3200, 600, 1.5f));
        }
    }
    return layers;
}

Layers WaveMusic() {
    Layers layers;
    const int roots[4] = {45, 41, 43, 40}; // A F G E
    const std::array<std::array<int, 3>, 4> chords{{{57, 60, 64}, {57, 60, 65}, {55, 59, 62}, {56, 59, 64}}};
    constexpr float BEAT = 0.5f;
    for (int bar = 0; bar < 4; ++bar) {
        const float start = 2.0f * static_cast<float>(bar);
        for (int eighth = 0; eighth < 8; ++eighth) {
            const float at = start + BEAT * 0.5f * static_cast<float>(eighth);
            const int n = roots[bar] - 12 + (eighth == 7 ? 12 : 0);
            layers.push_back(Voice(Wave::Saw, Note(n), Note(n), 0.22f, 0.3f, at)
                                 .Env(0.003f, 0.15f, 0.3f, 0.03f)
                                 .Filter(Kind::LowPass, 900, 250, 2.0f));
            if (eighth % 2 == 1)
                layers.push_back(Voice(Wave::Noise, WHITE, WHITE, 0.04f, 0.12f, at)
                                     .Filter(Kind::HighPass, 7000, 7000)
                                     .Seed(static_cast<uint32_t>(71 + eighth)));
        }
        for (int beat = 0; beat < 4; ++beat) {
            const float at = start + BEAT * static_cast<float>(beat);
            layers.push_back(Voice(Wave::Sine, 120, 42, 0.22f, 0.7f, at).Env(0.001f, 0.18f, 0.0f, 0.03f));
            if (beat % 2 == 1) {
                layers.push_back(Voice(Wave::Noise, WHITE, WHITE, 0.16f, 0.3f, at)
                                     .Filter(Kind::BandPass, 1900, 1500, 0.9f)
                                     .Seed(static_cast<uint32_t>(83 + bar)));
                layers.push_back(Voice(Wave::Triangle, 210, 160, 0.08f, 0.25f, at));
            }
        }
        for (int n : chords[static_cast<size_t>(bar)])
            for (float offset : {0.0f, 0.75f, 1.5f})
                layers.push_back(Voice(Wave::Square, Note(n), Note(n), 0.18f, 0.06f, start + offset)
                                     .Duty(0.3f)
                                     .Env(0.005f, 0.12f, 0.2f, 0.04f)
                                     .Filter(Kind::LowPass, 2200, 800, 1.5f));
    }
    return layers;
}

struct SoundRecipe {
    const char* name;
    float volume; // its level in the mix
    int voices;
    float cooldown;
    Layers (*make)();
    bool music = false;
};

Layers Pistol() {
    return Shot(3000, 190, 0.25f, 3);
}
Layers Mac() {
    return Shot(3800, 260, 0.16f, 5);
}
Layers Scorpion() {
    return Shot(4600, 320, 0.12f, 7);
}
Layers LevelUp() {
    return Fanfare({72, 76, 79, 84}, {72, 76, 79}, 0.08f, 0.5f, 0.35f);
}
Layers Maxed() {
    return Fanfare({67, 72, 76, 79, 84}, {60, 64, 67, 72}, 0.09f, 0.9f, 0.35f);
}
Layers WaveClear() {
    return Fanfare({67, 71, 74, 79}, {55, 59, 62, 67}, 0.11f, 0.8f, 0.35f);
}

// The mix. Music sits under everything; a stream of shots is held to a few voices at a modest level so
// hits, deaths and the horn stay above it.
const SoundRecipe RECIPES[] = {
    {SoundNames::PRESS, 0.55f, 2, 0.03f, Press},
    {SoundNames::SHOT_PISTOL, 0.22f, 3, 0.04f, Pistol},
    {SoundNames::SHOT_MAC, 0.2f, 3, 0.04f, Mac},
    {SoundNames::SHOT_SCORPION, 0.18f, 3, 0.04f, Scorpion},
    {SoundNames::BULLET_HIT, 0.28f, 3, 0.05f, BulletHit},
    {SoundNames::ENEMY_DEATH, 0.4f, 3, 0.06f, EnemyDeath},
    {SoundNames::PLAYER_HURT, 0.55f, 1, 0.15f, PlayerHurt},
    {SoundNames::PLAYER_DEATH, 0.7f, 1, 0, PlayerDeath},
    {SoundNames::CHOP, 0.5f, 2, 0.05f, Chop},
    {SoundNames::TREE_FALL, 0.6f, 2, 0, TreeFall},
    {SoundNames::LAND_WOOD, 0.35f, 3, 0.04f, LandWood},
    {SoundNames::LAND_IRON, 0.3f, 3, 0.04f, LandIron},
    {SoundNames::COIN, 0.35f, 3, 0.05f, Coin},
    {SoundNames::PROCESS, 0.35f, 2, 0.05f, Process},
    {SoundNames::DISPOSE, 0.35f, 2, 0.05f, Dispose},
    {SoundNames::PAY, 0.4f, 2, 0.05f, Pay},
    {SoundNames::LEVEL_UP, 0.6f, 1, 0, LevelUp},
    {SoundNames::MAXED, 0.65f, 1, 0, Maxed},
    {SoundNames::COUNTDOWN, 0.5f, 1, 0.2f, Countdown},
    {SoundNames::WAVE_START, 0.7f, 1, 0, WaveStart},
    {SoundNames::WAVE_CLEAR, 0.6f, 1, 0, WaveClear},
    {SoundNames::MUSIC_CALM, 0.3f, 1, 0, CalmMusic, true},
    {SoundNames::MUSIC_WAVE, 0.3f, 1, 0, WaveMusic, true},
};

// Registering and loading both build their path here, which keeps them in step.
std::string PathOf(std::string_view name) {
    return std::string(SOUND_PATH) + std::string(name);
}

void PlayPress() {
    PlaySound(SoundNames::PRESS);
}

OrvoTemplate::SoundManager* Sounds() {
    return OrvoTemplate::SoundManager::instance.Get();
}

void CalmMusicOn() {
    OrvoTemplate::SoundManager* sounds = Sounds();
    if (!sounds) return;
    sounds->Stop(SoundNames::MUSIC_WAVE);
    if (!sounds->IsPlaying(SoundNames::MUSIC_CALM)) sounds->Play(SoundNames::MUSIC_CALM);
}

void WaveBegins() {
    OrvoTemplate::SoundManager* sounds = Sounds();
    if (!sounds) return;
    sounds->Play(SoundNames::WAVE_START);
    sounds->Stop(SoundNames::MUSIC_CALM);
    sounds->Play(SoundNames::MUSIC_WAVE);
}

void WaveEnds() {
    PlaySound(SoundNames::WAVE_CLEAR);
    CalmMusicOn();
}

void RunEnds(bool) {
    OrvoTemplate::SoundManager* sounds = Sounds();
    if (!sounds) return;
    sounds->Stop(SoundNames::MUSIC_WAVE);
    sounds->Stop(SoundNames::MUSIC_CALM);
}

} // namespace

void RegisterSounds() {
    for (const SoundRecipe& recipe : RECIPES)
        platform::Resources::Register(
            PathOf(recipe.name), Normalised(recipe.name, recipe.make(),
                                            recipe.music ? MUSIC_RATE : platform::AudioClip::SAMPLE_RATE));
}

void BuildSoundManager() {
    platform::SceneObject* object = platform::SceneObject::Create("SoundManager");
    // Scene builders run in a batch, so the list is filled before the manager's creation hook reads it.
    auto* sounds = object->AddComponent<OrvoTemplate::SoundManager>();
    if (!sounds) return;
    for (const SoundRecipe& recipe : RECIPES) {
        OrvoTemplate::Sound sound;
        sound.name = recipe.name;
        sound.clip = platform::Resources::Load<platform::AudioClip>(PathOf(recipe.name));
        sound.volume = recipe.volume;
        sound.voices = recipe.voices;
        sound.cooldown = recipe.cooldown;
        sound.loop = recipe.music;
        sounds->sounds.push_back(sound);
    }
}

void WireMusic(OrvoTemplate::LevelManager& level) {
    level.startEvent.Add(platform::Callback::Of<&CalmMusicOn>());
    level.waveStartEvent.Add(platform::Callback::Of<&WaveBegins>());
    level.waveEndEvent.Add(platform::Callback::Of<&WaveEnds>());
    level.endGameEvent.Add(platform::Delegate<bool>::Of<&RunEnds>());
}

void PlaySound(std::string_view name) {
    OrvoTemplate::SoundManager::PlayShared(name);
}

platform::Callback PressSound() {
    return platform::Callback::Of<&PlayPress>();
}

const char* ShotSound(std::string_view gun) {
    if (gun == "mac") return SoundNames::SHOT_MAC;
    if (gun == "scorpion") return SoundNames::SHOT_SCORPION;
    return SoundNames::SHOT_PISTOL;
}

} // namespace content
