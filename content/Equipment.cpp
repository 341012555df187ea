#include "content/Equipment.h"

#include "content/Figure.h"
#include "content/PartMesh.h"
#include "game/player/GunGeneral.h"
#include "game/player/GunPivot.h"
#include "game/player/GunScriptable.h"
#include "game/player/PlayerHand.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/geometry/Mesh.h"
#include "platform/render/Material.h"

#include <algorithm>
#include <iterator>

namespace content {
namespace {

using namespace Figure;

// Shoulder height is about 1.55 and an arm reaches 0.58: both poses keep the grip well inside that.
constexpr Vector3 IDLE_POSE{0.02f, 1.12f, 0.28f}; // low at the hip, muzzle a little down
constexpr float IDLE_PITCH = 12;
constexpr Vector3 AIM_POSE{-0.06f, 1.42f, 0.46f}; // chest high, pushed forward, a little inward
constexpr float PIVOT_X = 0.34f;                  // under the shoulder

constexpr Color STEEL{0.32f, 0.34f, 0.38f};
constexpr Color DARK{0.12f, 0.12f, 0.14f};
constexpr Color SILVER{0.78f, 0.8f, 0.84f};
constexpr Color WALNUT{0.45f, 0.27f, 0.14f};
constexpr Color ORANGE{1.0f, 0.55f, 0.1f};
constexpr Color OLIVE{0.42f, 0.5f, 0.22f};
constexpr Color HAFT{0.72f, 0.5f, 0.28f};
constexpr Color BLADE{0.85f, 0.87f, 0.9f};
constexpr Color AXE_HEAD{0.8f, 0.15f, 0.12f};

Quaternion Pitch(float degrees) {
    return Quaternion::Euler(degrees, 0, 0);
}

// A compact sidearm: a silver slide over a walnut grip; the magazine hides in the grip.
EquipmentKit::Gun Pistol() {
    PartMesh mesh;
    mesh.Add(*Mesh::Box({0.06f, 0.07f, 0.24f}), SILVER, {0, 0.075f, 0.07f})
        .Add(*Mesh::Box({0.05f, 0.14f, 0.065f}), WALNUT, {0, -0.01f, -0.01f}, Pitch(-12))
        .Add(*Mesh::Box({0.055f, 0.02f, 0.07f}), DARK, {0, -0.085f, -0.025f}, Pitch(-12))
        .Add(*Mesh::Cylinder(0.018f, 0.04f, 8), DARK, {0, 0.08f, 0.205f}, Pitch(90));
    return {"", mesh.Build(), {0, 0.08f, 0.23f}};
}

// A boxy machine pistol: a black block with a stubby barrel and a long orange-based magazine straight
// down through the grip; no stock.
EquipmentKit::Gun Mac() {
    PartMesh mesh;
    mesh.Add(*Mesh::Box({0.08f, 0.1f, 0.28f}), DARK, {0, 0.08f, 0.08f})
        .Add(*Mesh::Box({0.055f, 0.26f, 0.06f}), STEEL, {0, -0.08f, 0})
        .Add(*Mesh::Box({0.065f, 0.035f, 0.07f}), ORANGE, {0, -0.22f, 0})
        .Add(*Mesh::Cylinder(0.022f, 0.12f, 8), STEEL, {0, 0.09f, 0.28f}, Pitch(90))
        .Add(*Mesh::Box({0.02f, 0.03f, 0.02f}), ORANGE, {0, 0.145f, 0.19f});
    return {"", mesh.Build(), {0, 0.09f, 0.34f}};
}

// A long olive gun: a pistol grip behind a curved magazine that sweeps forward, a long barrel and a
// wire stock reaching back to a butt plate.
EquipmentKit::Gun Scorpion() {
    PartMesh mesh;
    mesh.Add(*Mesh::Box({0.07f, 0.09f, 0.36f}), OLIVE, {0, 0.08f, 0.1f})
        .Add(*Mesh::Box({0.05f, 0.13f, 0.06f}), DARK, {0, -0.01f, -0.01f}, Pitch(-15))
        .Add(*Mesh::Box({0.045f, 0.12f, 0.055f}), DARK, {0, -0.02f, 0.14f}, Pitch(20))
        .Add(*Mesh::Box({0.045f, 0.11f, 0.055f}), DARK, {0, -0.12f, 0.18f}, Pitch(38))
        .Add(*Mesh::Cylinder(0.018f, 0.2f, 8), STEEL, {0, 0.09f, 0.37f}, Pitch(90))
        .Add(*Mesh::Box({0.015f, 0.015f, 0.3f}), STEEL, {0.025f, 0.1f, -0.2f})
        .Add(*Mesh::Box({0.015f, 0.015f, 0.3f}), STEEL, {-0.025f, 0.06f, -0.2f})
        .Add(*Mesh::Box({0.07f, 0.12f, 0.03f}), OLIVE, {0, 0.07f, -0.36f});
    return {"", mesh.Build(), {0, 0.09f, 0.47f}};
}

// Each gun's mesh by the name the guns' data gives it.
constexpr struct {
    std::string_view name;
    EquipmentKit::Gun (*make)();
} SHAPES[] = {{"pistol", Pistol}, {"mac", Mac}, {"scorpion", Scorpion}};

// The haft runs down the arm's line from the fist; the red head's blade faces across the body (-x),
// the way the swing goes.
std::shared_ptr<Mesh> Axe() {
    PartMesh mesh;
    mesh.Add(*Mesh::Cylinder(0.028f, 0.72f, 8), HAFT, {0, -0.26f, 0})
        .Add(*Mesh::Box({0.09f, 0.14f, 0.07f}), AXE_HEAD, {-0.02f, -0.56f, 0})
        .Add(*Mesh::Box({0.14f, 0.2f, 0.03f}), BLADE, {-0.12f, -0.56f, 0});
    return mesh.Build();
}

SceneObject& Part(const std::string& name, Transform& parent, const std::shared_ptr<Mesh>& mesh,
                  const std::shared_ptr<platform::Material>& material) {
    return Figure::Bone(name.c_str(), parent, {}, mesh, material).GetSceneObject();
}

} // namespace

bool EquipmentKit::HasShape(std::string_view gunName) {
    for (const auto& shape : SHAPES)
        if (shape.name == gunName) return true;
    return false;
}

EquipmentKit EquipmentKit::Make(std::shared_ptr<platform::Material> material,
                                const std::vector<std::shared_ptr<GunScriptable>>& guns) {
    EquipmentKit kit;
    for (const std::shared_ptr<GunScriptable>& data : guns) {
        const auto shape = std::find_if(std::begin(SHAPES), std::end(SHAPES),
                                        [&data](const auto& s) { return data && s.name == data->name; });
        if (shape == std::end(SHAPES)) {
            platform::Log::Error("The gun \"" + (data ? data->name : std::string()) + "\" has no mesh");
            continue;
        }
        Gun gun = shape->make();
        gun.name = data->name;
        gun.data = data;
        kit.guns.push_back(std::move(gun));
    }
    kit.axe = Axe();
    kit.material = std::move(material);
    return kit;
}

GunPivot& BuildGunPivot(const char* name, Transform& character, float side) {
    SceneObject* object = SceneObject::Create(name, &character);
    object->GetTransform().SetLocalPosition({side * PIVOT_X, 0, 0});
    auto* pivot = object->AddComponent<GunPivot>();
    const auto pose = [&](const char* poseName, Vector3 at, float pitch) -> Transform& {
        Transform& t = SceneObject::Create(poseName, &object->GetTransform())->GetTransform();
        t.SetLocalPosition({side * at.x, at.y, at.z});
        t.SetLocalRotation(Pitch(pitch));
        return t;
    };
    pivot->aimPos = &pose(EquipmentNames::AIM_POS, AIM_POSE, 0);
    pivot->idlePos = &pose(EquipmentNames::IDLE_POS, IDLE_POSE, IDLE_PITCH);
    // The holder starts where the pivot's start puts it, so the scene reads right before that too.
    pivot->gun = &SceneObject::Create(EquipmentNames::HOLDER, pivot->idlePos.Get())->GetTransform();
    return *pivot;
}

void AddGuns(PlayerHand& hand, GunPivot& pivot, const EquipmentKit& kit) {
    for (const EquipmentKit::Gun& gun : kit.guns) {
        SceneObject& object = Part(gun.name, *pivot.gun, gun.mesh, kit.material);
        auto* general = object.AddComponent<GunGeneral>();
        general->gunProperties = gun.data;
        general->ikPosition =
            &SceneObject::Create(EquipmentNames::GRIP, &object.GetTransform())->GetTransform();
        Transform& muzzle =
            SceneObject::Create(EquipmentNames::MUZZLE, &object.GetTransform())->GetTransform();
        muzzle.SetLocalPosition(gun.muzzle);
        general->firePoint = &muzzle;
        object.SetActive(false);
        hand.equipments.push_back({gun.name, &object});
    }
}

void AddAxe(PlayerHand& hand, Transform& fist, const EquipmentKit& kit) {
    SceneObject& axe = Part("Axe", fist, kit.axe, kit.material);
    axe.GetTransform().SetLocalRotation(Pitch(-20)); // the haft leans forward out of the fist
    axe.SetActive(false);
    hand.equipments.push_back({EquipmentNames::AXE, &axe});
}

} // namespace content
