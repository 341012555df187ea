#pragma once
// SoundManager: the game's named sounds, each with its own audio source on the manager's object. The
// first manager survives scene loads; later copies remove themselves, so sources are never doubled.
// A sound plays at most `voices` times at once (one voice restarts it; more stack until the limit, then
// new plays are dropped) and not again within `cooldown` seconds, so thirty shots a second stay a few.
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class AudioClip;
class AudioSource;
} // namespace platform

namespace OrvoTemplate {

struct Sound {
    std::string name; // what Play looks for, case-sensitive
    std::shared_ptr<platform::AudioClip> clip;
    float volume = 1; // its own volume, given back whenever sound is on
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = false;
    int voices = 1;                              // at most this many playing at once
    float cooldown = 0;                          // real seconds before it may start again
    platform::Ref<platform::AudioSource> source; // made by Construct
    double lastStart = -1e9;                     // real time of its last start
    int starts = 0;                              // how often it started, for tests and reports
};

class SoundManager : public platform::Behaviour {
public:
    static inline platform::Ref<SoundManager> instance;

    std::vector<Sound> sounds;

    void Construct();
    void Play(std::string_view name); // the first sound of that name; an unknown name is logged
    void Stop(std::string_view name); // every voice of the first sound of that name
    bool IsPlaying(std::string_view name) const;
    void AllSound(bool mute); // 0 for every source, or each sound's own volume

    // Play on the running manager; nothing when there is none (tests of a bare scene, a tool).
    static void PlayShared(std::string_view name);

protected:
    void OnCreate() override;

private:
    Sound* Find(std::string_view name);
};

} // namespace OrvoTemplate
