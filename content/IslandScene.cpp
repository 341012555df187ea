#include "content/IslandScene.h"

#include "content/Character.h"
#include "content/Hud.h"
#include "content/InputAndCamera.h"
#include "content/Island.h"
#include "content/Layers.h"
#include "content/TutorialChain.h"
#include "content/Waves.h"
#include "game/flow/DataManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/player/BulletGeneral.h"
#include "game/player/PlayerController.h"
#include "game/services/DelayManager.h"
#include "game/services/PoolManager.h"
#include "game/services/TimerManager.h"
#include "game/tutorial/TutorialObject.h"
#include "game/waves/LevelContainer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/geometry/Mesh.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TrailRenderer.h"

#include <string>

namespace content {
namespace {

using platform::SceneObject;
using platform::Transform;

constexpr float BULLET_RADIUS = 0.1f;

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

// A bullet: a hot little slug with a short bright streak behind it. It flies on its own body, without
// gravity, and meets enemies through its trigger.
void BuildBullet(Transform& stock, const std::shared_ptr<platform::Mesh>& slug,
                 const std::shared_ptr<platform::Material>& glow) {
    SceneObject* bullet = SceneObject::Create("Bullet", &stock);
    bullet->SetActive(false); // authored inactive: the pool hands it out
    bullet->SetLayer(BULLET_LAYER);
    bullet->AddComponent<BulletGeneral>();
    auto* body = bullet->AddComponent<platform::Rigidbody>();
    body->SetUseGravity(false);
    body->SetMass(0.02f);
    body->SetConstraints(platform::Rigidbody::FREEZE_ROTATION);
    auto* trigger = bullet->AddComponent<platform::SphereCollider>();
    trigger->SetRadius(BULLET_RADIUS);
    trigger->SetTrigger(true);
    auto* trail = bullet->AddComponent<platform::TrailRenderer>();
    trail->time = 0.12f;
    trail->minVertexDistance = 0.05f;
    trail->startWidth = 0.09f;
    trail->endWidth = 0;
    trail->startColor = {1.0f, 0.95f, 0.6f, 1};
    trail->endColor = {1.0f, 0.55f, 0.1f, 0};
    trail->maxPoints = 24;
    auto* look = bullet->AddComponent<platform::MeshRenderer>();
    look->SetMesh(slug);
    look->SetMaterial(glow);
    look->castShadows = false;
}

// Pool 0 holds the bullets, every one authored under the stock parent so shots rarely clone.
void BuildPools(const IslandData& data) {
    SceneObject* managerObject = SceneObject::Create("PoolManager");
    auto* manager = managerObject->AddComponent<PoolManager>();
    SceneObject* stock = SceneObject::Create("Bullets", &managerObject->GetTransform());
    const auto slug = platform::Mesh::Sphere(0.07f, 8, 6);
    auto glow = std::make_shared<platform::Material>("bulletGlow", platform::Color{1.0f, 0.9f, 0.45f, 1});
    glow->shader = platform::Material::Shader::Unlit;
    for (int i = 0; i < data.bulletPlaceholders; ++i)
        BuildBullet(stock->GetTransform(), slug, glow);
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

    auto* levelManager = SceneObject::Create("LevelManager")->AddComponent<OrvoTemplate::LevelManager>();
    levelManager->level = level;
    levelManager->floors = BuildFloor(data);
    levelManager->greenMat = MaterialAsset("greenMat");
    levelManager->whiteMat = MaterialAsset("whiteMat");
    BuildHud(levelManager);
    // After the HUD: the carried counter must start before the character rebuilds the saved column.
    levelManager->pc = &BuildCharacter(CHARACTER_START);
    BuildInputAndCamera();
    BuildIsland();      // after the floor and the camera, which it dresses
    BuildWaves(*level); // on the island's spawn points, ground and pad

    // A chain that would stall or never mark itself finished is left out; the game plays without it.
    TutorialObject* tutorial = BuildTutorialChain();
    if (const auto fault = CheckTutorialChain(tutorial, platform::Engine::Current().GetScene())) {
        platform::Log::Error("The tutorial will not run: step '" + fault->step + "': " + fault->reason);
        tutorial = nullptr;
    }
    levelManager->startTutorial = tutorial;
}

} // namespace content
