/*
 * Holds the running money balance and level and writes each change through to DataManager's fields
 * and the saved keys. OnCreate copies the loaded values, so DataManager must have been created
 * before. Without a DataManager, changes still apply but stay in memory. Scene changes are passed
 * on to SceneManager.
 */
#include "game/flow/GameManager.h"

#include "game/flow/DataManager.h"
#include "platform/core/Instance.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/device/Device.h"
#include "platform/prefs/Prefs.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace OrvoTemplate {

using platform::Prefs;

void GameManager::OnCreate() {
    // A second copy stops here, so it does not load values of its own.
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

// Adding in 64 bits cannot overflow for two ints, so the true sum is known before clamping:
// 2147483600 + 100 gives 2147483647 and sets the flag.
int GameManager::SaturatedSum(int balance, int amount, bool* saturated) {
    const int64_t sum = static_cast<int64_t>(balance) + amount;
    const int64_t clamped =
        std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (saturated) *saturated = clamped != sum;
    return static_cast<int>(clamped);
}

void GameManager::AddMoney(int amount) {
    bool saturated = false;
    money = SaturatedSum(money, amount, &saturated);
    if (saturated && !limitReported)
        platform::Log::Warning("Money reached the limit of the balance (" + std::to_string(money) +
                                   "); the rest is dropped",
                               this);
    // Any later sum that fits clears this, so reaching the limit again warns again.
    limitReported = saturated;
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
