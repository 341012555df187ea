#include "content/IslandScene.h"

#include "content/Character.h"
#include "content/Hud.h"
#include "content/InputAndCamera.h"
#include "content/Island.h"
#include "game/flow/DataManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/player/PlayerController.h"
#include "game/services/DelayManager.h"
#include "game/services/PoolManager.h"
#include "game/services/TimerManager.h"
#include "game/tutorial/TutorialObject.h"
#include "game/waves/LevelContainer.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"

#include <string>

namespace content {
namespace {

using platform::SceneObject;
using platform::Transform;

std::shared_ptr<platform::Material> MaterialAsset(std::string_view name) {
    return platform::Resources::Load<platform::Material>("materials/" + std::string(name));
}

// Rows of tiles, one row per group; tile 0 of each row is the edge tile that keeps its own material.
Transform* BuildFloor(const IslandData& data) {
    SceneObject* floors = SceneObject::Create("Floors");
    const auto edge = MaterialAsset("floorEdge");
    const auto green = MaterialAsset("greenMat");
    for (size_t g = 0; g < data.groupTiles.size(); ++g) {
        SceneObject* group = SceneObject::Create("FloorGroup" + std::to_string(g), &floors->GetTransform());
        group->GetTransform().SetPosition(data.floorOrigin + platform::Vector3{0, 0, data.tileSize * g});
        for (int t = 0; t < data.groupTiles[g]; ++t) {
            SceneObject* tile = SceneObject::Create("Tile" + std::to_string(t), &group->GetTransform());
            tile->GetTransform().SetLocalPosition({data.tileSize * t, 0, 0});
            tile->AddComponent<platform::MeshRenderer>()->SetMaterial(t == 0 ? edge : green);
        }
    }
    return &floors->GetTransform();
}

// Pool 0 holds the bullets; until bullets exist its stock is made of inactive stand-ins.
void BuildPools(const IslandData& data) {
    SceneObject* managerObject = SceneObject::Create("PoolManager");
    auto* manager = managerObject->AddComponent<PoolManager>();
    SceneObject* stock = SceneObject::Create("Bullets", &managerObject->GetTransform());
    for (int i = 0; i < data.bulletPlaceholders; ++i) {
        SceneObject* bullet = SceneObject::Create("Bullet", &stock->GetTransform());
        bullet->SetActive(false);
    }
    PoolManager::Pool bullets;
    bullets.poolParent = &stock->GetTransform();
    manager->pools.push_back(bullets);
}

} // namespace

void BuildIslandScene(const IslandData& data) {
    // DataManager first: GameManager copies its values when it is created.
    SceneObject::Create("DataManager")->AddComponent<OrvoTemplate::DataManager>();
    SceneObject::Create("GameManager")->AddComponent<OrvoTemplate::GameManager>();
    SceneObject::Create("DelayManager")->AddComponent<OrvoTemplate::DelayManager>();
    SceneObject::Create("TimerManager")->AddComponent<TimerManager>();
    BuildPools(data);

    auto* level = SceneObject::Create("Level")->AddComponent<LevelContainer>();
    level->currentLevel = data.startWave;
    auto* tutorial = SceneObject::Create("StartTutorial")->AddComponent<TutorialObject>();

    auto* levelManager = SceneObject::Create("LevelManager")->AddComponent<OrvoTemplate::LevelManager>();
    levelManager->level = level;
    levelManager->startTutorial = tutorial;
    levelManager->floors = BuildFloor(data);
    levelManager->greenMat = MaterialAsset("greenMat");
    levelManager->whiteMat = MaterialAsset("whiteMat");
    BuildHud(levelManager);
    // After the HUD: the carried counter must start before the character rebuilds the saved column.
    levelManager->pc = &BuildCharacter(CHARACTER_START);
    BuildInputAndCamera();
    BuildIsland(); // after the floor and the camera, which it dresses
}

} // namespace content
