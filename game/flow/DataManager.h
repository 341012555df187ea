#pragma once
// DataManager: the persistent owner of the template's saved keys (level, money, sound, vibration,
// tutorial). Loads them once per application run and, while the tutorial is unfinished, wipes the store
// so an interrupted first run starts over.
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <string>

namespace platform {
enum class HapticTypes;
}

namespace OrvoTemplate {

class DataManager : public platform::Behaviour {
public:
    static inline platform::Ref<DataManager> instance;

    // Key names; other classes read them to address the same keys.
    std::string LEVEL_DATA = "level";
    std::string MONEY_DATA = "money";
    std::string SOUND_DATA = "sound";
    std::string VIBRATION_DATA = "vibration";
    std::string TUTORIAL_DATA = "tutorial";

    int level = 1;
    int money = 0;
    bool sound = true;
    bool vibration = true;

    void SetLevel(int _level);
    void SetMoney(int _money);
    void SetSound(bool isOn);
    void SetVibration(bool isOn);
    static void Vibrate(platform::HapticTypes type); // only while the setting is on; none without data
    bool IsTutorialCompleted() const;
    void TutorialCompleted(); // not flushed: the last tutorial step may still be lost on a crash

protected:
    void OnCreate() override;
};

} // namespace OrvoTemplate
