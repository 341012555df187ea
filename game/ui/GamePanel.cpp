/*
 * Keeps the money label in step with the balance held by GameManager. AddMoney works out the new
 * balance, starts the count through SetMoney and then passes the change to the manager. The count
 * runs as a float tween that writes the label through ShowCount, and CountEnded finishes it with
 * the exact integer from countTarget.
 */
#include "game/ui/GamePanel.h"

#include "game/flow/GameManager.h"
#include "game/ui/FeedbackPanel.h"
#include "platform/core/SceneObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <charconv>
#include <limits>
#include <string>

using OrvoTemplate::GameManager;
namespace Tween = platform::Tween;

int GamePanel::inGameCurrency() const {
    const GameManager* game = GameManager::instance.Get();
    return game ? game->money : 0;
}

// Walks the coin panel's children by index, so reordering them in the scene breaks the lookup;
// each level's child count is checked before it is used.
platform::Text* GamePanel::moneyText() const {
    const platform::RectTransform* coin = coinPanelRect.Get();
    if (!coin) return nullptr;
    const platform::Transform& panel = coin->GetTransform();
    if (panel.ChildCount() < 2) return nullptr;
    const platform::Transform* holder = panel.GetChild(1);
    if (holder->ChildCount() < 1) return nullptr;
    return holder->GetChild(0)->GetSceneObject().GetComponent<platform::Text>();
}

platform::Button* GamePanel::restartButton() const {
    const platform::RectTransform* rect = restartButtonRect.Get();
    return rect ? rect->GetComponent<platform::Button>() : nullptr;
}

void GamePanel::OnStart() {
    if (platform::Button* button = restartButton())
        button->onClick.Add(platform::Callback::Of<&GamePanel::OnClickRestartButton>(this));
    if (platform::Text* label = moneyText()) label->text = std::to_string(inGameCurrency());
}

namespace {

// The count runs on floats; those beyond the int range must not be truncated into one.
int ToLabel(float value) {
    // Written as a negated comparison so that NaN, which fails every comparison, also ends here
    // instead of reaching the cast.
    if (!(value > static_cast<float>(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    // The largest int rounds up to 2147483648 as a float, which no longer fits an int, so equality
    // has to be caught too.
    if (value >= static_cast<float>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

} // namespace

void GamePanel::AddMoney(int amount) {
    // Read before the manager gets the amount; afterwards the balance would already include it and
    // the amount would count twice.
    const int target = GameManager::SaturatedSum(inGameCurrency(), amount);
    SetMoney(static_cast<float>(target), COUNT_TIME);
    // Must follow SetMoney, which sets countTarget from the float: a balance of 16777217 would
    // come back from it as 16777216.
    countTarget = target;
    if (GameManager* game = GameManager::instance.Get()) game->AddMoney(amount);
    if (amount > 0)
        if (FeedbackPanel* feedback = FeedbackPanel::instance.Get())
            if (const platform::RectTransform* coin = coinPanelRect.Get()) feedback->Pop(*coin, amount);
}

void GamePanel::SetMoney(float to, float duration) {
    // The previous count lands on its own target first, so the label never skips one.
    if (tween.IsActive()) tween.Complete();

    if (platform::RectTransform* coin = coinPanelRect.Get()) {
        platform::Transform& coinTransform = coin->GetTransform();
        // Whatever moves the coin panel (its rect or its transform) snaps to its end, callbacks unrun.
        Tween::Complete(*coin, false);
        Tween::Complete(coinTransform, false);
        // Two loops of half the duration fill it exactly: at 0.3 s the panel grows for 0.15 s and
        // shrinks back for 0.15 s. The snap above makes it return to its resting scale, not to one
        // caught in the middle of a punch.
        Tween::Scale(coinTransform, 1.2f, duration * 0.5f)
            .SetEase(platform::Ease::Linear)
            .SetLoops(2, platform::LoopType::Yoyo);
    }

    // Stays 0 when the label is missing or its text does not start with a number, so the count
    // then runs up from 0.
    int from = 0;
    if (const platform::Text* label = moneyText()) {
        const std::string& shown = label->text;
        std::from_chars(shown.data(), shown.data() + shown.size(), from);
    }
    countTarget = ToLabel(to);
    tween = Tween::Virtual(static_cast<float>(from), to, duration,
                           platform::Delegate<float>::Of<&GamePanel::ShowCount>(this))
                .OnComplete(platform::Callback::Of<&GamePanel::CountEnded>(this));
}

void GamePanel::ShowCount(float value) {
    if (platform::Text* label = moneyText()) label->text = std::to_string(ToLabel(value));
}

void GamePanel::CountEnded() {
    if (platform::Text* label = moneyText()) label->text = std::to_string(countTarget);
}

void GamePanel::OnClickRestartButton() {
    if (GameManager* game = GameManager::instance.Get()) game->RestartScene();
}
