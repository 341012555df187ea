#include "content/Island.h"

#include "content/Balance.h"
#include "content/Effects.h"
#include "content/InputAndCamera.h"
#include "content/IslandBuildings.h"
#include "content/IslandMeshes.h"
#include "content/Layers.h"
#include "content/Pieces.h"
#include "game/economy/Tree.h"
#include "game/waves/MainIsland.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/geometry/Mesh.h"
#include "platform/math/Mathf.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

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
constexpr float HOME_MIN_X = -6, HOME_MAX_X = 4, HOME_MIN_Z = -6, HOME_MAX_Z = 6; // the tiles' edges
constexpr float DECK_HALF_WIDTH = 1.1f;                                           // the planks' half length

// What the character and the pieces stand on (tops at 0, where the tiles' tops are) and the walls that
// keep them out of the sea, none of it drawn. The walls stand higher than a chopped log can fly, so
// wood hopping out of a tree by the shore stays on land, and go below the ground, so nothing slips
// under them.
constexpr float GROUND_THICKNESS = 1;
constexpr float WALL_THICKNESS = 0.4f;
constexpr float WALL_TOP = 5.0f, WALL_BOTTOM = -0.5f;
constexpr float BRIDGE_OVERLAP_HOME = 0.4f;  // the deck's ground runs this far back onto the home floor
constexpr float BRIDGE_OVERLAP_MAIN = 0.8f;  // and this far onto the main island's shore
constexpr float DECK_NAV_WALL_HEIGHT = 2.5f; // the deck walls' height as the navigation mesh sees them
constexpr int MAIN_ISLAND_SLICES = 8;
// Each tree's building box, round the trunk from the ground up: a character touching it is well within
// the player's 0.8 reach, and a log dropped 2 above the tree's origin falls clear of it.
constexpr float TRUNK_BOX_WIDTH = 0.6f, TRUNK_BOX_HEIGHT = 1.6f;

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
    MeshPtr disc = Moved(*Mesh::Cylinder(0.5f, 0.06f, 14), {0, 0.03f, 0});
};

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

// The main island's outline, `inset` in from its shore's edge.
Outline MainIslandOutline(float inset = 0) {
    const std::vector<float> wobble = {1.0f,  0.93f, 1.04f, 0.97f, 1.06f, 0.95f,
                                       1.02f, 0.9f,  1.05f, 0.98f, 1.03f};
    return RoughEllipse(MAIN_ISLAND_CENTRE, MAIN_ISLAND_RADII - Vector2{inset, inset}, 11, wobble);
}

void BuildMainIsland(Transform* root, const Palette& palette, const Shapes& shapes) {
    SceneObject* island = Group(IslandNames::MAIN_ISLAND, root);
    Part("Shore", &island->GetTransform(), Vector3::Zero(),
         LandSlab(MainIslandOutline(), SHORE_TOP, SEA_FLOOR, 1.0f), palette.sand, Vector3::One(), false);
    Part("Grass", &island->GetTransform(), Vector3::Zero(),
         LandSlab(MainIslandOutline(1.0f), 0, -0.3f, 0.35f), palette.grass, Vector3::One(), false);
    Part("Rock1", &island->GetTransform(), {3.3f, -0.25f, 13.4f}, shapes.rock, palette.rock,
         {1.0f, 0.8f, 1.2f});
    Part("Rock2", &island->GetTransform(), {-5.7f, -0.25f, 18.5f}, shapes.rock, palette.rock,
         {1.2f, 0.9f, 1.0f});
}

// A low-poly pine. The tree's own object carries the Tree, its building-layer box round the trunk and
// scale 1 (the game shrinks it as it is chopped); its size is the first child's, "Visual", which the
// game shakes on a hit.
void BuildTree(Transform* trees, int number, Vector3 at, float size, const Balance::Trees& numbers,
               const Palette& palette, const Shapes& shapes) {
    SceneObject* tree = Group("Tree" + std::to_string(number), trees, at);
    tree->SetLayer(BUILDING_LAYER);
    auto* chopped = tree->AddComponent<Tree>();
    chopped->maxHealth = numbers.maxHealth;
    chopped->health = numbers.maxHealth;
    chopped->respawnTime = numbers.respawnTime;
    auto* box = tree->AddComponent<platform::BoxCollider>();
    box->SetSize({TRUNK_BOX_WIDTH, TRUNK_BOX_HEIGHT, TRUNK_BOX_WIDTH});
    box->SetCenter({0, TRUNK_BOX_HEIGHT / 2, 0});

    SceneObject* visual = Group("Visual", &tree->GetTransform());
    visual->GetTransform().SetLocalScale({size, size, size});
    Transform* t = &visual->GetTransform();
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
    // Two on the home island, the grove across the bridge. The first stands tight in its corner: a gap
    // narrower than the character leaves no pocket behind it to be pushed into.
    const Place places[] = {
        {{-4.95f, 0, -4.85f}, 1.0f}, {{-2.6f, 0, -5.0f}, 0.85f}, {{-3.2f, 0, 15.0f}, 1.1f},
        {{-1.4f, 0, 19.6f}, 1.0f},   {{1.6f, 0, 16.2f}, 0.9f},   {{-3.6f, 0, 19.0f}, 0.95f},
        {{1.0f, 0, 20.6f}, 1.05f},
    };
    const auto balance = FindBalance();
    if (!balance) return;
    int number = 1;
    for (const Place& place : places)
        BuildTree(trees, number++, place.at, place.size, balance->trees, palette, shapes);
}

