#include "game/flow/GameManager.h"

#include "game/flow/DataManager.h"
#include "platform/core/Instance.h"
#include "platform/core/SceneLoader.h"
#include "platform/device/Device.h"
#include "platform/prefs/Prefs.h"

namespace OrvoTemplate {

using platform::Prefs;

void GameManager::OnCreate() {
    if (!platform::ClaimPersistentInstance(instance, *this)) return;

    if (!DataManager::instance) return;
    const platform::RuntimePlatform running = platform::Device::Platform();
    if (running == platform::RuntimePlatform::Android || running == platform::RuntimePlatform::IPhonePlayer)
        level = DataManager::instance->level;
    money = DataManager::instance->money;
}

void GameManager::OnStart() {
    platform::Device::InitializeAnalytics();
}

void GameManager::AddMoney(int amount) {
    money += amount;
    DataManager* data = DataManager::instance.Get();
    if (!data) return;
    data->money = money;
    Prefs::SetInt(data->MONEY_DATA, money);
    Prefs::Flush();
}

void GameManager::LevelUp() {
    ++level;
    DataManager* data = DataManager::instance.Get();
    if (!data) return;
    data->level = level;
    Prefs::SetInt(data->LEVEL_DATA, level);
    Prefs::Flush();
}

void GameManager::RestartScene() {
    platform::SceneManager::LoadScene(platform::SceneManager::ActiveSceneIndex());
}

void GameManager::OpenScene(int sceneIndex) {
    platform::SceneManager::LoadScene(sceneIndex);
}

void GameManager::OpenScene(std::string_view sceneName) {
    platform::SceneManager::LoadScene(sceneName);
}

} // namespace OrvoTemplate
