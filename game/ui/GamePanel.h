#pragma once
// GamePanel: the in-game panel. Shows the money balance in the coin panel, is the way every money change
// of the game goes (the label counts to the new balance while the coin panel punches), offers a restart
// button, and hands the other HUD panels to the game as UIManager::instance->gamePanel.
#include "game/ui/Panel.h"
#include "platform/core/Ref.h"
#include "platform/tween/TweenHandle.h"

class GunShopPanel;
class StackerPanel;
class WarningPanel;
class EnemyCountPanel;
class WaveNumberPanel;

namespace platform {
class Button;
class RectTransform;
class Text;
} // namespace platform

class GamePanel : public OrvoTemplate::Panel {
public:
    static constexpr float COUNT_TIME = 0.3f;

    // The coin panel: its second child's first child carries the money label, which holds just the number.
    platform::Ref<platform::RectTransform> coinPanelRect;
    platform::Ref<platform::RectTransform> restartButtonRect;
    platform::Ref<GunShopPanel> gunShopPanel;
    platform::Ref<StackerPanel> stackerPanel;
    platform::Ref<WarningPanel> warningPanel;
    platform::Ref<EnemyCountPanel> enemyCountPanel;
    platform::Ref<WaveNumberPanel> waveNumberPanel;

    int inGameCurrency() const; // the balance
    platform::Text* moneyText() const;
    platform::Button* restartButton() const;

    void AddMoney(int amount);               // negative for payments; saved at once, shown over 0.3 s
    void SetMoney(float to, float duration); // counts the label from what it shows to `to`
    void OnClickRestartButton();

protected:
    void OnStart() override;

private:
    void ShowCount(float value);
    void CountEnded();

    platform::TweenHandle tween;
    int countTarget = 0; // exact, where a float would round large balances
};