void BuildWaveArea(const Palette& palette, const Shapes& shapes) {
    // The pad's own object stays unscaled: its text and clock hang under it.
    SceneObject* pad = Group(IslandNames::WAVE_PAD, nullptr, {-1, 0, 4.3f});
    Part("Disc", &pad->GetTransform(), Vector3::Zero(), shapes.disc, palette.pad, {2.2f, 1, 2.2f}, false);
    // Enemies gather at the island's far corners; the bridge is up while they come.
    SceneObject* spawns = Group(IslandNames::SPAWN_AREA, nullptr);
    static_assert(SPAWN_POINT_COUNT == 3);
    Part("SpawnPoint1", &spawns->GetTransform(), {-4.9f, 0, 5.0f}, shapes.disc, palette.spawn,
         {1.4f, 1, 1.4f}, false);
    Part("SpawnPoint2", &spawns->GetTransform(), {3.2f, 0, 5.0f}, shapes.disc, palette.spawn, {1.4f, 1, 1.4f},
         false);
    Part("SpawnPoint3", &spawns->GetTransform(), {0.6f, 0, -5.2f}, shapes.disc, palette.spawn,
         {1.4f, 1, 1.4f}, false);
}

// The navigation mesh is built from the same boxes: floors are walked on, walls only block.
void AddNavigationBox(SceneObject& object, Vector3 size, bool walkable) {
    auto* source = object.AddComponent<platform::NavMeshSource>();
    source->mesh = Mesh::Box(size);
    source->walkable = walkable;
}

SceneObject* StaticBox(const std::string& name, Transform* parent, Vector3 centre, Vector3 size, int layer,
                       float yawDegrees = 0) {
    SceneObject* object = Group(name, parent, centre);
    object->SetLayer(layer);
    object->GetTransform().SetLocalEulerAngles({0, yawDegrees, 0});
    object->AddComponent<platform::BoxCollider>()->SetSize(size);
    if (layer == GROUND_LAYER || layer == WALL_LAYER) AddNavigationBox(*object, size, layer == GROUND_LAYER);
    return object;
}

// Each building's solid walls, as it stands, block the navigation mesh; the box lives with the ground.
void BlockBuildings(Transform* ground) {
    SceneObject* buildings = platform::Engine::Current().GetScene().FindObject(IslandNames::BUILDINGS);
    if (!buildings) return;
    for (size_t i = 0; i < buildings->GetTransform().ChildCount(); ++i) {
        Transform* building = buildings->GetTransform().GetChild(i);
        Transform* walls = building->Find("Walls");
        auto* solid = walls ? walls->GetSceneObject().GetComponent<platform::BoxCollider>() : nullptr;
        if (!solid) continue;
        SceneObject* block = Group("NavBlock" + building->GetSceneObject().name, ground,
                                   walls->TransformPoint(solid->Center()));
        block->SetLayer(WALL_LAYER);
        block->GetTransform().SetRotation(walls->Rotation());
        AddNavigationBox(*block, solid->Size(), false);
    }
}

// While the bridge is up its landing on the home shore is a gap in the wall; this box closes it. The
// level's bridge switches it on at a wave's start and off once the bridge is down again.
void BuildBridgeGate(Transform* root) {
    SceneObject* gate =
        StaticBox(IslandNames::BRIDGE_COLLIDER, root,
                  {BRIDGE_PIVOT.x, (WALL_TOP + WALL_BOTTOM) / 2, HOME_MAX_Z - WALL_THICKNESS / 2},
                  {2 * DECK_HALF_WIDTH + WALL_THICKNESS, WALL_TOP - WALL_BOTTOM, WALL_THICKNESS}, WALL_LAYER);
    gate->SetActive(false);

    SceneObject* island = platform::Engine::Current().GetScene().FindObject(IslandNames::MAIN_ISLAND);
    SceneObject* bridge = platform::Engine::Current().GetScene().FindObject(IslandNames::BRIDGE);
    if (!island || !bridge) return;
    auto* main = island->AddComponent<MainIsland>();
    main->bridge = &bridge->GetTransform();
    main->bridgeCollider = gate;
}

