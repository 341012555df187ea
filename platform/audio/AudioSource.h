#pragma once
// AudioSource: plays a clip on its object. Changes to volume, pitch, loop and mute reach a playing sound
// at the end of the frame. Disabling or destroying the source stops its sounds; enabling it plays the
// clip when playOnAwake is set.
#include "platform/audio/AudioMixer.h"
#include "platform/core/Behaviour.h"

#include <memory>

namespace platform {

class AudioClip;

class AudioSource : public Behaviour {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1; // 0..1
    float pitch = 1;  // playback speed, 0..3
    bool loop = false;
    bool playOnAwake = true; // play when enabled
    bool mute = false;

    void Play(); // the clip from Time(), restarting it
    void Stop(); // every sound of this source
    void PlayOneShot(std::shared_ptr<AudioClip> sound, float volumeScale = 1); // on top, never loops
    bool IsPlaying() const;                                                    // the clip or a one-shot
    int PlayingVoices() const;   // the clip and one-shots playing now
    float Time() const;          // seconds into the clip: where it plays, or where Play() will start
    void SetTime(float seconds); // 0..the clip's length

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // A copy of a source starts out silent.
    struct OwnVoice {
        AudioMixer::Voice voice;
        OwnVoice() = default;
        OwnVoice(const OwnVoice&) {}
        OwnVoice& operator=(const OwnVoice&) = delete;
    };
    bool CanPlay(const AudioClip* sound, const char* what) const;

    OwnVoice main;
    float startTime = 0;
};

} // namespace platform
