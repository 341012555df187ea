#include "game/flow/DataManager.h"

#include "platform/core/Instance.h"
#include "platform/device/Device.h"
#include "platform/prefs/Prefs.h"

namespace OrvoTemplate {

using platform::Prefs;

void DataManager::OnCreate() {
    // The copy a reloaded scene brings along steps aside; the first one keeps what it read.
    if (!platform::ClaimPersistentInstance(instance, *this)) return;

    level = Prefs::GetInt(LEVEL_DATA, 1);
    money = Prefs::GetInt(MONEY_DATA, 0);
    sound = Prefs::GetInt(SOUND_DATA, 1) == 1;
    vibration = Prefs::GetInt(VIBRATION_DATA, 1) == 1;

    // An unfinished tutorial means the first run starts over; this run keeps the values read above.
    if (Prefs::GetInt(TUTORIAL_DATA, 0) != 1) Prefs::DeleteAll();
}

void DataManager::SetLevel(int _level) {
    level = _level;
    Prefs::SetInt(LEVEL_DATA, level);
    Prefs::Flush();
}

void DataManager::SetMoney(int _money) {
    money = _money;
    Prefs::SetInt(MONEY_DATA, money);
    Prefs::Flush();
}

void DataManager::SetSound(bool isOn) {
    Prefs::SetInt(SOUND_DATA, isOn ? 1 : 0);
    Prefs::Flush();
    sound = isOn;
}

void DataManager::SetVibration(bool isOn) {
    Prefs::SetInt(VIBRATION_DATA, isOn ? 1 : 0);
    Prefs::Flush();
    vibration = isOn;
}

void DataManager::Vibrate(platform::HapticTypes type) {
    const DataManager* data = instance.Get();
    if (data && data->vibration) platform::Device::Vibrate(type);
}

bool DataManager::IsTutorialCompleted() const {
    return Prefs::GetInt(TUTORIAL_DATA, 0) == 1;
}

void DataManager::TutorialCompleted() {
    Prefs::SetInt(TUTORIAL_DATA, 1);
}

} // namespace OrvoTemplate
