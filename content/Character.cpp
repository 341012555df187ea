#include "content/Character.h"

#include "content/CharacterAnimation.h"
#include "content/Equipment.h"
#include "content/Figure.h"
#include "content/Guns.h"
#include "content/InputAndCamera.h"
#include "content/Layers.h"
#include "content/PartMesh.h"
#include "game/economy/CompoundChecker.h"
#include "game/economy/Stacker.h"
#include "game/player/EnemyDetector.h"
#include "game/player/GunPivot.h"
#include "game/player/GunScriptable.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerHand.h"
#include "platform/animation/Animator.h"
#include "platform/core/SceneObject.h"
#include "platform/geometry/Mesh.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Material.h"

#include <memory>

namespace content {
namespace {

using namespace Figure;

// Bright and few, so the figure reads from the camera high behind it on a phone: a blue cap over a
// red shirt with a white band, blue trousers, against green grass and sand.
constexpr Color SKIN{1.0f, 0.78f, 0.6f};
constexpr Color SHIRT{0.95f, 0.28f, 0.16f};
constexpr Color BAND{1.0f, 0.96f, 0.86f};
constexpr Color TROUSERS{0.2f, 0.28f, 0.62f};
constexpr Color SHOES{0.3f, 0.18f, 0.1f};
constexpr Color CAP{0.1f, 0.55f, 1.0f};
constexpr Color BUTTON{1.0f, 0.85f, 0.1f};
constexpr Color EYES{0.08f, 0.08f, 0.1f};
constexpr Color LEATHER{0.38f, 0.22f, 0.1f};
constexpr Color WOOD{0.72f, 0.52f, 0.3f};
constexpr Color SHELF{0.5f, 0.32f, 0.16f}; // darker, and shallow, so it does not hide the legs
constexpr Color BAR_BACK{0.12f, 0.12f, 0.14f};
constexpr Color BAR_FILL{0.35f, 0.95f, 0.3f};

// Joints, in their parents' space. The hips stand at 0.95, the shoulders at about 1.55 and the top
// of the cap at about 2.1, over the capsule of height 2.
constexpr Vector3 HIPS{0, 0.95f, 0};
constexpr Vector3 SPINE{0, 0.08f, 0};
constexpr Vector3 NECK{0, 0.6f, 0};
constexpr Vector3 SHOULDER{0.34f, 0.52f, 0};
constexpr float UPPER_ARM = 0.3f;
constexpr float FOREARM = 0.28f;
constexpr Vector3 HIP{0.12f, -0.08f, 0};
constexpr float THIGH = 0.42f;
constexpr float ELBOW_REST = -14; // bent a little forward, so the hand IK bends it the natural way

// The column's first slot sits on the shelf of the carrier on the back; the bar floats over the cap.
constexpr Vector3 STACK_BASE{0, 1.05f, -0.38f};
constexpr Vector3 PICKUP_CENTRE{0, 0.5f, 0};
constexpr Vector3 HEALTH_BAR{0, 2.5f, 0};
constexpr float BAR_WIDTH = 0.9f;
constexpr Vector3 DETECTOR_CENTRE{0, 1, 0}; // the body's middle, so enemies count in range all round
constexpr Vector3 LOOK_AHEAD{0, 1.3f, 1.5f};
constexpr Vector3 CAMERA_DIRECTION{0, 12, -9}; // until the character turns the bar itself

Quaternion Pitch(float degrees) {
    return Quaternion::Euler(degrees, 0, 0);
}

struct Shapes {
    std::shared_ptr<Mesh> hips, torso, head, upperArm, forearm, hand, thigh, shinL, shinR, carrier;
};

Shapes MakeShapes() {
    Shapes s;
    s.hips = PartMesh()
                 .Add(*Mesh::Box({0.44f, 0.22f, 0.27f}), TROUSERS)
                 .Add(*Mesh::Box({0.46f, 0.05f, 0.28f}), LEATHER, {0, 0.11f, 0})
                 .Build();
    s.torso = PartMesh()
                  .Add(*Mesh::Box({0.52f, 0.56f, 0.3f}), SHIRT, {0, 0.3f, 0})
                  .Add(*Mesh::Box({0.53f, 0.09f, 0.31f}), BAND, {0, 0.36f, 0})
                  .Add(*Mesh::Box({0.05f, 0.5f, 0.32f}), LEATHER, {-0.14f, 0.3f, 0})
                  .Add(*Mesh::Box({0.05f, 0.5f, 0.32f}), LEATHER, {0.14f, 0.3f, 0})
                  .Build();
    // Eyes and a nose on the front (+z), a cap with its brim forward, a button on top.
    s.head = PartMesh()
                 .Add(*Mesh::Cylinder(0.08f, 0.12f, 8), SKIN, {0, 0.03f, 0})
                 .Add(*Mesh::Sphere(0.21f, 12, 8), SKIN, {0, 0.24f, 0})
                 .Add(*Mesh::Box({0.05f, 0.075f, 0.04f}), EYES, {-0.075f, 0.27f, 0.18f})
                 .Add(*Mesh::Box({0.05f, 0.075f, 0.04f}), EYES, {0.075f, 0.27f, 0.18f})
                 .Add(*Mesh::Box({0.05f, 0.05f, 0.05f}), Color{0.95f, 0.62f, 0.48f}, {0, 0.21f, 0.205f})
                 .Add(*Mesh::Cylinder(0.225f, 0.13f, 12), CAP, {0, 0.38f, 0})
                 .Add(*Mesh::Box({0.34f, 0.03f, 0.22f}), CAP, {0, 0.34f, 0.2f})
                 .Add(*Mesh::Box({0.07f, 0.03f, 0.07f}), BUTTON, {0, 0.455f, 0})
                 .Build();
    s.upperArm = PartMesh()
                     .Add(*Mesh::Sphere(0.095f, 8, 6), SHIRT)
                     .Add(*Mesh::Capsule(0.075f, UPPER_ARM + 0.04f, 8), SHIRT, {0, -UPPER_ARM / 2, 0})
                     .Build();
    s.forearm =
        PartMesh().Add(*Mesh::Capsule(0.065f, FOREARM + 0.04f, 8), SKIN, {0, -FOREARM / 2, 0}).Build();
    s.hand = PartMesh().Add(*Mesh::Sphere(0.078f, 8, 6), SKIN).Build();
    s.thigh = PartMesh().Add(*Mesh::Capsule(0.1f, THIGH + 0.06f, 8), TROUSERS, {0, -THIGH / 2, 0}).Build();
    const auto shin = [](float toe) {
        return PartMesh()
            .Add(*Mesh::Capsule(0.085f, 0.42f, 8), TROUSERS, {0, -0.19f, 0})
            .Add(*Mesh::Box({0.15f, 0.1f, 0.27f}), SHOES, {toe, -0.39f, 0.05f})
            .Build();
    };
    s.shinL = shin(-0.005f);
    s.shinR = shin(0.005f);
    // A wooden carrier: a frame against the back and a shelf that the column stands on.
    s.carrier = PartMesh()
                    .Add(*Mesh::Box({0.42f, 0.62f, 0.05f}), WOOD, {0, 1.3f, -0.19f})
                    .Add(*Mesh::Box({0.38f, 0.04f, 0.3f}), SHELF, {0, 0.85f, -0.36f})
                    .Add(*Mesh::Box({0.05f, 0.5f, 0.05f}), LEATHER, {-0.19f, 1.1f, -0.19f}, Pitch(-40))
                    .Add(*Mesh::Box({0.05f, 0.5f, 0.05f}), LEATHER, {0.19f, 1.1f, -0.19f}, Pitch(-40))
                    .Build();
    return s;
}

// One arm, its elbow at rest; `side` -1 left, +1 right. Returns the hand.
Transform& Arm(Transform& spine, float side, const Shapes& shapes, const MaterialPtr& material) {
    Transform& hand = Figure::Arm(
        spine, side, {SHOULDER, UPPER_ARM, FOREARM, shapes.upperArm, shapes.forearm, shapes.hand}, material);
    hand.Parent()->SetLocalRotation(Pitch(ELBOW_REST));
    return hand;
}

// A dark strip with a green fill drawn flat, unlit and shadowless. Turned towards the camera, the
// bar's +x points to the screen's left, so the fill hangs from its pivot at that end and shrinks
// towards it.
void BuildHealthBar(PlayerController& pc, Transform& character) {
    auto material = std::make_shared<platform::Material>("healthBarMat");
    material->shader = platform::Material::Shader::Unlit;
    const auto part = [&](const char* name, Transform& parent, std::shared_ptr<Mesh> mesh) -> Transform& {
        Transform& t = Bone(name, parent, {}, mesh, material);
        Figure::Shadowless(t);
        return t;
    };
    SceneObject* bar = SceneObject::Create(CharacterNames::HEALTH_BAR, &character);
    bar->GetTransform().SetLocalPosition(HEALTH_BAR);
    bar->GetTransform().SetForward(CAMERA_DIRECTION);
    part("Background", bar->GetTransform(),
         PartMesh().Add(*Mesh::Box({BAR_WIDTH + 0.04f, 0.16f, 0.02f}), BAR_BACK).Build());
    Transform& fill =
        part("HealthPivot", bar->GetTransform(),
             PartMesh().Add(*Mesh::Box({BAR_WIDTH, 0.11f, 0.01f}), BAR_FILL, {-BAR_WIDTH / 2, 0, 0}).Build());
    fill.SetLocalPosition({BAR_WIDTH / 2, 0, 0.02f});
    pc.healthbar = &bar->GetTransform();
    pc.healthPivot = &fill;
}

void BuildStack(Stacker& stacker, Transform& character) {
    SceneObject* base = SceneObject::Create(CharacterNames::STACK_BASE, &character);
    base->GetTransform().SetLocalPosition(STACK_BASE);
    stacker.stackParent = &base->GetTransform();
    stacker.globalParent = &SceneObject::Create(CharacterNames::STACK_FLIGHT)->GetTransform();
    stacker.maxStack = STACK_CAPACITY;
    stacker.distBetweenStacks = STACK_SPACING;

    SceneObject* trigger = SceneObject::Create(CharacterNames::PICKUP, &character);
    trigger->SetLayer(PLAYER_LAYER);
    trigger->GetTransform().SetLocalPosition(PICKUP_CENTRE);
    auto* sphere = trigger->AddComponent<platform::SphereCollider>();
    sphere->SetRadius(PICKUP_RADIUS);
    sphere->SetTrigger(true);
    stacker.compoundChecker = trigger->AddComponent<CompoundChecker>();
}

// The firing range: a trigger around the body that reports enemies coming and going.
void BuildEnemyDetector(PlayerController& pc, Transform& character) {
    SceneObject* detector = SceneObject::Create(CharacterNames::ENEMY_DETECTOR, &character);
    detector->SetLayer(SENSOR_LAYER);
    detector->GetTransform().SetLocalPosition(DETECTOR_CENTRE);
    auto* sphere = detector->AddComponent<platform::SphereCollider>();
    sphere->SetRadius(FIRING_RANGE);
    sphere->SetTrigger(true);
    pc.enemyDetector = detector->AddComponent<EnemyDetector>();
}

} // namespace

PlayerController& BuildCharacter(Vector3 position) {
    SceneObject* player = SceneObject::Create(PLAYER_NAME);
    player->tag = "Player";
    player->SetLayer(PLAYER_LAYER);
    Transform& root = player->GetTransform();
    root.SetPosition(position);

    // The movement step applies its own gravity and turns the body itself.
    auto* body = player->AddComponent<platform::Rigidbody>();
    body->SetUseGravity(false);
    body->SetConstraints(platform::Rigidbody::FREEZE_ROTATION);
    auto* capsule = player->AddComponent<platform::CapsuleCollider>();
    capsule->SetCenter({0, CHARACTER_HEIGHT / 2, 0});
    capsule->SetRadius(CHARACTER_RADIUS);
    capsule->SetHeight(CHARACTER_HEIGHT);
    capsule->SetFriction(0); // the movement step sets the speed; the ground must not drag it down

    auto material = std::make_shared<platform::Material>("characterMat");
    const Shapes shapes = MakeShapes();
    Transform& hips = Bone("Body", root, HIPS, shapes.hips, material);
    Transform& spine = Bone("Spine", hips, SPINE, shapes.torso, material);
    Bone("Head", spine, NECK, shapes.head, material);
    Transform& handL = Arm(spine, -1, shapes, material);
    Transform& handR = Arm(spine, 1, shapes, material);
    const Figure::LegParts legs{HIP, THIGH, shapes.thigh, shapes.shinL, shapes.shinR};
    Figure::Leg(hips, -1, legs, material);
    Figure::Leg(hips, 1, legs, material);
    Bone("Carrier", root, {}, shapes.carrier, material);

    auto* animator = player->AddComponent<platform::Animator>();
    animator->SetController(MakeCharacterAnimator());
    animator->SetArm(platform::IKGoal::LeftHand, CharacterBones::SHOULDER_L, CharacterBones::ELBOW_L,
                     CharacterBones::HAND_L);
    animator->SetArm(platform::IKGoal::RightHand, CharacterBones::SHOULDER_R, CharacterBones::ELBOW_R,
                     CharacterBones::HAND_R);
    animator->SetHead(CharacterBones::HEAD);

    auto* pc = player->AddComponent<PlayerController>();
    auto* stacker = player->AddComponent<Stacker>();
    pc->stacker = stacker;
    BuildStack(*stacker, root);

    const auto guns = FindGuns();
    EquipmentKit kit = EquipmentKit::Make(material, guns ? guns->guns : GunTable().guns);
    for (const EquipmentKit::Gun& gun : kit.guns)
        pc->weaponOrder.push_back(gun.name);
    auto* leftHand = handL.GetSceneObject().AddComponent<PlayerHand>();
    auto* rightHand = handR.GetSceneObject().AddComponent<PlayerHand>();
    GunPivot& leftPivot = BuildGunPivot(CharacterNames::GUN_PIVOT_L, root, -1);
    GunPivot& rightPivot = BuildGunPivot(CharacterNames::GUN_PIVOT_R, root, 1);
    AddAxe(*rightHand, handR, kit);
    AddGuns(*rightHand, rightPivot, kit);
    AddGuns(*leftHand, leftPivot, kit);
    pc->leftHand = leftHand;
    pc->rightHand = rightHand;
    pc->leftRotatePivot = &leftPivot;
    pc->rightRotatePivot = &rightPivot;

    SceneObject* look = SceneObject::Create(CharacterNames::LOOK_IK, &root);
    look->GetTransform().SetLocalPosition(LOOK_AHEAD);
    pc->lookIK = &look->GetTransform();
    BuildHealthBar(*pc, root);
    BuildEnemyDetector(*pc, root);
    return *pc;
}

} // namespace content
