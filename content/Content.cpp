/*
 * Brings up the game's content in one pass: layers, island data, materials, sprites, the tuning
 * tables, enemies, sounds and finally the scene. The loaders share one error string, and the first
 * failure is logged and ends the pass. Whatever was registered before that point stays registered.
 * The order matters, since later steps look up what earlier ones registered.
 */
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

// The key is the prefix plus the name from the data, so "sand" is registered as "materials/sand".
void RegisterMaterials(const IslandData& data) {
    for (const IslandData::NamedColor& material : data.materials)
        platform::Resources::Register("materials/" + material.name,
                                      std::make_shared<platform::Material>(material.name, material.color));
}

} // namespace

bool RegisterContent(const std::filesystem::path& contentDir) {
    const auto file = [&contentDir](const char* name) { return contentDir / "data" / name; };
    const auto bad = [](const std::string& error) {
        platform::Log::Error("Bad content file: " + error);
        return false;
    };
    NameLayers();
    auto island = std::make_shared<IslandData>();
    std::string error;
    if (!LoadIslandData(file("island.json"), *island, error)) return bad(error);
    RegisterMaterials(*island);
    RegisterSprites();
    // The guns before the shop and the scene: the shop's first item and the character's hands read them.
    if (!RegisterGuns(file("guns.json"), error)) return bad(error);
    if (!RegisterShop(file("shop.json"), error)) return bad(error); // its icons are sprites
    if (!RegisterWaves(file("waves.json"), error)) return bad(error);
    if (!RegisterBalance(file("balance.json"), error)) return bad(error);
    // Must follow RegisterBalance: without registered numbers it returns without building a single
    // enemy template.
    RegisterEnemy();
    RegisterSounds();
    // The callback holds its own shared pointer, so the island data outlives this function and is
    // still there when the scene is built.
    platform::Engine::Current().GetSceneLoader().Register(ISLAND_SCENE, ISLAND_SCENE_NAME,
                                                          [island] { BuildIslandScene(*island); });
    return true;
}

} // namespace content
