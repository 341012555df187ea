/*
 * Plays clips in a fixed table of slots, with the main thread and the mixing side exchanging play
 * ids. Start and Stop write an id to the slot's request; Mix picks it up at the start of a block,
 * adds the voice to the output and reports the id in ended when it is done. The slot and its clip
 * stay taken until Reclaim sees that report, so Reclaim has to be called regularly or Start runs
 * out of slots.
 */
#include "platform/audio/AudioMixer.h"

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/math/Mathf.h"

#include <cmath>
#include <cstring>
#include <string>

namespace platform {
namespace {
constexpr auto ACQUIRE = std::memory_order_acquire;
constexpr auto RELEASE = std::memory_order_release;
constexpr auto RELAXED = std::memory_order_relaxed;

// An atomic that is not lock-free may use a hidden lock, which could make the audio thread wait.
static_assert(std::atomic<float>::is_always_lock_free && std::atomic<uint32_t>::is_always_lock_free &&
                  std::atomic<const float*>::is_always_lock_free,
              "the mixer needs lock-free atomics");

float SafeGain(float gain) {
    return std::isnan(gain) ? 0 : Mathf::Clamp01(gain);
}
float SafePitch(float pitch) {
    return std::isnan(pitch) ? 1 : Mathf::Clamp(pitch, 0.0f, 3.0f);
}
} // namespace

// Main thread.

AudioMixer::Voice AudioMixer::Start(std::shared_ptr<const AudioClip> clip, Settings settings,
                                    float startSeconds) {
    if (!clip || clip->SampleCount() == 0) return {};
    for (int slot = 0; slot < MAX_VOICES; ++slot) {
        Owned& own = owned[slot];
        if (own.state != Owned::State::Free) continue;
        uint32_t play = nextPlay;
        // Ids leave STOP_BIT clear and skip 0, which means no play: after 0x7FFFFFFF the masked
        // sum is 0 and becomes 1.
        nextPlay = (nextPlay + 1) & ~STOP_BIT;
        if (nextPlay == 0) nextPlay = 1;
        own.state = Owned::State::Playing;
        own.play = play;
        own.clip = clip;
        Shared& s = shared[slot];
        s.samples.store(clip->Samples().data(), RELAXED);
        s.count.store(static_cast<uint32_t>(clip->SampleCount()), RELAXED);
        s.rate.store(clip->Frequency(), RELAXED);
        s.start.store(std::isfinite(startSeconds) ? Mathf::Max(0.0f, startSeconds) : 0.0f, RELAXED);
        s.gain.store(SafeGain(settings.gain), RELAXED);
        s.pitch.store(SafePitch(settings.pitch), RELAXED);
        s.loop.store(settings.loop, RELAXED);
        // Publishes everything above to the mixing side.
        s.request.store(play, RELEASE);
        return {slot, play};
    }
    return {};
}

// The id rejects old handles once a slot is reused. A stopped voice no longer matches either, so a
// second Stop or a late Change does nothing.
bool AudioMixer::Matches(Voice voice) const {
    return voice.slot >= 0 && voice.slot < MAX_VOICES && owned[voice.slot].state == Owned::State::Playing &&
           owned[voice.slot].play == voice.play;
}

void AudioMixer::Stop(Voice voice) {
    if (!Matches(voice)) return;
    owned[voice.slot].state = Owned::State::Releasing;
    // The clip is kept for now, as the mixing side may be reading its samples until it reports the
    // end.
    shared[voice.slot].request.store(voice.play | STOP_BIT, RELEASE);
}

void AudioMixer::Change(Voice voice, Settings settings) {
    if (!Matches(voice)) return;
    Shared& s = shared[voice.slot];
    s.gain.store(SafeGain(settings.gain), RELAXED);
    s.pitch.store(SafePitch(settings.pitch), RELAXED);
    s.loop.store(settings.loop, RELAXED);
}

void AudioMixer::Seek(Voice voice, float seconds) {
    if (!Matches(voice) || !std::isfinite(seconds)) return;
    Shared& s = shared[voice.slot];
    s.seekTo.store(Mathf::Max(0.0f, seconds), RELAXED);
    // Only the main thread writes the serial, so a plain load and store are enough. It goes last,
    // so a mixer that sees the new serial also sees the target.
    s.seekSerial.store(s.seekSerial.load(RELAXED) + 1, RELEASE);
}

bool AudioMixer::IsPlaying(Voice voice) const {
    return Matches(voice) && shared[voice.slot].ended.load(ACQUIRE) != voice.play;
}

float AudioMixer::Position(Voice voice) const {
    if (!IsPlaying(voice)) return 0;
    const Shared& s = shared[voice.slot];
    uint32_t serial = s.seekSerial.load(RELAXED);
    // Until the mixing side has taken up a seek or a start, the reported position is out of date,
    // so the requested one is returned.
    if (serial != s.seekSeen.load(ACQUIRE)) return s.seekTo.load(RELAXED);
    if (s.started.load(ACQUIRE) != voice.play) return s.start.load(RELAXED);
    return s.position.load(RELAXED);
}

void AudioMixer::Reclaim() {
    for (int slot = 0; slot < MAX_VOICES; ++slot) {
        Owned& own = owned[slot];
        if (own.state == Owned::State::Free) continue;
        // The acquire pairs with the release store of ended, so the mixer's last read of the
        // samples comes before the clip is let go.
        if (shared[slot].ended.load(ACQUIRE) != own.play) continue;
        own.state = Owned::State::Free;
        own.clip.reset();
    }
}

int AudioMixer::BusyVoices() const {
    int busy = 0;
    for (const Owned& own : owned)
        busy += own.state != Owned::State::Free;
    return busy;
}

void AudioMixer::SetMasterGain(float gain) {
    masterGain.store(SafeGain(gain), RELAXED);
}

void AudioMixer::SetOutputFormat(int rate, int channels) {
    if (rate <= 0 || channels <= 0) {
        Log::Error("Audio output format " + std::to_string(rate) + " Hz, " + std::to_string(channels) +
                   " channels is not usable; keeping the current one");
        return;
    }
    outputRate = rate;
    outputChannels = channels;
}

// Mixing side: no allocation, no locks, no logging.

void AudioMixer::TakeRequests(int slot) {
    Shared& s = shared[slot];
    Mixing& m = mixing[slot];
    uint32_t request = s.request.load(ACQUIRE);
    uint32_t play = request & ~STOP_BIT;
    if (request & STOP_BIT) {
        // A stop can arrive before its start was ever picked up. The id still has to be reported,
        // or Reclaim would never free the slot. A voice that already ended has reported it.
        if (m.play != play || m.active) {
            m.active = false;
            m.play = play;
            s.ended.store(play, RELEASE);
        }
    } else if (play != 0 && play != m.play) {
        m.play = play;
        m.samples = s.samples.load(RELAXED);
        m.count = s.count.load(RELAXED);
        m.rate = s.rate.load(RELAXED);
        m.position = static_cast<double>(s.start.load(RELAXED)) * m.rate;
        m.active = m.samples && m.count > 0;
        // A start past the end wraps or ends at once. Starting 2.5 seconds into a looping clip of
        // 44100 samples at 44100 Hz gives 110250, which wraps to 22050.
        if (m.active && m.position >= m.count) {
            if (s.loop.load(RELAXED))
                m.position = std::fmod(m.position, static_cast<double>(m.count));
            else
                m.active = false;
        }
        s.position.store(static_cast<float>(m.position / m.rate), RELAXED);
        // Stored after the position, so that Position reads this play's value once it sees the id.
        s.started.store(play, RELEASE);
        if (!m.active) s.ended.store(play, RELEASE);
    }
    uint32_t serial = s.seekSerial.load(ACQUIRE);
    if (serial != s.seekSeen.load(RELAXED)) {
        if (m.active) {
            m.position = static_cast<double>(s.seekTo.load(RELAXED)) * m.rate;
            if (m.position >= m.count) {
                if (s.loop.load(RELAXED)) {
                    m.position = std::fmod(m.position, static_cast<double>(m.count));
                } else {
                    m.active = false;
                    s.ended.store(m.play, RELEASE);
                }
            }
            s.position.store(static_cast<float>(m.position / m.rate), RELAXED);
        }
        // Also stored after the position, so a reader that sees the serial does not get the place
        // from before the seek.
        s.seekSeen.store(serial, RELEASE);
    }
}

void AudioMixer::MixVoice(int slot, float* out, int frames, float master) {
    Shared& s = shared[slot];
    Mixing& m = mixing[slot];
    // Source samples per output frame: a 22050 Hz clip at pitch 1 into a 44100 Hz output moves by
    // 0.5.
    const double step = s.pitch.load(RELAXED) * m.rate / outputRate;
    const bool loop = s.loop.load(RELAXED);
    const double count = m.count;
    if (!out) {
        // Without a buffer the whole block is one jump; the check after the loop handles passing
        // the end.
        m.position += step * frames;
    } else {
        const float gain = s.gain.load(RELAXED) * master;
        const int channels = outputChannels;
        for (int f = 0; f < frames; ++f) {
            if (m.position >= count) {
                if (!loop) break;
                // A remainder, not one subtraction, because a step can be longer than a very short
                // clip.
                m.position = std::fmod(m.position, count);
            }
            auto index = static_cast<uint32_t>(m.position);
            float frac = static_cast<float>(m.position - index);
            float a = m.samples[index];
            // The last sample blends towards the first when looping, which joins the ends, and
            // towards silence otherwise.
            float b = index + 1 < m.count ? m.samples[index + 1] : (loop ? m.samples[0] : 0.0f);
            float value = (a + (b - a) * frac) * gain;
            float* frame = out + static_cast<ptrdiff_t>(f) * channels;
            for (int c = 0; c < channels; ++c)
                frame[c] += value;
            m.position += step;
        }
    }
    if (m.position >= count) {
        if (loop) {
            m.position = std::fmod(m.position, count);
        } else {
            m.active = false;
            s.position.store(static_cast<float>(count / m.rate), RELAXED);
            s.ended.store(m.play, RELEASE);
            return;
        }
    }
    s.position.store(static_cast<float>(m.position / m.rate), RELAXED);
}

void AudioMixer::Mix(float* out, int frames) {
    // A negative count would turn into a huge size in the memset.
    if (frames < 0) frames = 0;
    if (out)
        std::memset(out, 0,
                    sizeof(float) * static_cast<size_t>(frames) * static_cast<size_t>(outputChannels));
    const float master = masterGain.load(RELAXED);
    for (int slot = 0; slot < MAX_VOICES; ++slot) {
        // Requests are taken even when frames is 0, so stops are still acknowledged.
        TakeRequests(slot);
        if (mixing[slot].active && frames > 0) MixVoice(slot, out, frames, master);
    }
    if (out) {
        size_t samples = static_cast<size_t>(frames) * static_cast<size_t>(outputChannels);
        // Clamping waits until all voices are added: 0.8, 0.6 and -0.5 give 0.9, where clamping
        // after the second would give 0.5.
        for (size_t i = 0; i < samples; ++i)
            out[i] = Mathf::Clamp(out[i], -1.0f, 1.0f);
    }
    framesMixed.fetch_add(static_cast<uint64_t>(frames), RELAXED);
}

} // namespace platform
