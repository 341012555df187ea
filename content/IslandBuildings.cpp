#include "content/IslandBuildings.h"

#include "content/Balance.h"
#include "content/Island.h"
#include "content/IslandMeshes.h"
#include "content/Layers.h"
#include "game/economy/DisposeBuilding.h"
#include "game/economy/GunBuilding.h"
#include "game/economy/IronBuilding.h"
#include "platform/core/SceneObject.h"
#include "platform/geometry/Mesh.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Material.h"

#include <memory>
#include <string>

namespace content {
namespace {

using platform::Color;
using platform::Material;
using platform::Mesh;
using platform::SceneObject;
using platform::Transform;
using platform::Vector2;
using platform::Vector3;
using MeshPtr = std::shared_ptr<Mesh>;
using MaterialPtr = std::shared_ptr<Material>;

// Where the buildings stand and their walls' footprints (x by z) and heights. The camera looks along
// +z, so a building's front, where the player walks up to it, faces -z.
constexpr Vector3 PROCESSING_AT{2.6f, 0, 2.4f};
constexpr Vector3 PROCESSING_SIZE{1.8f, 1.4f, 1.6f};
constexpr Vector3 DISPOSAL_AT{-4.1f, 0, 1.2f};
constexpr Vector3 DISPOSAL_SIZE{1.4f, 0.9f, 1.4f};
constexpr Vector3 GUN_AT{2.6f, 0, -2.8f};
constexpr Vector3 GUN_SIZE{1.8f, 1.2f, 1.8f};

struct Palette {
    Color processing{0.56f, 0.63f, 0.74f, 1};
    Color disposal{0.38f, 0.40f, 0.44f, 1};
    Color gun{0.80f, 0.33f, 0.26f, 1};
    Color roof{0.30f, 0.32f, 0.36f, 1};
    Color brick{0.62f, 0.27f, 0.20f, 1};
    Color soot{0.16f, 0.16f, 0.18f, 1};
    Color glow{1.0f, 0.55f, 0.12f, 1};
    Color wood{0.74f, 0.52f, 0.28f, 1};
    Color steel{0.70f, 0.72f, 0.75f, 1};
    Color hazard{0.98f, 0.80f, 0.14f, 1};
    Color hole{0.07f, 0.07f, 0.08f, 1};
    Color sign{0.98f, 0.93f, 0.78f, 1};
    Color gunMetal{0.14f, 0.15f, 0.18f, 1};
    Color awning{0.96f, 0.96f, 0.94f, 1};
};

struct Shapes {
    MeshPtr block = Moved(*Mesh::Box(), {0, 0.5f, 0}); // stands on its origin
    MeshPtr box = Mesh::Box();                         // centred
    MeshPtr post = Moved(*Mesh::Cylinder(0.5f, 1, 8), {0, 0.5f, 0});
    MaterialPtr paint = std::make_shared<Material>("buildingPaint", Color::White()); // the kit's colours show
};

// A building's look, gathered into one mesh on a child "Look".
struct Look {
    const Palette& p;
    const Shapes& s;
    MeshKit kit;

