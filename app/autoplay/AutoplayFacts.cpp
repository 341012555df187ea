/*
 * Turns the running scene into the plain values the machine player decides on. Read takes the
 * clock first, then the world through SceneReader, then the character, the shop and the screens;
 * the last of these measures the goal against the player position the world reading supplies, so
 * that order matters. The readers clear their flags before they can return early, so a missing
 * object reads as absent. Screen points are not cleared and mean something only while the flag
 * beside them is true.
 */
#include "app/autoplay/AutoplayFacts.h"

#include "game/flow/LevelManager.h"
#include "game/input/InputManager.h"
#include "game/player/PlayerController.h"
#include "game/shop/GunShopPanel.h"
#include "game/tutorial/TutorialObject.h"
#include "game/tutorial/TutorialPanel.h"
#include "game/ui/EndPanel.h"
#include "game/ui/GamePanel.h"
#include "game/ui/UIManager.h"
#include "game/ui/WarningPanel.h"
#include "game/waves/LevelContainer.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

#include <algorithm>
#include <cmath>

using OrvoTemplate::LevelManager;
using OrvoTemplate::UIManager;
using platform::SceneObject;
using platform::Transform;
using platform::Vector2;
using platform::Vector3;

namespace {

// Gives the first match in the weapon order, or -1 for a name that is not in it; the hand count
// relies on that -1.
int GunIndex(const PlayerController& pc, const std::string& name) {
    for (size_t i = 0; i < pc.weaponOrder.size(); ++i)
        if (name == pc.weaponOrder[i]) return static_cast<int>(i);
    return -1;
}

bool Live(const SceneObject& object) {
    return !object.IsTemplate() && object.ActiveInHierarchy();
}

// Where a finger lands to press the button, if one can: the button is shown, takes presses, and what
// a touch at its middle finds is the button itself (nothing covers it).
bool ButtonPoint(const platform::Button* button, Vector2& screen) {
    // A null button is accepted, so callers can pass the result of a lookup straight in.
    if (!button || !Live(button->GetSceneObject()) || !button->IsInteractable()) return false;
    const auto* rect = button->GetSceneObject().GetComponent<platform::RectTransform>();
    const platform::Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
    if (!canvas) return false;
    const platform::Rect area = rect->WorldRect();
    if (area.width <= 0 || area.height <= 0) return false;
    screen = canvas->CanvasToScreen(area.Center());
    // The hit may be a label or icon below the button, so ancestry is tested and not identity. The
    // point is already written by now, even when the answer turns out false.
    const platform::Graphic* top = platform::UISystem::Get().Raycast(screen);
    return top && top->GetTransform().IsChildOf(button->GetTransform());
}

// Prefers a button on the object itself over one further down; with neither, the null makes
// ButtonPoint answer false.
const platform::Button* ButtonOn(const platform::Ref<platform::RectTransform>& rect) {
    const platform::RectTransform* r = rect.Get();
    if (!r) return nullptr;
    if (const auto* button = r->GetSceneObject().GetComponent<platform::Button>()) return button;
    return r->GetSceneObject().GetComponentInChildren<platform::Button>();
}

// Goes depth first, each parent before its children, and leaves out the starting transform. The
// walk cannot be stopped, so a visitor that has its answer must ignore later calls.
template <class Visit> void VisitUnder(const Transform& transform, Visit& visit) {
    for (size_t i = 0; i < transform.ChildCount(); ++i) {
        const Transform& child = *transform.GetChild(i);
        visit(child.GetSceneObject());
        VisitUnder(child, visit);
    }
}

} // namespace

void AutoplayFacts::Read() {
    time = platform::Time::Now();
    frame = platform::Time::FrameCount();
    SceneReader::Read();
    ReadCharacter();
    ReadShop();
    ReadScreens();
}

void AutoplayFacts::ReadCharacter() {
    const LevelManager* level = LevelManager::instance.Get();
    const PlayerController* pc = level ? level->pc.Get() : nullptr;
    sceneReady = pc && level->level && UIManager::instance;
    guns = 0;
    leftGun = rightGun = -1;
    const OrvoTemplate::InputManager* input = OrvoTemplate::InputManager::instance.Get();
    // Read before the return below, so the finger's state is current even without a player.
    fingerHeard = input && input->eventData.has_value();
    // Health and canMove keep their last values here; sceneReady is already false and tells the
    // two cases apart.
    if (!pc) return;

    health = pc->health;
    canMove = pc->canMove;
    leftGun = GunIndex(*pc, pc->leftWeapon);
    rightGun = GunIndex(*pc, pc->rightWeapon);
    // Each comparison adds 0 or 1: indexes 2 and -1 give one gun.
    guns = (leftGun >= 0) + (rightGun >= 0);
}

