#pragma once
// GameManager: the one persistent game state (money balance, template level, two authored switches).
// Created with the first scene after DataManager, from which it copies its values once.
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <string_view>

namespace OrvoTemplate {

class GameManager : public platform::Behaviour {
public:
    static inline platform::Ref<GameManager> instance;

    int level = -1; // replaced by the saved level on phones only
    int money = 0;
    bool whiteFloor = false;
    bool magnetMoney = false;

    // Saved and flushed at once. Goes below zero, but stops at the int limits (reported once) rather
    // than wrapping round.
    void AddMoney(int amount);
    static int SaturatedSum(int balance, int amount, bool* saturated = nullptr);
    void LevelUp();
    void RestartScene(); // takes effect at the start of the next frame
    void OpenScene(int sceneIndex);
    void OpenScene(std::string_view sceneName);

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    bool limitReported = false; // the balance sits at a limit and the warning was given
};

} // namespace OrvoTemplate
