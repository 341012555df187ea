#include "content/Island.h"

#include "content/Effects.h"
#include "content/InputAndCamera.h"
#include "content/IslandMeshes.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/geometry/Mesh.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/tween/Tween.h"

#include <memory>
#include <string>

namespace content {
namespace {

using platform::Color;
using platform::Material;
using platform::Mesh;
using platform::MeshRenderer;
using platform::SceneObject;
using platform::Transform;
using platform::Vector2;
using platform::Vector3;
using MeshPtr = std::shared_ptr<Mesh>;
using MaterialPtr = std::shared_ptr<Material>;

// The home island's floor tiles cover x -6..4 and z -6..6 (tile centres from the island data); the
// shores and everything on the island are laid out around them.
constexpr float TILE_SIZE = 2;
constexpr float TILE_THICKNESS = 0.3f;
constexpr float SHORE_TOP = -0.06f; // just under the tiles, so they never fight over the same depth
constexpr float SEA_FLOOR = -1.4f;
constexpr float WATER_SIZE = 400; // far past the fog's end
constexpr float WATER_SWELL = 0.06f;
constexpr float WATER_SWELL_SECONDS = 2.4f;
constexpr Vector2 MAIN_ISLAND_CENTRE{-1, 17.5f};
constexpr Vector2 MAIN_ISLAND_RADII{4.6f, 5.6f};

MaterialPtr Lit(const char* name, Color color) {
    return std::make_shared<Material>(name, color);
}

struct Palette {
    MaterialPtr sand = Lit("islandSand", {0.93f, 0.83f, 0.58f, 1});
    MaterialPtr grass = Lit("islandGrass", {0.36f, 0.72f, 0.29f, 1});
    MaterialPtr water = Lit("islandWater", {0.16f, 0.50f, 0.80f, 1});
    MaterialPtr wood = Lit("islandWood", {0.55f, 0.37f, 0.21f, 1});
    MaterialPtr bark = Lit("islandBark", {0.44f, 0.29f, 0.17f, 1});
    MaterialPtr leaves = Lit("islandLeaves", {0.17f, 0.52f, 0.26f, 1});
    MaterialPtr rock = Lit("islandRock", {0.58f, 0.58f, 0.60f, 1});
    MaterialPtr processing = Lit("processingBuilding", {0.56f, 0.63f, 0.74f, 1});
    MaterialPtr disposal = Lit("disposalBuilding", {0.38f, 0.40f, 0.44f, 1});
    MaterialPtr gun = Lit("gunBuilding", {0.80f, 0.33f, 0.26f, 1});
    MaterialPtr roof = Lit("buildingRoof", {0.93f, 0.55f, 0.22f, 1});
    MaterialPtr pad = Lit("wavePad", {0.98f, 0.82f, 0.25f, 1});
    MaterialPtr spawn = Lit("spawnArea", {0.62f, 0.18f, 0.16f, 1});
};

// Shapes shared by every copy, so copies draw together.
struct Shapes {
    MeshPtr tile = Moved(*Mesh::Box({TILE_SIZE, TILE_THICKNESS, TILE_SIZE}), {0, -TILE_THICKNESS / 2, 0});
    MeshPtr plank = Mesh::Box({2.2f, 0.12f, 0.62f});
    MeshPtr beam = Mesh::Box({0.16f, 0.22f, BRIDGE_LENGTH});
    MeshPtr post = Moved(*Mesh::Cylinder(0.12f, 0.9f, 6), {0, 0.45f, 0});
    MeshPtr trunk = Moved(*Mesh::Cylinder(0.16f, 1.0f, 6), {0, 0.5f, 0});
    MeshPtr crown = Mesh::Cone(0.85f, 1.6f, 7);
    MeshPtr rock = Mesh::Sphere(0.5f, 6, 4);
    MeshPtr block = Moved(*Mesh::Box(), {0, 0.5f, 0}); // stands on its origin
    MeshPtr roof = Moved(*Mesh::Cone(0.72f, 0.6f, 4), {0, 0.3f, 0});
    MeshPtr disc = Moved(*Mesh::Cylinder(0.5f, 0.06f, 14), {0, 0.03f, 0});
};

SceneObject* Part(const std::string& name, Transform* parent, Vector3 position, const MeshPtr& mesh,
                  const MaterialPtr& material, Vector3 scale = Vector3::One(), bool castShadows = true) {
    SceneObject* object = SceneObject::Create(name, parent);
    object->GetTransform().SetLocalPosition(position);
    object->GetTransform().SetLocalScale(scale);
    auto* renderer = object->AddComponent<MeshRenderer>();
    renderer->SetMesh(mesh);
    renderer->SetMaterial(material);
    renderer->castShadows = castShadows;
    return object;
}

SceneObject* Group(const std::string& name, Transform* parent, Vector3 position = Vector3::Zero()) {
    SceneObject* object = SceneObject::Create(name, parent);
    object->GetTransform().SetLocalPosition(position);
    return object;
}

// The floor's tiles are authored without a shape; they become slabs of grass (or their edge colour).
void ShapeFloorTiles(const Shapes& shapes) {
    SceneObject* floors = platform::Engine::Current().GetScene().FindObject("Floors");
    if (!floors) return;
    std::vector<MeshRenderer*> tiles;
    floors->GetComponentsInChildren<MeshRenderer>(tiles, true);
    for (MeshRenderer* tile : tiles) {
        if (!tile->GetMesh()) tile->SetMesh(shapes.tile);
        tile->castShadows = false;
    }
}

void BuildSea(Transform* root, const Palette& palette) {
    SceneObject* water = Part(IslandNames::WATER, root, {0, WATER_LEVEL, 0},
                              Mesh::Plane(WATER_SIZE, WATER_SIZE), palette.water, Vector3::One(), false);
    water->GetComponent<MeshRenderer>()->receiveShadows = false;
    // A slow swell, so the sea does not look painted on.
    platform::Tween::MoveY(water->GetTransform(), WATER_LEVEL + WATER_SWELL, WATER_SWELL_SECONDS)
        .SetEase(platform::Ease::InOutSine)
        .SetLoops(-1, platform::LoopType::Yoyo);
}

void BuildHomeIsland(Transform* root, const Palette& palette, const Shapes& shapes) {
    Part(IslandNames::HOME_GROUND, root, Vector3::Zero(),
         LandSlab(ChamferedRect(-6.7f, 4.7f, -6.7f, 6.7f, 1.0f), SHORE_TOP, SEA_FLOOR, 1.0f), palette.sand,
         Vector3::One(), false);
    SceneObject* rocks = Group("HomeRocks", root);
    Part("Rock1", &rocks->GetTransform(), {-6.9f, -0.25f, -2.8f}, shapes.rock, palette.rock,
         {1.1f, 0.8f, 0.9f});
    Part("Rock2", &rocks->GetTransform(), {-6.6f, -0.3f, -1.9f}, shapes.rock, palette.rock,
         {0.6f, 0.5f, 0.6f});
    Part("Rock3", &rocks->GetTransform(), {5.0f, -0.25f, 4.4f}, shapes.rock, palette.rock,
         {0.9f, 0.7f, 1.0f});
    Part("Rock4", &rocks->GetTransform(), {4.9f, -0.3f, -5.6f}, shapes.rock, palette.rock,
         {0.7f, 0.6f, 0.7f});
}

void BuildBridge(Transform* root, const Palette& palette, const Shapes& shapes) {
    // The pivot sits at the home shore, so turning it about x lifts the far end off the main island.
    SceneObject* bridge = Group(IslandNames::BRIDGE, root, BRIDGE_PIVOT);
    SceneObject* deck = Group("Deck", &bridge->GetTransform(), {0, 0.04f, 0});
    constexpr int PLANKS = 7;
    for (int i = 0; i < PLANKS; ++i)
        Part("Plank" + std::to_string(i + 1), &deck->GetTransform(),
             {0, 0, 0.37f + static_cast<float>(i) * (BRIDGE_LENGTH - 0.74f) / (PLANKS - 1)}, shapes.plank,
             palette.wood);
    Part("BeamLeft", &deck->GetTransform(), {-1.12f, -0.06f, BRIDGE_LENGTH / 2}, shapes.beam, palette.bark);
    Part("BeamRight", &deck->GetTransform(), {1.12f, -0.06f, BRIDGE_LENGTH / 2}, shapes.beam, palette.bark);
    Part("PostLeft", root, BRIDGE_PIVOT + Vector3{-1.35f, -0.2f, -0.2f}, shapes.post, palette.bark);
    Part("PostRight", root, BRIDGE_PIVOT + Vector3{1.35f, -0.2f, -0.2f}, shapes.post, palette.bark);
}

void BuildMainIsland(Transform* root, const Palette& palette, const Shapes& shapes) {
    SceneObject* island = Group(IslandNames::MAIN_ISLAND, root);
    const std::vector<float> wobble = {1.0f,  0.93f, 1.04f, 0.97f, 1.06f, 0.95f,
                                       1.02f, 0.9f,  1.05f, 0.98f, 1.03f};
    Part(
        "Shore", &island->GetTransform(), Vector3::Zero(),
        LandSlab(RoughEllipse(MAIN_ISLAND_CENTRE, MAIN_ISLAND_RADII, 11, wobble), SHORE_TOP, SEA_FLOOR, 1.0f),
        palette.sand, Vector3::One(), false);
    Part("Grass", &island->GetTransform(), Vector3::Zero(),
         LandSlab(RoughEllipse(MAIN_ISLAND_CENTRE, MAIN_ISLAND_RADII - Vector2{1.0f, 1.0f}, 11, wobble), 0,
                  -0.3f, 0.35f),
         palette.grass, Vector3::One(), false);
    Part("Rock1", &island->GetTransform(), {3.3f, -0.25f, 13.4f}, shapes.rock, palette.rock,
         {1.0f, 0.8f, 1.2f});
    Part("Rock2", &island->GetTransform(), {-5.7f, -0.25f, 18.5f}, shapes.rock, palette.rock,
         {1.2f, 0.9f, 1.0f});
}

// A low-poly pine: its trunk, a wide crown and a narrow top.
void BuildTree(Transform* trees, int number, Vector3 at, float size, const Palette& palette,
               const Shapes& shapes) {
    SceneObject* tree = Group("Tree" + std::to_string(number), trees, at);
    tree->GetTransform().SetLocalScale({size, size, size});
    Transform* t = &tree->GetTransform();
    Part("Trunk", t, Vector3::Zero(), shapes.trunk, palette.bark);
    Part("Crown", t, {0, 1.55f, 0}, shapes.crown, palette.leaves);
    Part("Top", t, {0, 2.25f, 0}, shapes.crown, palette.leaves, {0.7f, 0.8f, 0.7f});
}

void BuildTrees(const Palette& palette, const Shapes& shapes) {
    Transform* trees = &Group(IslandNames::TREES, nullptr)->GetTransform();
    struct Place {
        Vector3 at;
        float size;
    };
    // Two on the home island, the grove across the bridge.
    const Place places[] = {
        {{-4.6f, 0, -4.4f}, 1.0f}, {{-2.6f, 0, -5.0f}, 0.85f}, {{-3.2f, 0, 15.0f}, 1.1f},
        {{-1.4f, 0, 19.6f}, 1.0f}, {{1.6f, 0, 16.2f}, 0.9f},   {{-3.6f, 0, 19.0f}, 0.95f},
        {{1.0f, 0, 20.6f}, 1.05f},
    };
    int number = 1;
    for (const Place& place : places)
        BuildTree(trees, number++, place.at, place.size, palette, shapes);
}

// A box of a building with a pointed roof; the real building replaces it.
void BuildBuilding(Transform* buildings, const char* name, Vector3 at, Vector3 size, const MaterialPtr& body,
                   const Palette& palette, const Shapes& shapes) {
    SceneObject* building = Group(name, buildings, at);
    Part("Body", &building->GetTransform(), Vector3::Zero(), shapes.block, body, size);
    // Turned an eighth so the pyramid's edges run along the walls.
    SceneObject* roof = Part("Roof", &building->GetTransform(), {0, size.y, 0}, shapes.roof, palette.roof,
                             {size.x, 1, size.z});
    roof->GetTransform().SetLocalEulerAngles({0, 45, 0});
}

void BuildBuildings(const Palette& palette, const Shapes& shapes) {
    Transform* buildings = &Group(IslandNames::BUILDINGS, nullptr)->GetTransform();
    BuildBuilding(buildings, IslandNames::PROCESSING, {2.6f, 0, 2.4f}, {1.8f, 1.4f, 1.6f}, palette.processing,
                  palette, shapes);
    BuildBuilding(buildings, IslandNames::DISPOSAL, {-4.1f, 0, 1.2f}, {1.4f, 1.0f, 1.4f}, palette.disposal,
                  palette, shapes);
    BuildBuilding(buildings, IslandNames::GUN, {2.6f, 0, -2.8f}, {1.8f, 1.2f, 1.8f}, palette.gun, palette,
                  shapes);
}

void BuildWaveArea(const Palette& palette, const Shapes& shapes) {
    Part(IslandNames::WAVE_PAD, nullptr, {-1, 0, 4.3f}, shapes.disc, palette.pad, {2.2f, 1, 2.2f}, false);
    // Enemies gather at the island's far corners; the bridge is up while they come.
    SceneObject* spawns = Group(IslandNames::SPAWN_AREA, nullptr);
    Part("SpawnPoint1", &spawns->GetTransform(), {-4.9f, 0, 5.0f}, shapes.disc, palette.spawn,
         {1.4f, 1, 1.4f}, false);
    Part("SpawnPoint2", &spawns->GetTransform(), {3.2f, 0, 5.0f}, shapes.disc, palette.spawn, {1.4f, 1, 1.4f},
         false);
    Part("SpawnPoint3", &spawns->GetTransform(), {0.6f, 0, -5.2f}, shapes.disc, palette.spawn,
         {1.4f, 1, 1.4f}, false);
}

void BuildSun() {
    SceneObject* sun = SceneObject::Create(IslandNames::SUN);
    sun->GetTransform().SetEulerAngles({52, -35, 0}); // from behind the camera's left shoulder
    auto* light = sun->AddComponent<platform::Light>();
    light->color = {1.0f, 0.96f, 0.86f, 1};
    light->intensity = 1.0f;
    light->ambientColor = {0.50f, 0.55f, 0.62f, 1};
    light->shadows = true;
    light->shadowStrength = 0.55f;
    light->shadowDistance = 40;
}

// The sky behind the horizon and a haze over the far sea, so the island never floats in a void.
void DressCamera() {
    SceneObject* object = platform::Engine::Current().GetScene().FindObject(CAMERA_NAME);
    platform::Camera* camera = object ? object->GetComponent<platform::Camera>() : nullptr;
    if (!camera) return;
    camera->clearFlags = platform::Camera::ClearFlags::Gradient;
    camera->backgroundColor = {0.36f, 0.62f, 0.88f, 1};
    camera->horizonColor = {0.80f, 0.90f, 0.96f, 1};
    camera->fog = true;
    camera->fogColor = camera->horizonColor;
    camera->fogStart = 35;
    camera->fogEnd = 140;
}

} // namespace

void BuildIsland() {
    const Palette palette;
    const Shapes shapes;
    ShapeFloorTiles(shapes);
    Transform* root = &SceneObject::Create(IslandNames::ROOT)->GetTransform();
    BuildSea(root, palette);
    BuildHomeIsland(root, palette, shapes);
    BuildBridge(root, palette, shapes);
    BuildMainIsland(root, palette, shapes);
    BuildTrees(palette, shapes);
    BuildBuildings(palette, shapes);
    BuildWaveArea(palette, shapes);
    BuildSun();
    DressCamera();
    BuildEffects();
}

} // namespace content
