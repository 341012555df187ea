#pragma once
// AudioMixer: a fixed set of voices mixed into interleaved float frames. The main thread starts, changes
// and stops voices; the mixing side (the audio device's thread, or the silent backend on the main
// thread) reads them. The two meet only through atomics, one set per voice, so neither ever waits for
// the other and mixing allocates nothing. A clip stays owned by the main thread until the mixing side
// reports that its voice has let go of it.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace platform {

class AudioClip;

class AudioMixer {
public:
    static constexpr int MAX_VOICES = 64;

    struct Voice {
        int slot = -1;
        uint32_t play = 0;
        explicit operator bool() const { return slot >= 0; }
        bool operator==(const Voice&) const = default;
    };
    struct Settings {
        float gain = 1;  // 0..1 (mute is 0)
        float pitch = 1; // playback speed, 0..3
        bool loop = false;
    };

    AudioMixer() = default;
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Main thread.
    Voice Start(std::shared_ptr<const AudioClip> clip, Settings settings,
                float startSeconds = 0); // none if all busy
    void Stop(Voice voice);
    void Change(Voice voice, Settings settings);
    void Seek(Voice voice, float seconds);
    bool IsPlaying(Voice voice) const; // false from Stop, or once the mixing side played it to the end
    float Position(Voice voice) const; // seconds into its clip; 0 when not playing
    void Reclaim();                    // frees voices the mixing side has let go of
    int BusyVoices() const;            // playing, or stopped and not yet reclaimed
    void SetMasterGain(float gain);
    float MasterGain() const { return masterGain.load(std::memory_order_relaxed); }
    // The output format; change it only while nothing is mixing on another thread.
    void SetOutputFormat(int rate, int channels);
    int OutputRate() const { return outputRate; }
    int OutputChannels() const { return outputChannels; }

    // Mixing side. Fills `frames` interleaved frames; with no buffer, only advances the voices.
    void Mix(float* out, int frames);
    uint64_t FramesMixed() const { return framesMixed.load(std::memory_order_relaxed); }

private:
    static constexpr uint32_t STOP_BIT = 0x80000000u;

    // Written by the main thread, read by the mixing side (and the reverse for the reports).
    struct Shared {
        std::atomic<uint32_t> request{0}; // play id, with STOP_BIT to stop it
        std::atomic<const float*> samples{nullptr};
        std::atomic<uint32_t> count{0};
        std::atomic<int> rate{44100};
        std::atomic<float> start{0};
        std::atomic<float> gain{1};
        std::atomic<float> pitch{1};
        std::atomic<bool> loop{false};
        std::atomic<float> seekTo{0};
        std::atomic<uint32_t> seekSerial{0};
        // Reports from the mixing side.
        std::atomic<uint32_t> seekSeen{0};
        std::atomic<uint32_t> started{0};
        std::atomic<uint32_t> ended{0};
        std::atomic<float> position{0}; // seconds
    };
    // Only the mixing side touches these.
    struct Mixing {
        bool active = false;
        uint32_t play = 0;
        const float* samples = nullptr;
        uint32_t count = 0;
        double rate = 44100;
        double position = 0; // in samples
    };
    // Only the main thread touches these.
    struct Owned {
        enum class State { Free, Playing, Releasing } state = State::Free;
        uint32_t play = 0;
        std::shared_ptr<const AudioClip> clip;
    };

    void TakeRequests(int slot);
    void MixVoice(int slot, float* out, int frames, float master);
    bool Matches(Voice voice) const;

    std::array<Shared, MAX_VOICES> shared;
    std::array<Mixing, MAX_VOICES> mixing;
    std::array<Owned, MAX_VOICES> owned;
    std::atomic<float> masterGain{1};
    std::atomic<uint64_t> framesMixed{0};
    int outputRate = 44100;
    int outputChannels = 2;
    uint32_t nextPlay = 1;
};

} // namespace platform
