/*
 * Prepares the scene once at start and turns the outcome of a run into events. OnStart runs
 * ConstructLevel, which restores saved state first, then lets StartGame announce play and settle
 * the tutorial, and paints the floor last. Success and Fail both end in endGameEvent, the one
 * signal listeners such as the player need.
 */
#include "game/flow/LevelManager.h"

#include "game/flow/DataManager.h"
#include "game/flow/GameManager.h"
#include "game/shop/GunShopPanel.h"
#include "game/tutorial/TutorialObject.h"
#include "game/ui/GamePanel.h"
#include "game/ui/UIManager.h"
#include "game/waves/LevelContainer.h"
#include "platform/core/Instance.h"
#include "platform/core/Objects.h"
#include "platform/device/Device.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/MeshRenderer.h"

namespace OrvoTemplate {

using platform::Transform;

void LevelManager::OnCreate() {
    platform::RegisterInstance(instance, *this);
}

void LevelManager::OnStart() {
    ConstructLevel();
}

// Loading and the shop's saved effects come before StartGame, so listeners of startEvent already
// find the restored state.
void LevelManager::ConstructLevel() {
    if (level) level->Load();
    if (const UIManager* ui = UIManager::instance.Get())
        if (const GamePanel* hud = ui->gamePanel.Get())
            if (GunShopPanel* shop = hud->gunShopPanel.Get()) shop->ApplySavedEffects();
    StartGame();

    const bool white = GameManager::instance && GameManager::instance->whiteFloor;
    const std::shared_ptr<platform::Material>& floorMat = white ? whiteMat : greenMat;
    Transform* floorRoot = floors.Get();
    // Painting is the last step, so a scene without floors loses nothing else by returning here.
    if (!floorRoot) return;
    // Tile 0 of every group keeps its own look.
    for (size_t g = 0; g < floorRoot->ChildCount(); ++g) {
        Transform* group = floorRoot->GetChild(g);
        for (size_t t = 1; t < group->ChildCount(); ++t)
            if (auto* tile = group->GetChild(t)->GetSceneObject().GetComponent<platform::MeshRenderer>())
                tile->SetMaterial(floorMat);
    }
}

void LevelManager::StartGame() {
    startEvent.Invoke();
    const DataManager* data = DataManager::instance.Get();
    // The literal stands in when no DataManager exists and has to stay equal to its TUTORIAL_DATA.
    // A missing key reads as 0, which starts the tutorial.
    const int tutorial =
        platform::Prefs::GetInt(data ? std::string_view(data->TUTORIAL_DATA) : "tutorial", 0);
    TutorialObject* tutorialStep = startTutorial.Get();
    if (!tutorialStep) return;
    if (tutorial == 1)
        platform::Destroy(&tutorialStep->GetSceneObject());
    else
        tutorialStep->StartTutorial();
}

void LevelManager::Success() {
    // Only phones advance the level, and they do so before the event is raised.
    const platform::RuntimePlatform running = platform::Device::Platform();
    if ((running == platform::RuntimePlatform::Android ||
         running == platform::RuntimePlatform::IPhonePlayer) &&
        GameManager::instance)
        GameManager::instance->LevelUp();
    endGameEvent.Invoke(true);
}

void LevelManager::Fail() {
    endGameEvent.Invoke(false);
}

} // namespace OrvoTemplate