// A wall whose outer face runs along a to b on the ground plane, standing on the side `inward` (a unit
// vector) points to; stretched past an end by half its thickness where it must close a corner.
void WallAlong(const std::string& name, Transform* parent, Vector2 a, Vector2 b, Vector2 inward, bool closeA,
               bool closeB) {
    Vector2 along = b - a;
    const float length = std::sqrt(along.x * along.x + along.y * along.y);
    if (length < 0.05f) return;
    along = along / length;
    const float reachA = closeA ? WALL_THICKNESS / 2 : 0, reachB = closeB ? WALL_THICKNESS / 2 : 0;
    const Vector2 middle = (a + b) / 2 + along * ((reachB - reachA) / 2) + inward * (WALL_THICKNESS / 2);
    // Turning by yaw takes local +x to (cos yaw, -sin yaw) on x and z.
    const float yaw = std::atan2(-along.y, along.x) * platform::Mathf::Rad2Deg;
    StaticBox(name, parent, {middle.x, (WALL_TOP + WALL_BOTTOM) / 2, middle.y},
              {length + reachA + reachB, WALL_TOP - WALL_BOTTOM, WALL_THICKNESS}, WALL_LAYER, yaw);
}

// Walls round a clockwise outline, left open across x in [gapMinX, gapMaxX] along the edges that lie
// wholly within z in [gapMinZ, gapMaxZ]: where the bridge meets the land.
void WallsAround(const std::string& name, Transform* parent, const Outline& outline, float gapMinX,
                 float gapMaxX, float gapMinZ, float gapMaxZ) {
    int number = 1;
    for (size_t i = 0; i < outline.size(); ++i) {
        const Vector2 a = outline[i], b = outline[(i + 1) % outline.size()];
        const Vector2 d = b - a;
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        if (length <= 0) continue;
        const Vector2 inward{d.y / length, -d.x / length}; // a clockwise outline has its inside on the right
        float cutFrom = 2, cutTo = 2; // the stretch of t in 0..1 that the gap takes, none by default
        const bool inGap = a.y >= gapMinZ && a.y <= gapMaxZ && b.y >= gapMinZ && b.y <= gapMaxZ;
        if (inGap && std::fabs(d.x) > 1e-4f) {
            float t0 = (gapMinX - a.x) / d.x, t1 = (gapMaxX - a.x) / d.x;
            if (t0 > t1) std::swap(t0, t1);
            if (t1 > 0 && t0 < 1) {
                cutFrom = std::max(t0, 0.0f);
                cutTo = std::min(t1, 1.0f);
            }
        }
        auto at = [&](float t) { return a + d * t; };
        const std::string wall = name + std::to_string(number++);
        if (cutFrom > 1) {
            WallAlong(wall, parent, a, b, inward, true, true);
            continue;
        }
        WallAlong(wall + "a", parent, a, at(cutFrom), inward, true, false);
        WallAlong(wall + "b", parent, at(cutTo), b, inward, false, true);
    }
}

// The x extent of a star-shaped outline along the line at z (empty when the line misses it).
bool SpanAt(const Outline& outline, float z, float& minX, float& maxX) {
    bool found = false;
    for (size_t i = 0; i < outline.size(); ++i) {
        const Vector2 a = outline[i], b = outline[(i + 1) % outline.size()];
        if ((z < std::min(a.y, b.y)) || (z > std::max(a.y, b.y)) || a.y == b.y) continue;
        const float x = a.x + (b.x - a.x) * (z - a.y) / (b.y - a.y);
        minX = found ? std::min(minX, x) : x;
        maxX = found ? std::max(maxX, x) : x;
        found = true;
    }
    return found;
}

// Boxes across the outline, slice by slice along z, each as wide as the outline gets within it: no
// gaps inside the walls, and little floor beyond them for a stray piece to rest on above the sea.
void GroundUnder(const std::string& name, Transform* parent, const Outline& outline) {
    float minZ = outline[0].y, maxZ = outline[0].y;
    for (const Vector2& p : outline) {
        minZ = std::min(minZ, p.y);
        maxZ = std::max(maxZ, p.y);
    }
    const float step = (maxZ - minZ) / MAIN_ISLAND_SLICES;
    for (int k = 0; k < MAIN_ISLAND_SLICES; ++k) {
        const float z0 = minZ + step * static_cast<float>(k), z1 = z0 + step;
        float lo = 0, hi = 0;
        bool any = false;
        auto widen = [&](float z) {
            float a = 0, b = 0;
            if (!SpanAt(outline, z, a, b)) return;
            lo = any ? std::min(lo, a) : a;
            hi = any ? std::max(hi, b) : b;
            any = true;
        };
        widen(std::min(z0 + 1e-3f, z1));
        widen(std::max(z1 - 1e-3f, z0));
        for (const Vector2& p : outline)
            if (p.y >= z0 && p.y <= z1) widen(p.y);
        if (!any) continue;
        StaticBox(name + std::to_string(k + 1), parent, {(lo + hi) / 2, -GROUND_THICKNESS / 2, (z0 + z1) / 2},
                  {hi - lo, GROUND_THICKNESS, step}, GROUND_LAYER);
    }
}

