#include "content/Content.h"

#include "content/Balance.h"
#include "content/Enemy.h"
#include "content/Guns.h"
#include "content/IslandData.h"
#include "content/IslandScene.h"
#include "content/Layers.h"
#include "content/Shop.h"
#include "content/Sounds.h"
#include "content/Sprites.h"
#include "content/Waves.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneLoader.h"
#include "platform/render/Material.h"

#include <filesystem>
#include <memory>

namespace content {
namespace {

void RegisterMaterials(const IslandData& data) {
    for (const IslandData::NamedColor& material : data.materials)
        platform::Resources::Register("materials/" + material.name,
                                      std::make_shared<platform::Material>(material.name, material.color));
}

} // namespace

bool RegisterContent(const std::filesystem::path& contentDir) {
    const auto file = [&contentDir](const char* name) { return contentDir / "data" / name; };
    NameLayers();
    auto island = std::make_shared<IslandData>();
    std::string error;
    if (!LoadIslandData(file("island.json"), *island, error)) {
        platform::Log::Error("Bad content file: " + error);
        return false;
    }
    RegisterMaterials(*island);
    RegisterSprites();
    if (!RegisterShop(file("shop.json"), error)) { // its icons are sprites
        platform::Log::Error("Bad content file: " + error);
        return false;
    }
    // Over a bad tuning file the game plays its built-in numbers rather than refuse to start.
    if (!RegisterGuns(file("guns.json"), error)) // before the scene: the character's guns read it
        platform::Log::Error("Bad content file: " + error + "; the built-in guns are used");
    if (!RegisterWaves(file("waves.json"), error))
        platform::Log::Error("Bad content file: " + error + "; the built-in waves are used");
    if (!RegisterBalance(file("balance.json"), error))
        platform::Log::Error("Bad content file: " + error + "; the built-in numbers are used");
    RegisterEnemy();
    RegisterSounds();
    platform::Engine::Current().GetSceneLoader().Register(ISLAND_SCENE, ISLAND_SCENE_NAME,
                                                          [island] { BuildIslandScene(*island); });
    return true;
}

} // namespace content