    void Add(const MeshPtr& mesh, Vector3 at, Vector3 scale, Color color, Vector3 euler = {}) {
        kit.Add(*mesh, MeshKit::Frame(at, euler, scale), color);
    }
    void Add(const MeshPtr& mesh, const platform::Matrix4x4& frame, Vector3 at, Vector3 scale, Color color,
             Vector3 euler = {}) {
        kit.Add(*mesh, frame * MeshKit::Frame(at, euler, scale), color);
    }
    void Finish(Transform* building) { Part("Look", building, Vector3::Zero(), kit.Build(), s.paint); }
};

// The building's own object: its component, the trigger the player's search finds and the solid walls.
template <class Kind> Kind* Building(Transform* parent, const char* name, Vector3 at, Vector3 size) {
    SceneObject* building = Group(name, parent, at);
    building->SetLayer(BUILDING_LAYER);
    auto* kind = building->AddComponent<Kind>();
    auto* trigger = building->AddComponent<platform::BoxCollider>();
    trigger->SetTrigger(true);
    trigger->SetSize({size.x + 2 * BUILDING_REACH, BUILDING_TRIGGER_HEIGHT, size.z + 2 * BUILDING_REACH});
    trigger->SetCenter({0, BUILDING_TRIGGER_HEIGHT / 2, 0});

    SceneObject* walls = Group("Walls", &building->GetTransform());
    auto* solid = walls->AddComponent<platform::BoxCollider>();
    solid->SetSize(size);
    solid->SetCenter({0, size.y / 2, 0});
    return kind;
}

Transform* Point(Transform* parent, const char* name, Vector3 at) {
    return &Group(name, parent, at)->GetTransform();
}

// A sawmill furnace: a hopper on the roof takes the logs, the furnace mouth glows in front and the ingots
// come out on a tray before it; a tall chimney marks it from anywhere on the island.
void BuildProcessing(Transform* parent, const Palette& p, const Shapes& s) {
    const Vector3 size = PROCESSING_SIZE;
    auto* building = Building<IronBuilding>(parent, IslandNames::PROCESSING, PROCESSING_AT, size);
    building->requireInfo = CompoundBase::CompoundType::wood;
    building->outputInfo = CompoundBase::CompoundType::iron;
    if (const auto balance = FindBalance()) building->transferInterval = balance->processing.transferInterval;
    Transform* t = &building->GetTransform();

    Look look{p, s, {}};
    look.Add(s.block, Vector3::Zero(), size, p.processing);
    look.Add(s.block, {0, size.y, 0}, {size.x + 0.2f, 0.12f, size.z + 0.2f}, p.roof);
    look.Add(s.post, {0.55f, size.y, 0.45f}, {0.4f, 1.5f, 0.4f}, p.brick);
    look.Add(s.post, {0.55f, size.y + 1.5f, 0.45f}, {0.5f, 0.12f, 0.5f}, p.soot);

    constexpr float HOPPER_HEIGHT = 0.55f;
    const Vector3 hopperAt{-0.35f, size.y + 0.12f, -0.1f};
    look.Add(TaperedBox({0.45f, 0.45f}, {0.95f, 0.95f}, HOPPER_HEIGHT), hopperAt, Vector3::One(), p.wood);
    look.Add(s.box, hopperAt + Vector3{0, HOPPER_HEIGHT, 0}, {0.8f, 0.02f, 0.8f}, p.hole);
    building->inputCompoundPos = Point(t, "Input", hopperAt + Vector3{0, HOPPER_HEIGHT, 0});

    const float front = -size.z / 2;
    look.Add(s.block, {0, 0.2f, front - 0.01f}, {0.8f, 0.5f, 0.04f}, p.glow);
    look.Add(s.block, {0, 0.7f, front - 0.03f}, {1.0f, 0.12f, 0.08f}, p.soot);
    // The chute runs down from the mouth to the tray, so the ingots seem to slide out onto it.
    look.Add(s.box, {0, 0.14f, front - 0.3f}, {0.6f, 0.04f, 0.6f}, p.steel, {-12, 0, 0});
    const Vector3 trayAt{0, 0, front - 0.95f};
    look.Add(s.block, trayAt, {1.0f, 0.05f, 0.8f}, p.steel);
    look.Add(s.block, trayAt + Vector3{0, 0, -0.38f}, {1.0f, 0.1f, 0.05f}, p.soot);
    look.Finish(t);
    building->outputCompoundPos = Point(t, "Output", trayAt + Vector3{0, 0.35f, 0});
}

// A skip: an open bin with a black mouth, its lid thrown back and hazard stripes round the rim.
void BuildDisposal(Transform* parent, const Palette& p, const Shapes& s) {
    const Vector3 size = DISPOSAL_SIZE;
    auto* building = Building<DisposeBuilding>(parent, IslandNames::DISPOSAL, DISPOSAL_AT, size);
    Transform* t = &building->GetTransform();

    Look look{p, s, {}};
    look.Add(TaperedBox({size.x * 0.86f, size.z * 0.86f}, {size.x, size.z}, size.y), Vector3::Zero(),
             Vector3::One(), p.disposal);
    look.Add(s.block, {0, size.y, 0}, {size.x - 0.22f, 0.02f, size.z - 0.22f}, p.hole);
    const float rim = 0.1f;
    look.Add(s.block, {0, size.y, -size.z / 2 + rim / 2}, {size.x, rim, rim}, p.hazard);
    look.Add(s.block, {0, size.y, size.z / 2 - rim / 2}, {size.x, rim, rim}, p.hazard);
    look.Add(s.block, {-size.x / 2 + rim / 2, size.y, 0}, {rim, rim, size.z}, p.hazard);
    look.Add(s.block, {size.x / 2 - rim / 2, size.y, 0}, {rim, rim, size.z}, p.hazard);
    // Yellow stripes slanted across the dark front, like warning tape.
    for (int i = 0; i < 3; ++i)
        look.Add(s.box, {-0.4f + 0.4f * static_cast<float>(i), 0.45f, -size.z * 0.465f - 0.02f},
                 {0.14f, 0.55f, 0.02f}, p.hazard, {-7, 0, 30});
    // Hinged at the back edge: turned 0 it would cover the mouth; thrown open past upright.
    const platform::Matrix4x4 hinge = MeshKit::Frame({0, size.y + 0.1f, size.z / 2}, {110, 0, 0});
    look.Add(s.box, hinge, {0, 0, -size.z / 2}, {size.x, 0.08f, size.z}, p.roof);
    look.Finish(t);
    building->inputCompoundPos = Point(t, "Input", {0, size.y, 0});
}

// The gun shop: a red stall with a striped awning and, on its roof, a sign with a pistol on it,
// leaning back towards the camera.
void BuildGun(Transform* parent, const Palette& p, const Shapes& s) {
    const Vector3 size = GUN_SIZE;
    auto* building = Building<GunBuilding>(parent, IslandNames::GUN, GUN_AT, size);
    Transform* t = &building->GetTransform();

    Look look{p, s, {}};
    look.Add(s.block, Vector3::Zero(), size, p.gun);
    look.Add(s.block, {0, size.y, 0}, {size.x + 0.2f, 0.1f, size.z + 0.2f}, p.roof);
    look.Add(s.block, {0, 0.45f, -size.z / 2 - 0.01f}, {1.2f, 0.45f, 0.02f}, p.hole);
    look.Add(s.block, {0, 0.4f, -size.z / 2 - 0.12f}, {1.4f, 0.08f, 0.26f}, p.wood);
    for (int i = 0; i < 5; ++i)
        look.Add(s.box, {-0.76f + 0.38f * static_cast<float>(i), size.y - 0.08f, -size.z / 2 - 0.22f},
                 {0.38f, 0.05f, 0.5f}, i % 2 ? p.awning : p.gun, {-25, 0, 0});

    // The sign's face is turned up towards the camera.
    const platform::Matrix4x4 sign = MeshKit::Frame({0, size.y + 0.1f, 0.25f}, {35, 0, 0});
    look.Add(s.block, sign, Vector3::Zero(), {0.1f, 0.5f, 0.1f}, p.roof);
    look.Add(s.block, sign, {0, 0.4f, 0.01f}, {1.85f, 1.05f, 0.06f}, p.gun);
    look.Add(s.block, sign, {0, 0.45f, 0}, {1.7f, 0.95f, 0.08f}, p.sign);
    // The pistol, side on: barrel, muzzle, grip, trigger guard and trigger.
    const float face = -0.05f;
    look.Add(s.box, sign, {0.12f, 1.02f, face}, {0.95f, 0.2f, 0.03f}, p.gunMetal);
    look.Add(s.box, sign, {0.62f, 1.02f, face}, {0.08f, 0.12f, 0.03f}, p.gunMetal);
    look.Add(s.box, sign, {-0.22f, 0.74f, face}, {0.24f, 0.5f, 0.03f}, p.gunMetal, {0, 0, 14});
    look.Add(s.box, sign, {0.04f, 0.83f, face}, {0.2f, 0.06f, 0.03f}, p.gunMetal);
    look.Add(s.box, sign, {0.02f, 0.88f, face}, {0.04f, 0.1f, 0.03f}, p.glow);
    look.Finish(t);
}

} // namespace

void BuildBuildings(Transform* buildings) {
    const Palette palette;
    const Shapes shapes;
    BuildProcessing(buildings, palette, shapes);
    BuildDisposal(buildings, palette, shapes);
    BuildGun(buildings, palette, shapes);
}

} // namespace content
