/*
 * Points the tap hint at a gun shop card's button and lets that button's click end the step.
 * StartInnerTutorial adds EndTutorial as a click listener and EndTutorial removes it; both look
 * the button up through CardButton, so no pointer is kept between them.
 */
#include "game/tutorial/TutorialUpgradePresser.h"

#include "game/shop/GunShopPanel.h"
#include "game/tutorial/TutorialPanel.h"
#include "game/ui/GamePanel.h"
#include "game/ui/UIManager.h"
#include "platform/ui/Button.h"

#include <string>

platform::Button* TutorialUpgradePresser::CardButton() const {
    const OrvoTemplate::UIManager* ui = OrvoTemplate::UIManager::instance.Get();
    const GamePanel* game = ui ? ui->gamePanel.Get() : nullptr;
    const GunShopPanel* shop = game ? game->gunShopPanel.Get() : nullptr;
    return shop ? shop->GetItemButton(upgradeIdx) : nullptr;
}

void TutorialUpgradePresser::StartInnerTutorial() {
    platform::Button* target = CardButton();
    if (!target) {
        Report("TutorialUpgradePresser finds no button of gun shop card " + std::to_string(upgradeIdx) +
               "; this action cannot end");
        return;
    }
    ShowTap(*target, tutorialText);
    target->onClick.Add(platform::Callback::Of<&TutorialUpgradePresser::EndTutorial>(this));
}

void TutorialUpgradePresser::EndTutorial() {
    // A listener left on the button would run this again at the next click. Without a button the
    // rest still runs.
    if (platform::Button* target = CardButton())
        target->onClick.Remove(platform::Callback::Of<&TutorialUpgradePresser::EndTutorial>(this));
    if (TutorialPanel* overlay = Overlay(*this)) overlay->EndTutorial(true);
    TutorialComponent::EndTutorial();
}