void AutoplayFacts::ReadShop() {
    shopOpen = false;
    closeReady = false;
    cards.clear();
    const UIManager* ui = UIManager::instance.Get();
    const GamePanel* game = ui ? ui->gamePanel.Get() : nullptr;
    const GunShopPanel* shop = game ? game->gunShopPanel.Get() : nullptr;
    if (!shop) return;
    // Cards are filled before visibility is checked, so the amounts owed are known while the shop
    // is closed. Maxed items get a card too, which keeps card and item indexes equal.
    for (size_t i = 0; i < shop->items.size(); ++i) {
        const GunShopPanel::ItemInfo& info = shop->items[i];
        Card card;
        const ItemScriptable::ItemInfo* current = info.GetCurrentItem();
        card.maxed = !current;
        if (current) {
            const auto& costs = current->upgradeCompounds;
            // Remains that do not match the level's entries mean nothing of it is paid yet.
            const bool loaded = info.remainUpgrades.size() == costs.size();
            // Entries of one kind add up. Costs of 10 and 5 with remains of 4 and 0 owe 4 in all,
            // or 15 when the remains do not match. The floor at zero keeps a negative remain from
            // reducing another entry.
            for (size_t e = 0; e < costs.size(); ++e)
                card.owed[static_cast<size_t>(Slot(costs[e].compoundType))] +=
                    std::max(0, loaded ? info.remainUpgrades[e] : costs[e].amount);
        }
        card.buttonReady = ButtonPoint(shop->GetItemButton(static_cast<int>(i)), card.button);
        cards.push_back(card);
    }
    const SceneObject& panel = shop->GetSceneObject();
    shopOpen = Live(panel) && shop->IsVisible();
    if (!shopOpen) return;
    // Any other button on the panel closes it.
    const Transform* itemParent = shop->itemParent.Get();
    // Takes the first button outside the item list that can be pressed; a covered or disabled one
    // is passed over and the search goes on.
    auto visit = [&](const SceneObject& object) {
        if (closeReady) return;
        const auto* button = object.GetComponent<platform::Button>();
        if (!button || (itemParent && object.GetTransform().IsChildOf(*itemParent))) return;
        closeReady = ButtonPoint(button, closeButton);
    };
    VisitUnder(panel.GetTransform(), visit);
}

void AutoplayFacts::ReadScreens() {
    endShown = false;
    continueReady = false;
    goalSet = false;
    goalInReach = false;
    hintShown = false;
    hintOnButton = false;
    tutorialRunning = false;
    // The step under way is the last one along the chain that has started its actions; it runs until
    // they have all ended. Each step is visited once, should a chain be authored in a loop.
    const LevelManager* level = LevelManager::instance.Get();
    const TutorialObject* current = nullptr;
    const TutorialObject* step = level ? level->startTutorial.Get() : nullptr;
    // The count is what ends the walk when the links loop.
    for (int visited = 0; step && visited < MAX_TUTORIAL_STEPS; ++visited) {
        if (step->totalTutorial > 0) current = step;
        step = step->nextTutorial.Get();
    }
    // With totals 2, 3, 0 and completed 2, 1, the second step is current and 1 < 3 means running.
    // At 3 of 3 nothing runs until the next step has a total.
    tutorialRunning = current && current->completedTutorial < current->totalTutorial;

    const UIManager* ui = UIManager::instance.Get();
    if (!ui) return;

    if (const OrvoTemplate::EndPanel* end = ui->endPanel.Get(); end && Live(end->GetSceneObject())) {
        for (const OrvoTemplate::EndPanelContainer* variant : {&end->fail, &end->success}) {
            const platform::RectTransform* self = variant->self.Get();
            if (!self || !Live(self->GetSceneObject())) continue;
            endShown = true;
            // The end screen can be shown while its button cannot be pressed yet, hence two flags.
            continueReady = ButtonPoint(ButtonOn(variant->continueButton), continueButton);
            break;
        }
    }

    const GamePanel* game = ui->gamePanel.Get();
    if (const WarningPanel* warnings = game ? game->warningPanel.Get() : nullptr)
        if (const Transform* goal = warnings->goal.Get()) {
            goalSet = true;
            goalPosition = goal->Position();
            Vector3 d = goalPosition - player;
            // Height is dropped, so only ground distance counts: an offset of (0.3, 2, 0.4)
            // measures 0.5 and is within GOAL_NEAR.
            d.y = 0;
            goalInReach = InReach(goal->GetSceneObject()) || d.Magnitude() < GOAL_NEAR;
        }

    const TutorialPanel* tutorial = ui->tutorialPanel.Get();
    const platform::Image* hand = tutorial ? tutorial->hand.Get() : nullptr;
    // A hand under half opacity, as during a fade, is no hint.
    if (!hand || !Live(tutorial->GetSceneObject()) || !tutorial->IsVisible() ||
        !Live(hand->GetSceneObject()) || hand->EffectiveAlpha() < 0.5f)
        return;
    const auto* rect = hand->GetSceneObject().GetComponent<platform::RectTransform>();
    const platform::Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
    if (!canvas) return;
    hintShown = true;
    hintPoint = canvas->CanvasToScreen(rect->AnchoredPosition());
    const platform::Graphic* under = platform::UISystem::Get().Raycast(hintPoint);
    const platform::Button* button = under ? under->GetComponentInParent<platform::Button>() : nullptr;
    // The point stored is the button's middle, not the fingertip, and that middle must itself be
    // uncovered. Otherwise the hint still counts as shown, but not as resting on a button.
    hintOnButton = ButtonPoint(button, hintButton);
}