void BuildGround(Transform* root) {
    Transform* ground = &Group("Ground", root)->GetTransform();
    // The home floor, out to the sand round the tiles.
    StaticBox("HomeFloor", ground, {(HOME_MIN_X + HOME_MAX_X) / 2, -GROUND_THICKNESS / 2, 0},
              {HOME_MAX_X - HOME_MIN_X + 1.4f, GROUND_THICKNESS, HOME_MAX_Z - HOME_MIN_Z + 1.4f},
              GROUND_LAYER);
    const float bridgeX = BRIDGE_PIVOT.x;
    WallsAround("HomeWall", ground,
                {{HOME_MIN_X, HOME_MIN_Z},
                 {HOME_MIN_X, HOME_MAX_Z},
                 {HOME_MAX_X, HOME_MAX_Z},
                 {HOME_MAX_X, HOME_MIN_Z}},
                bridgeX - DECK_HALF_WIDTH, bridgeX + DECK_HALF_WIDTH, HOME_MAX_Z - 1, HOME_MAX_Z + 1);
    // The main island: its shore's edge is the wall, the opening where the bridge lands.
    const Outline shore = MainIslandOutline();
    GroundUnder("MainFloor", ground, shore);
    WallsAround("MainWall", ground, shore, bridgeX - DECK_HALF_WIDTH, bridgeX + DECK_HALF_WIDTH,
                MAIN_ISLAND_CENTRE.y - MAIN_ISLAND_RADII.y * 2, MAIN_ISLAND_CENTRE.y);
    // A sea floor, so a piece thrown over a wall sinks out of sight and rests instead of falling forever.
    StaticBox("SeaFloor", ground, {0, SEA_FLOOR - GROUND_THICKNESS / 2, 0},
              {WATER_SIZE / 2, GROUND_THICKNESS, WATER_SIZE / 2}, DEFAULT_LAYER);

    // The bridge's deck and side walls ride on its pivot, so they go up and down with it.
    SceneObject* bridge = platform::Engine::Current().GetScene().FindObject(IslandNames::BRIDGE);
    if (!bridge) return;
    Transform* pivot = &bridge->GetTransform();
    const float from = -BRIDGE_OVERLAP_HOME, to = BRIDGE_LENGTH + BRIDGE_OVERLAP_MAIN;
    StaticBox("DeckGround", pivot, {0, -0.15f, (from + to) / 2},
              {2 * DECK_HALF_WIDTH + 0.2f, 0.3f, to - from}, GROUND_LAYER);
    for (float side : {-1.0f, 1.0f}) {
        const Vector3 size{WALL_THICKNESS, WALL_TOP - WALL_BOTTOM, to - from};
        SceneObject* wall = StaticBox(
            side < 0 ? "DeckWallLeft" : "DeckWallRight", pivot,
            {side * (DECK_HALF_WIDTH + WALL_THICKNESS / 2), (WALL_TOP + WALL_BOTTOM) / 2, (from + to) / 2},
            size, WALL_LAYER);
        // Raised, a wall as tall as a log flies lies back across the home shore, low enough to walk
        // into, and walls off the corner by spawn point 2 whenever a wave starts before the bridge is
        // down. Walkers need it only as tall as they are.
        const float navTop = WALL_BOTTOM + DECK_NAV_WALL_HEIGHT;
        if (auto* source = wall->GetComponent<platform::NavMeshSource>())
            source->mesh = Moved(*Mesh::Box({size.x, DECK_NAV_WALL_HEIGHT, size.z}),
                                 {0, (WALL_BOTTOM + navTop) / 2 - (WALL_TOP + WALL_BOTTOM) / 2, 0});
    }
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
    // The island is framed for 9:16; taller phones see more sky and sea, and the side buildings stay.
    camera->keepWidthOfAspect = 9.0f / 16.0f;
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
    BuildBuildings(&Group(IslandNames::BUILDINGS, nullptr)->GetTransform());
    BuildGround(root);
    BlockBuildings(root->Find("Ground"));
    BuildBridgeGate(root);
    RegisterPieces();
    BuildWaveArea(palette, shapes);
    BuildSun();
    DressCamera();
    BuildEffects();
}

} // namespace content
