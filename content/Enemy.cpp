#include "content/Enemy.h"

#include "content/Balance.h"
#include "content/EnemyAnimation.h"
#include "content/Figure.h"
#include "content/Layers.h"
#include "content/PartMesh.h"
#include "game/waves/Enemy.h"
#include "platform/animation/Animator.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/geometry/Mesh.h"
#include "platform/navigation/NavAgent.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"

#include <memory>

namespace content {
namespace {

using namespace Figure;

// Dark purple hide and acid-green spikes read against the grass and sand, and share nothing with the
// character's blue cap, red shirt and blue trousers; the eyes glow yellow-green, unlit.
constexpr Color HIDE{0.36f, 0.15f, 0.5f};
constexpr Color HIDE_DARK{0.22f, 0.09f, 0.32f};
constexpr Color BELLY{0.62f, 0.44f, 0.72f};
constexpr Color SPIKE{0.5f, 0.95f, 0.15f};
constexpr Color BONE{0.94f, 0.9f, 0.76f};
constexpr Color MOUTH{0.14f, 0.02f, 0.06f};
constexpr Color RAGS{0.3f, 0.21f, 0.12f};
constexpr Color GLOW{0.85f, 1.0f, 0.15f};

// Joints, in their parents' space: short bowed legs under a big hunched chest, long arms whose fists
// hang near the knees.
constexpr Vector3 SPINE{0, 0.1f, 0};
constexpr Vector3 NECK{0, 0.6f, 0.14f};
constexpr Vector3 SHOULDER{0.44f, 0.46f, 0.04f};
constexpr float UPPER_ARM = 0.34f;
constexpr float FOREARM = 0.32f;
constexpr Vector3 HIP{0.17f, -ENEMY_HIP_DROP, 0};
constexpr float THIGH = ENEMY_THIGH;
constexpr float SHIN = ENEMY_SHIN;

Quaternion Euler(float x, float y, float z) {
    return Quaternion::Euler(x, y, z);
}

struct Shapes {
    std::shared_ptr<Mesh> hips, torso, head, eyes, upperArm, forearm, fistL, fistR, thigh, shin;
};

// Three claws along the front of a fist or foot, curling down and forward.
void Claws(PartMesh& mesh, Vector3 at, float spread, float length) {
    const auto claw = Mesh::Cone(length * 0.25f, length, 6);
    for (float x : {-spread, 0.0f, spread})
        mesh.Add(*claw, BONE, {at.x + x, at.y, at.z}, Euler(100, 0, 0));
}

Shapes MakeShapes() {
    Shapes s;
    s.hips = PartMesh()
                 .Add(*Mesh::Box({0.5f, 0.26f, 0.36f}), HIDE_DARK)
                 .Add(*Mesh::Box({0.3f, 0.24f, 0.04f}), RAGS, {0, -0.1f, 0.19f})
                 .Add(*Mesh::Box({0.52f, 0.06f, 0.38f}), RAGS, {0, 0.1f, 0})
                 .Build();
    PartMesh torso;
    torso.Add(*Mesh::Box({0.7f, 0.52f, 0.46f}), HIDE, {0, 0.32f, 0})
        .Add(*Mesh::Sphere(0.3f, 10, 8), HIDE, {0, 0.5f, -0.06f}) // the hump
        .Add(*Mesh::Box({0.44f, 0.34f, 0.06f}), BELLY, {0, 0.24f, 0.22f});
    // A ridge of spikes down the back, the biggest over the hump, and one on each shoulder.
    const struct {
        float y, z, size;
    } ridge[] = {{0.8f, -0.2f, 0.38f}, {0.58f, -0.36f, 0.4f}, {0.36f, -0.32f, 0.32f}, {0.16f, -0.3f, 0.24f}};
    for (const auto& r : ridge)
        torso.Add(*Mesh::Cone(r.size * 0.32f, r.size, 6), SPIKE, {0, r.y, r.z}, Euler(-55, 0, 0));
    for (float side : {-1.0f, 1.0f})
        torso.Add(*Mesh::Cone(0.08f, 0.3f, 6), SPIKE, {side * 0.34f, 0.64f, -0.05f},
                  Euler(-20, 0, -side * 40));
    s.torso = torso.Build();
    // A wide flat skull with a heavy jaw, teeth along it and two horns sweeping out; the eyes are apart.
    PartMesh head;
    head.Add(*Mesh::Box({0.42f, 0.26f, 0.36f}), HIDE, {0, 0.14f, 0})
        .Add(*Mesh::Box({0.44f, 0.06f, 0.12f}), HIDE_DARK, {0, 0.24f, 0.14f}) // the brow
        .Add(*Mesh::Box({0.38f, 0.1f, 0.32f}), HIDE_DARK, {0, -0.01f, 0.06f})
        .Add(*Mesh::Box({0.3f, 0.05f, 0.05f}), MOUTH, {0, 0.05f, 0.2f});
    for (float x : {-0.12f, -0.04f, 0.04f, 0.12f})
        head.Add(*Mesh::Cone(0.025f, 0.07f, 5), BONE, {x, 0.04f, 0.21f});
    for (float side : {-1.0f, 1.0f})
        head.Add(*Mesh::Cone(0.06f, 0.28f, 6), BONE, {side * 0.2f, 0.3f, -0.02f}, Euler(-15, 0, -side * 35));
    s.head = head.Build();
    s.eyes = PartMesh()
                 .Add(*Mesh::Box({0.1f, 0.06f, 0.04f}), GLOW, {-0.1f, 0.18f, 0.19f}, Euler(0, 0, -12))
                 .Add(*Mesh::Box({0.1f, 0.06f, 0.04f}), GLOW, {0.1f, 0.18f, 0.19f}, Euler(0, 0, 12))
                 .Build();
    s.upperArm = PartMesh()
                     .Add(*Mesh::Sphere(0.13f, 8, 6), HIDE)
                     .Add(*Mesh::Capsule(0.1f, UPPER_ARM + 0.06f, 8), HIDE, {0, -UPPER_ARM / 2, 0})
                     .Build();
    s.forearm = PartMesh()
                    .Add(*Mesh::Capsule(0.12f, FOREARM + 0.06f, 8), HIDE_DARK, {0, -FOREARM / 2, 0})
                    .Add(*Mesh::Cone(0.04f, 0.16f, 5), SPIKE, {0, -FOREARM * 0.4f, -0.1f}, Euler(-80, 0, 0))
                    .Build();
    // Big fists: a knuckled lump with claws, the thumb on the inside.
    const auto fist = [](float side) {
        PartMesh mesh;
        mesh.Add(*Mesh::Sphere(0.17f, 10, 8), HIDE, {0, -0.08f, 0})
            .Add(*Mesh::Sphere(0.07f, 6, 5), HIDE, {-side * 0.13f, -0.04f, 0.08f});
        Claws(mesh, {0, -0.18f, 0.1f}, 0.08f, 0.14f);
        return mesh.Build();
    };
    s.fistL = fist(-1);
    s.fistR = fist(1);
    s.thigh = PartMesh().Add(*Mesh::Capsule(0.13f, THIGH + 0.08f, 8), HIDE_DARK, {0, -THIGH / 2, 0}).Build();
    PartMesh shin;
    shin.Add(*Mesh::Capsule(0.1f, SHIN, 8), HIDE, {0, -SHIN / 2 + 0.02f, 0})
        .Add(*Mesh::Box({0.22f, 0.09f, 0.3f}), HIDE_DARK, {0, -SHIN + 0.045f, 0.06f});
    Claws(shin, {0, -SHIN + 0.04f, 0.22f}, 0.07f, 0.1f);
    s.shin = shin.Build();
    return s;
}

void BuildEnemy(const EnemyDef& numbers) {
    SceneObject* enemy = platform::Resources::CreateTemplate(numbers.name, "Enemy");
    enemy->tag = ENEMY_TAG;
    enemy->SetLayer(ENEMY_LAYER);
    Transform& root = enemy->GetTransform();

    // The agent moves it; the body only follows, so it pushes the player's body without being pushed.
    auto* body = enemy->AddComponent<platform::Rigidbody>();
    body->SetKinematic(true);
    body->SetUseGravity(false);
    auto* capsule = enemy->AddComponent<platform::CapsuleCollider>();
    capsule->SetCenter({0, ENEMY_CAPSULE_HEIGHT / 2, 0});
    capsule->SetRadius(ENEMY_CAPSULE_RADIUS);
    capsule->SetHeight(ENEMY_CAPSULE_HEIGHT);

    auto* agent = enemy->AddComponent<platform::NavAgent>();
    agent->speed = numbers.speed;
    agent->acceleration = ENEMY_ACCELERATION;
    agent->radius = ENEMY_AGENT_RADIUS;
    agent->height = ENEMY_CAPSULE_HEIGHT;
    agent->stoppingDistance = ENEMY_STOPPING_DISTANCE;
    agent->avoidancePriority = Enemy::CHASE_PRIORITY;

    auto material = std::make_shared<platform::Material>("enemyMat");
    const Shapes shapes = MakeShapes();
    Transform& hips = Bone("Body", root, {0, ENEMY_HIPS_HEIGHT, 0}, shapes.hips, material);
    Transform& spine = Bone("Spine", hips, SPINE, shapes.torso, material);
    spine.SetLocalRotation(Euler(32, 0, 0));
    Transform& head = Bone("Head", spine, NECK, shapes.head, material);
    auto glow = std::make_shared<platform::Material>("enemyEyesMat");
    glow->shader = platform::Material::Shader::Unlit;
    Transform& eyes = Bone(ENEMY_EYES, head, {}, shapes.eyes, glow);
    Figure::Shadowless(eyes);
    // The fists differ by the thumb's side; both shins are alike.
    Figure::Arm(spine, -1, {SHOULDER, UPPER_ARM, FOREARM, shapes.upperArm, shapes.forearm, shapes.fistL},
                material);
    Figure::Arm(spine, 1, {SHOULDER, UPPER_ARM, FOREARM, shapes.upperArm, shapes.forearm, shapes.fistR},
                material);
    const Figure::LegParts legs{HIP, THIGH, shapes.thigh, shapes.shin, shapes.shin};
    Figure::Leg(hips, -1, legs, material);
    Figure::Leg(hips, 1, legs, material);

    enemy->AddComponent<platform::Animator>()->SetController(MakeEnemyAnimator());
    auto* component = enemy->AddComponent<Enemy>();
    component->health = numbers.health;
    component->damage = numbers.damage;
    component->moneyDrop = numbers.moneyDrop;
}

} // namespace

void RegisterEnemy() {
    const auto balance = FindBalance();
    if (!balance) return;
    for (const EnemyDef& kind : balance->enemies)
        BuildEnemy(kind);
}

} // namespace content
