#pragma once
// SoundManager: the game's named sounds, each with its own audio source on the manager's object. The
// first manager survives scene loads; later copies remove themselves, so sources are never doubled.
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
    platform::Ref<platform::AudioSource> source; // made by Construct
};

class SoundManager : public platform::Behaviour {
public:
    static inline platform::Ref<SoundManager> instance;

    std::vector<Sound> sounds;

    void Construct();
    void Play(std::string_view name); // the first sound of that name; an unknown name is logged
    void AllSound(bool mute);         // 0 for every source, or each sound's own volume

protected:
    void OnCreate() override;
};

} // namespace OrvoTemplate
