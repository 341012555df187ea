// The enemy template and the guns' data, in the real island scene, headless: the enemy's parts and
// body, its clips played through frames (the enemy's own logic switched off and "Run" set by hand, as
// the enemy sets it), what the physics reports of it to the player's detector and body, the gun data
// file and its checks, and the enemy drawn offscreen next to the character.
#include "tests/support/GameFixture.h"

#include "content/Balance.h"
#include "content/Character.h"
#include "content/CharacterAnimation.h"
#include "content/Enemy.h"
#include "content/EnemyAnimation.h"
#include "content/Equipment.h"
#include "content/Guns.h"
#include "content/InputAndCamera.h"
#include "content/Layers.h"
#include "game/player/EnemyDetector.h"
#include "game/player/GunGeneral.h"
#include "game/player/GunScriptable.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerHand.h"
#include "game/waves/Enemy.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/geometry/Mesh.h"
#include "platform/navigation/NavAgent.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Contact.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "tests/support/DrawnIsland.h"
#include "tests/support/MathExpect.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

using platform::Animator;
using platform::MeshRenderer;
using platform::Quaternion;
using platform::SceneObject;
using platform::Transform;
using platform::Vector3;
using testing_support::Near;
namespace bones = content::EnemyBones;
namespace fs = std::filesystem;

namespace {

// Far from the character's start on the home island, so nothing of the player's reaches it.
constexpr Vector3 APART{6, 0, 6};

// Runs every test in a freshly started island scene. A test places a copy of the template with
// Spawn, sets animator parameters or positions by hand, and lets time pass only through RunFrames
// or RunPhysicsSteps, so each check reads a known moment.
class EnemyContentTest : public testing_support::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // These are fatal checks: GoogleTest skips the test body when SetUp fails fatally, so the
        // tests may use player and pc without checking them for null.
        ASSERT_TRUE(StartIsland());
        player = engine->GetScene().FindObject(content::PLAYER_NAME);
        ASSERT_NE(player, nullptr);
        pc = player->GetComponent<PlayerController>();
        ASSERT_NE(pc, nullptr);
    }

    // A copy of the template, as a spawner makes it. `still` switches the enemy's own logic off, so the
    // test alone sets the animator and the placement.
    SceneObject* Spawn(Vector3 at, bool still = true, Quaternion rotation = Quaternion::Identity()) {
        // The template is registered under the name the balance data gives its first enemy, so the
        // test follows a rename there.
        const SceneObject* original = platform::Resources::Load(content::FindBalance()->enemies.front().name);
        EXPECT_NE(original, nullptr);
        // A function that returns a value cannot use the ASSERT macros, so a missing template is
        // recorded as a failure and null goes back. Callers must check for null before using the
        // copy.
        if (!original) return nullptr;
        SceneObject* enemy = platform::Instantiate(*original, at, rotation, nullptr);
        if (still) {
            // Both must be off: the enemy's logic would overwrite the "Run" a test sets, and the
            // agent would move the copy away from where it was put.
            enemy->GetComponent<Enemy>()->SetEnabled(false);
            enemy->GetComponent<platform::NavAgent>()->SetEnabled(false);
        }
        return enemy;
    }
    static Transform& Bone(SceneObject& enemy, const char* path) {
        Transform* bone = enemy.GetTransform().Find(path);
        EXPECT_NE(bone, nullptr) << path;
        // A reference cannot be null, so a missing bone falls back to the enemy's own transform.
        // The failure is already recorded, and the test goes on without dereferencing null.
        return bone ? *bone : enemy.GetTransform();
    }
    // A point of a bone in the enemy's own axes (x right, z forward).
    static Vector3 Local(SceneObject& enemy, const char* path, Vector3 point = {}) {
        // The point goes from the bone's axes to the world and from there into the enemy's axes,
        // so the result depends on the pose alone and not on where the enemy stands or which way
        // it faces.
        return enemy.GetTransform().InverseTransformPoint(Bone(enemy, path).TransformPoint(point));
    }

    SceneObject* player = nullptr;
    PlayerController* pc = nullptr;
};

// Paths from the enemy's root to the bones that must each carry a mesh of their own. The eyes are
// not listed, as they hang under the head and have checks of their own.
const char* const FIGURE_PARTS[] = {bones::BODY,    bones::SPINE,  bones::HEAD,       bones::SHOULDER_L,
                                    bones::ELBOW_L, bones::HAND_L, bones::SHOULDER_R, bones::ELBOW_R,
                                    bones::HAND_R,  bones::LEG_L,  bones::KNEE_L,     bones::LEG_R,
                                    bones::KNEE_R};

TEST_F(EnemyContentTest, TheTemplateIsATaggedEnemyOnAKinematicCapsuleWithItsAgent) {
    const SceneObject* original = platform::Resources::Load(content::FindBalance()->enemies.front().name);
    ASSERT_NE(original, nullptr);
    // Spawned with its own logic left on, because the last checks need the enemy itself, and not
    // the test, to set "Run".
    SceneObject* enemy = Spawn(APART, false);
    ASSERT_NE(enemy, nullptr);
    // The cast gives both list entries the same type. Without it the braced list would mix const
    // and non-const pointers, and its type could not be deduced.
    for (const SceneObject* object : {original, static_cast<const SceneObject*>(enemy)}) {
        SCOPED_TRACE(object == original ? "template" : "copy");
        EXPECT_EQ(object->tag, "Enemy");
        EXPECT_EQ(object->Layer(), content::ENEMY_LAYER);
        EXPECT_NE(object->GetComponent<Enemy>(), nullptr);

        auto* body = object->GetComponent<platform::Rigidbody>();
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->IsKinematic()) << "the agent moves it; nothing may push it off the mesh";
        auto* capsule = object->GetComponent<platform::CapsuleCollider>();
        ASSERT_NE(capsule, nullptr);
        EXPECT_FALSE(capsule->IsTrigger()) << "the player's body must touch it";
        EXPECT_FLOAT_EQ(capsule->Radius(), 0.45f);
        EXPECT_FLOAT_EQ(capsule->Height(), 1.8f);
        // The centre is raised by half of the 1.8 height, because the object's origin is at the
        // feet and not in the middle of the body.
        EXPECT_TRUE(Near(capsule->Center(), {0, 0.9f, 0}, 1e-6f));

        auto* agent = object->GetComponent<platform::NavAgent>();
        ASSERT_NE(agent, nullptr);
        EXPECT_FLOAT_EQ(agent->speed, 3.5f);
        EXPECT_FLOAT_EQ(agent->radius, 0.5f);
        EXPECT_NEAR(agent->stoppingDistance, 1.0f, 0.25f);
        EXPECT_EQ(agent->avoidancePriority, Enemy::CHASE_PRIORITY);

        auto* anim = object->GetComponent<Animator>();
        ASSERT_NE(anim, nullptr);
        ASSERT_NE(anim->Controller(), nullptr);
    }
    // The copy starts out running, as every enemy chases from the moment it appears.
    RunFrames(2);
    auto* anim = enemy->GetComponent<Animator>();
    // Nothing in the test has set this flag, so a true value can only come from the enemy or its
    // controller.
    EXPECT_TRUE(anim->GetBool("Run"));
    EXPECT_EQ(anim->CurrentStateName(), content::EnemyStates::RUN);
}

TEST_F(EnemyContentTest, TheFigureStandsInItsCapsuleWithGlowingEyesOnTheFrontOfTheHead) {
    SceneObject* enemy = Spawn(APART);
    ASSERT_NE(enemy, nullptr);
    auto* anim = enemy->GetComponent<Animator>();
    // The lowest and highest drawn point, vertex by vertex, over a whole pass of each clip it plays.
    for (const auto& [state, run, seconds] :
         {std::tuple{content::EnemyStates::RUN, true, content::ENEMY_RUN_SECONDS},
          std::tuple{content::EnemyStates::ATTACK, false, content::ATTACK_SECONDS}}) {
        SCOPED_TRACE(state);
        anim->SetBool("Run", run);
        // Leaves time for the change into this clip's state to finish, so that no blended pose
        // from the state before is measured.
        RunFrames(20);
        ASSERT_EQ(anim->CurrentStateName(), state);
        // Declared inside the loop over the clips, so each clip is judged by its own extremes and
        // a high reach in one cannot hide a low one in the other.
        float lowestEver = 1e9f, highest = -1e9f, widest = 0;
        // Steps through one pass at 60 frames a second; a clip of 0.5 seconds would give 30
        // frames.
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            RunFrames(1);
            // The lowest point is kept twice. This one starts again each frame and shows that no
            // single pose sinks below the ground; lowestEver spans the pass and shows that the
            // figure does not float above it throughout.
            float lowest = 1e9f;
            for (const char* path : FIGURE_PARTS) {
                Transform& bone = Bone(*enemy, path);
                auto* renderer = bone.GetSceneObject().GetComponent<MeshRenderer>();
                ASSERT_NE(renderer, nullptr) << path;
                ASSERT_TRUE(renderer->GetMesh() && renderer->GetMesh()->TriangleCount() > 0) << path;
                for (const Vector3& vertex : renderer->GetMesh()->vertices) {
                    // Subtracting the spawn point is enough to get enemy-relative coordinates
                    // here, because the copy is unrotated and stays where it was put.
                    const Vector3 at = bone.TransformPoint(vertex) - APART;
                    lowest = std::min(lowest, at.y);
                    highest = std::max(highest, at.y);
                    // Measured from the middle line to one side, so the limits below are half
                    // widths: 0.6 stands for about 1.2 across when both sides reach equally far.
                    widest = std::max(widest, std::abs(at.x));
                }
            }
            EXPECT_GT(lowest, -0.03f) << "no foot sinks into the ground, frame " << frame;
            lowestEver = std::min(lowestEver, lowest);
        }
        EXPECT_LT(lowestEver, 0.03f) << "the feet come down on the ground";
        EXPECT_GT(highest, 1.5f);
        EXPECT_GT(widest, 0.6f) << "broader than the character, fists out at the sides";
        EXPECT_LT(widest, 0.95f);
        // Only running has this upper limit, since the attack lifts the fists above the head.
        if (run) {
            EXPECT_LT(highest, 2.0f) << "hunched, lower than the character's cap";
        }
    }

    // The eyes draw unlit, so they glow in shadow too, and sit on the face (+z, where it runs).
    Transform* eyes = Bone(*enemy, bones::HEAD).Find(content::ENEMY_EYES);
    ASSERT_NE(eyes, nullptr);
    auto* glow = eyes->GetSceneObject().GetComponent<MeshRenderer>();
    ASSERT_TRUE(glow && glow->GetMaterial() && glow->GetMesh());
    EXPECT_EQ(glow->GetMaterial()->shader, platform::Material::Shader::Unlit);
    // The mesh bounds are in bone space and do not change with the pose, so the face checks hold
    // whatever clip is playing. The world bounds checked last do follow the pose, here the one the
    // attack pass ended on.
    const platform::Bounds eyeShape = glow->GetMesh()->GetBounds(); // in the head's axes
    EXPECT_GT(eyeShape.Min().z, 0.15f) << "on the front of the head";
    EXPECT_GT(eyeShape.Min().y, 0.1f) << "above the jaw";
    EXPECT_GT(glow->WorldBounds().Min().y, APART.y + 1.1f);
}

TEST_F(EnemyContentTest, RunningSwingsTheFeetInTurnAndTheAttackHitsAboutOnceASecondInFront) {
    SceneObject* enemy = Spawn(APART);
    ASSERT_NE(enemy, nullptr);
    auto* anim = enemy->GetComponent<Animator>();
    // Enemy registers its own DamagePlayer on creation; this counter sits beside it.
    struct Hits {
        std::vector<Vector3> fists; // the right fist at each call, in the enemy's axes
        SceneObject* enemy;
    } hits{{}, enemy};
    // The callback keeps only this pointer, so hits must stay alive for as long as frames run with
    // the callback registered.
    Hits* capture = &hits;
    anim->RegisterEvent("DamagePlayer", platform::Callback(anim, [capture] {
                            capture->fists.push_back(Local(*capture->enemy, bones::HAND_R));
                        }));

    anim->SetBool("Run", true);
    RunFrames(10);
    ASSERT_EQ(anim->CurrentStateName(), content::EnemyStates::RUN);
    float leftMin = 1e9f, leftMax = -1e9f, rightMin = 1e9f, rightMax = -1e9f, apartMost = 0;
    // The number of frames in one pass of the run clip. Two passes are measured below, so each
    // foot goes through its whole swing wherever in the clip the measuring begins.
    const int stride = static_cast<int>(content::ENEMY_RUN_SECONDS * 60);
    for (int frame = 0; frame < 2 * stride; ++frame) {
        RunFrames(1);
        // A point 0.3 down the knee bone stands in for the foot. The knee's own origin would miss
        // the bending of the lower leg.
        const float left = Local(*enemy, bones::KNEE_L, {0, -0.3f, 0}).z;
        const float right = Local(*enemy, bones::KNEE_R, {0, -0.3f, 0}).z;
        leftMin = std::min(leftMin, left), leftMax = std::max(leftMax, left);
        rightMin = std::min(rightMin, right), rightMax = std::max(rightMax, right);
        // Taken within one frame, which the separate ranges cannot replace: two feet swinging
        // together would each cover a wide range and still have a distance of 0 here.
        apartMost = std::max(apartMost, std::abs(left - right));
    }
    EXPECT_GT(leftMax - leftMin, 0.3f) << "the left foot strides";
    EXPECT_GT(rightMax - rightMin, 0.3f) << "the right foot strides";
    EXPECT_GT(apartMost, 0.4f) << "one foot forward while the other is back";
    EXPECT_TRUE(hits.fists.empty()) << "running hurts nobody";

    // Standing at the player ("Run" off) it slams, one hit per second.
    anim->SetBool("Run", false);
    // Six seconds at 60 frames each. One hit a second gives about 6, and the limits of 5 and 7
    // allow for the change of state and for where in the clip the count begins and ends.
    RunFrames(6 * 60);
    EXPECT_EQ(anim->CurrentStateName(), content::EnemyStates::ATTACK);
    EXPECT_GE(hits.fists.size(), 5u);
    EXPECT_LE(hits.fists.size(), 7u);
    for (const Vector3& at : hits.fists) {
        EXPECT_GT(at.z, 0.4f) << "the fists land in front of it: " << at;
        EXPECT_LT(at.y, 1.1f) << "and low, where they strike: " << at;
    }
    // The fists rise over the head between hits.
    float highest = 0;
    // One second covers a whole cycle at one hit a second, so the raised pose is met wherever in
    // the slam the loop starts.
    for (int frame = 0; frame < 60; ++frame) {
        RunFrames(1);
        highest = std::max(highest, Local(*enemy, bones::HAND_R).y);
    }
    EXPECT_GT(highest, 1.7f);

    // Chasing again ends the hits.
    anim->SetBool("Run", true);
    // The count is taken only after the change back to running is complete, so a last hit during
    // the change does not matter.
    RunFrames(15);
    EXPECT_EQ(anim->CurrentStateName(), content::EnemyStates::RUN);
    const size_t count = hits.fists.size();
    // Long enough for about three more hits if the attack were still playing.
    RunFrames(3 * 60);
    EXPECT_EQ(hits.fists.size(), count);
}

TEST_F(EnemyContentTest, DyingLaysTheFigureDownWhetherRunningOrAttacking) {
    for (bool run : {true, false}) {
        // The first figure is still lying in the scene when the second round starts, so the second
        // is placed 3 units to the side.
        SceneObject* enemy = Spawn(APART + Vector3{run ? 0.0f : 3.0f, 0, 0});
        ASSERT_NE(enemy, nullptr);
        auto* anim = enemy->GetComponent<Animator>();
        anim->SetBool("Run", run);
        // Half a second lets the chosen state take hold first, so that the trigger really is
        // pulled from running in one round and from attacking in the other.
        RunFrames(30);
        anim->SetTrigger("Die");
        RunFrames(90);
        EXPECT_EQ(anim->CurrentStateName(), content::EnemyStates::DIE) << run;
        EXPECT_LT(Local(*enemy, bones::HEAD).y, 0.6f) << run << ": the head is on the ground";
        EXPECT_LT(Local(*enemy, bones::BODY).y, 0.4f) << run;
        // Flips the flag that switches between running and attacking, which would bring the figure
        // back up if the death state had a way out through it.
        anim->SetBool("Run", !run);
        RunFrames(30);
        EXPECT_EQ(anim->CurrentStateName(), content::EnemyStates::DIE) << run << ": it stays down";
    }
}

// Records what the physics tells the object it sits on.
class Listener : public platform::Behaviour {
public:
    // Tags in the order of the reports, with repeats kept, so a test can tell one report from
    // several.
    std::vector<std::string> entered, exited, touched;

protected:
    void OnTriggerEnter(platform::Collider& other) override { entered.push_back(other.GetSceneObject().tag); }
    void OnTriggerExit(platform::Collider& other) override { exited.push_back(other.GetSceneObject().tag); }
    void OnContactEnter(platform::Contact& contact) override {
        // A contact may come without a collider on the other side; such a contact has no tag to
        // record and is passed over.
        if (contact.other) touched.push_back(contact.other->GetSceneObject().tag);
    }
};

TEST_F(EnemyContentTest, TheDetectorIsAnEightUnitTriggerThatSeesEnemiesComeAndGo) {
    Transform* found = player->GetTransform().Find(content::CharacterNames::ENEMY_DETECTOR);
    ASSERT_NE(found, nullptr);
    SceneObject& detector = found->GetSceneObject();
    // The player must hold the very component on this object, since a second detector elsewhere
    // would not share the trigger tested here.
    EXPECT_EQ(pc->enemyDetector.Get(), detector.GetComponent<EnemyDetector>());
    EXPECT_FALSE(platform::Physics::GetIgnoreLayerCollision(detector.Layer(), content::ENEMY_LAYER));
    EXPECT_TRUE(platform::Physics::GetIgnoreLayerCollision(detector.Layer(), content::TUTORIAL_ZONE_LAYER))
        << "its reach would set off every text zone nearby";
    auto* sphere = detector.GetComponent<platform::SphereCollider>();
    ASSERT_NE(sphere, nullptr);
    EXPECT_TRUE(sphere->IsTrigger());
    EXPECT_FLOAT_EQ(sphere->Radius(), 8);

    // An enemy walking in from outside the range is seen as it crosses it, and again as it leaves.
    auto* listener = detector.AddComponent<Listener>();
    const Vector3 centre = found->Position();
    // The capsule's radius counts towards the range: at 10 units ahead its near side is about 9.55
    // away, outside the 8, at 7 it is about 6.55 away, inside, and at 11 it is outside again.
    SceneObject* enemy = Spawn(centre + Vector3{0, -1, 10});
    ASSERT_NE(enemy, nullptr);
    RunPhysicsSteps(3);
    // Counts only the tag "Enemy", because the trigger may also meet other things in the scene.
    // Expecting exactly 1 later also shows that staying inside does not report the entry again.
    const auto seen = [&] { return std::count(listener->entered.begin(), listener->entered.end(), "Enemy"); };
    EXPECT_EQ(seen(), 0) << "10 units away is out of range";
    enemy->GetTransform().SetPosition(centre + Vector3{0, -1, 7});
    RunPhysicsSteps(3);
    EXPECT_EQ(seen(), 1);
    enemy->GetTransform().SetPosition(centre + Vector3{0, -1, 11});
    RunPhysicsSteps(3);
    EXPECT_EQ(std::count(listener->exited.begin(), listener->exited.end(), "Enemy"), 1);
}

TEST_F(EnemyContentTest, AnEnemyRunningIntoThePlayerFeelsTheContact) {
    SceneObject* enemy = Spawn(player->GetTransform().Position() + Vector3{0, 0, 3});
    ASSERT_NE(enemy, nullptr);
    auto* listener = enemy->AddComponent<Listener>();
    // First shows that nothing touches at 3 units, so that a contact found at the end must come
    // from the approach.
    RunPhysicsSteps(3);
    EXPECT_TRUE(std::find(listener->touched.begin(), listener->touched.end(), "Player") ==
                listener->touched.end());
    // As the agent moves it: a little every step, until the capsules meet.
    const Vector3 target = player->GetTransform().Position() + Vector3{0, 0, 0.9f};
    // The way from 3 to 0.9 units is 2.1 long and takes 21 steps of 0.1. The remaining steps hold
    // the enemy at the target, which gives the physics time to report the contact.
    for (int step = 0; step < 40; ++step) {
        const Vector3 at = enemy->GetTransform().Position();
        enemy->GetTransform().SetPosition(Vector3::MoveTowards(at, target, 0.1f));
        RunPhysicsSteps(1);
    }
    EXPECT_TRUE(std::find(listener->touched.begin(), listener->touched.end(), "Player") !=
                listener->touched.end());
}

TEST_F(EnemyContentTest, TheCharactersGunsFireAsTheGunDataFileSays) {
    // The file is read again into a table of its own, so the registered data is compared with the
    // file and not with itself.
    content::GunTable shipped;
    std::string error;
    ASSERT_TRUE(
        content::LoadGunTable(fs::path(ISLEHOLD_SOURCE_DIR) / "content/data/guns.json", shipped, error))
        << error;
    // Fatal, because the loop uses the file's index in the player's list as well.
    ASSERT_EQ(pc->weaponOrder.size(), shipped.guns.size());
    for (size_t g = 0; g < shipped.guns.size(); ++g) {
        const GunScriptable& gun = *shipped.guns[g];
        SCOPED_TRACE(gun.name);
        EXPECT_EQ(pc->weaponOrder[g], gun.name) << "the upgrade order is the file's";
        auto data = platform::Resources::Load<GunScriptable>(std::string("guns/") + gun.name);
        ASSERT_NE(data, nullptr);
        EXPECT_FLOAT_EQ(data->fireCooldown, gun.fireCooldown);
        EXPECT_FLOAT_EQ(data->bulletSpeed, gun.bulletSpeed);
        for (PlayerHand* hand : {pc->leftHand.Get(), pc->rightHand.Get()}) {
            // Entries are found by name, so the order of the equipment in a hand is free to differ
            // from the upgrade order.
            const auto entry = std::find_if(hand->equipments.begin(), hand->equipments.end(),
                                            [&](const auto& e) { return e.equipmentName == gun.name; });
            ASSERT_NE(entry, hand->equipments.end());
            auto* general = entry->equipment->GetComponent<GunGeneral>();
            ASSERT_NE(general, nullptr);
            // Compares which object is used, not its numbers: a private copy with equal values
            // would fail.
            EXPECT_EQ(general->gunProperties, data) << "the hand's gun reads the registered data";
        }
    }
}

// Needs only an engine and a folder for its files, not the island scene. GoogleTest builds a new
// fixture for each test, so each one starts with its own engine and folder.
class GunDataTest : public testing::Test {
protected:
    void SetUp() override { platform::Log::SetEcho(false); }
    // The echo setting is not part of the fixture, so it has to be switched on again for the tests
    // that follow.
    void TearDown() override { platform::Log::SetEcho(true); }
    fs::path Write(const std::string& text) {
        const fs::path file = dir / "guns.json";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned. Opening it also empties the file, so each case replaces the one
        // before.
        std::ofstream(file) << text;
        return file;
    }

    platform::Engine engine;
    testing_support::TempDir dir{"gundata"};
};

TEST_F(GunDataTest, EveryMistakeIsReportedWithTheFileTheGunAndTheReasonAndRegistersNoGun) {
    const std::string good = R"({"name": "pistol", "fireCooldown": 0.5, "bulletSpeed": 20})";
    // Puts the sound pistol first and the entry under test second. That is why the expected
    // messages name guns[1], and it lets each case check that the pistol was not registered ahead
    // of the error.
    const auto guns = [&good](const std::string& second) {
        return R"({"guns": [)" + good + ", " + second + "]}";
    };
    // Each case breaks one rule. The value 1e-320 is above zero as a double but below the smallest
    // float, so it turns into 0 when stored; a check made only on the double would let it through.
    const struct {
        const char* what;
        std::string text;
        std::string expected; // after "<file>: "
    } cases[] = {
        {"a zero cooldown", guns(R"({"name": "mac", "fireCooldown": 0, "bulletSpeed": 36})"),
         "guns[1].fireCooldown: must be greater than 0"},
        {"a negative speed", guns(R"({"name": "mac", "fireCooldown": 0.1, "bulletSpeed": -3})"),
         "guns[1].bulletSpeed: must be greater than 0"},
        {"a speed that no float tells from 0",
         guns(R"({"name": "mac", "fireCooldown": 0.1, "bulletSpeed": 1e-320})"),
         "guns[1].bulletSpeed: must be greater than 0"},
        {"a value missing", guns(R"({"name": "mac", "fireCooldown": 0.1})"),
         "guns[1].bulletSpeed: is missing"},
        {"a value in words", guns(R"({"name": "mac", "fireCooldown": "fast", "bulletSpeed": 36})"),
         "guns[1].fireCooldown: must be a number"},
        {"no name", guns(R"({"fireCooldown": 0.1, "bulletSpeed": 36})"), "guns[1].name: is missing"},
        {"a gun twice", guns(good), "guns[1].name: \"pistol\" is used by an earlier gun"},
        {"the axe's name", guns(R"({"name": "axe", "fireCooldown": 0.1, "bulletSpeed": 36})"),
         "guns[1].name: \"axe\" is the axe's name"},
        {"a name a save cannot keep", guns(R"({"name": "big gun", "fireCooldown": 0.1, "bulletSpeed": 36})"),
         "guns[1].name: \"big gun\" may hold only letters, digits and underscores"},
        {"a gun without a mesh", guns(R"({"name": "scorpio", "fireCooldown": 0.1, "bulletSpeed": 36})"),
         "guns[1].name: \"scorpio\" has no mesh in the game"},
        {"guns by name", R"({"guns": {"pistol": {"fireCooldown": 0.5, "bulletSpeed": 20}}})",
         "guns: must be an array"},
        {"no guns at all", R"({"guns": []})", "guns: must list at least one entry"},
        {"no list", R"({"weapons": []})", "guns: is missing"},
        {"not JSON", R"({"guns": [{"name": )", "(whole file): not valid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = Write(c.text);
        std::string error;
        EXPECT_FALSE(content::RegisterGuns(file, error));
        // rfind with position 0 looks only at the start, so this tests a prefix: the file, the
        // place and the reason must come first, and further detail may follow.
        EXPECT_EQ(error.rfind(file.string() + ": " + c.expected, 0), 0u) << error;
        EXPECT_EQ(platform::Resources::Load<GunScriptable>("guns/pistol"), nullptr)
            << "not even the good guns of a bad file are registered";
        EXPECT_EQ(platform::Resources::Load<content::GunTable>(content::GUN_TABLE_PATH), nullptr);
    }
    std::string error;
    // This file is never written, which takes the failure to opening it, before any parsing.
    EXPECT_FALSE(content::RegisterGuns(dir / "absent.json", error));
    EXPECT_NE(error.find("absent.json: cannot be opened"), std::string::npos) << error;
}

TEST_F(GunDataTest, AGoodFileRegistersItsGunsInItsOrder) {
    const fs::path file = Write(R"({"guns": [{"name": "mac", "fireCooldown": 0.3, "bulletSpeed": 10},
                                              {"name": "pistol", "fireCooldown": 0.2, "bulletSpeed": 12}]})");
    std::string error;
    ASSERT_TRUE(content::RegisterGuns(file, error)) << error;
    const auto table = content::FindGuns();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->guns.size(), 2u);
    EXPECT_EQ(table->guns[0]->name, "mac");
    EXPECT_EQ(table->guns[1]->name, "pistol");
    // Looking a gun up by name gives the same object the table lists, not a second copy with equal
    // values.
    EXPECT_EQ(content::GunData("pistol"), table->guns[1]);
    EXPECT_FLOAT_EQ(content::GunData("mac")->fireCooldown, 0.3f);
    EXPECT_EQ(content::GunData("scorpion"), nullptr) << "a gun the file leaves out is no gun of this game";
}

TEST_F(GunDataTest, TheShippedFileRegistersEveryGunEachFiringFasterThanTheOneBefore) {
    std::string error;
    ASSERT_TRUE(content::RegisterGuns(fs::path(ISLEHOLD_SOURCE_DIR) / "content/data/guns.json", error))
        << error;
    const auto table = content::FindGuns();
    ASSERT_NE(table, nullptr);
    ASSERT_FALSE(table->guns.empty());
    // Starts far above any real cooldown, so the first gun passes and sets the mark for the next.
    // The comparison is strict, so two guns with equal cooldowns fail.
    float cooldown = 1e9f;
    for (const auto& listed : table->guns) {
        auto gun = content::GunData(listed->name);
        ASSERT_NE(gun, nullptr) << listed->name;
        EXPECT_EQ(gun, listed);
        EXPECT_LT(gun->fireCooldown, cooldown) << gun->name << " fires faster than the gun before it";
        cooldown = gun->fireCooldown;
    }
}

// Drawn for real, offscreen (skipped where no GL 3.3 context can be made; failed under CI=true).
// With ISLEHOLD_SHOTS naming a folder, the frame is also written there.
class EnemyDrawnTest : public testing_support::DrawnIsland {};

TEST_F(EnemyDrawnTest, AnEnemyBesideTheCharacterShowsPurpleHideAndGlowingEyes) {
    SceneObject* player = engine->GetScene().FindObject(content::PLAYER_NAME);
    ASSERT_NE(player, nullptr);
    const SceneObject* original = platform::Resources::Load(content::FindBalance()->enemies.front().name);
    ASSERT_NE(original, nullptr);
    // Beside the character, turned to the camera behind it.
    SceneObject* enemy =
        platform::Instantiate(*original, player->GetTransform().Position() + Vector3{1.6f, 0, 0.6f},
                              Quaternion::Euler(0, 200, 0), nullptr);
    // The same switches as in Spawn, which belongs to the other fixture: without them the enemy
    // would turn or walk out of the spot the pixels are read from.
    enemy->GetComponent<Enemy>()->SetEnabled(false);
    enemy->GetComponent<platform::NavAgent>()->SetEnabled(false);
    enemy->GetComponent<Animator>()->SetBool("Run", false);
    RunFrames(20);

    std::vector<uint8_t> image;
    // A fatal check inside Shoot ends only Shoot. The wrapper ends this test too, so the pixels
    // below are never read from an image that was not captured.
    ASSERT_NO_FATAL_FAILURE(Shoot(image, "enemy-beside-character.png"));

    using testing_support::Pixel;
    // Judges by the relation between the channels, so shading may vary: (110, 60, 130) passes,
    // grey (100, 100, 100) fails as no channel leads green, and pale (200, 150, 220) fails because
    // its sum of 570 is over the limit.
    const auto isHide = [](Pixel p) { return p.b > p.g + 25 && p.r > p.g + 15 && p.r + p.g + p.b < 450; };
    // Strong green and red with little blue, such as (200, 230, 60). White fails on its blue, and
    // the same yellow darkened by half fails on its green.
    const auto isGlow = [](Pixel p) { return p.g > 200 && p.r > 150 && p.b < 120; };
    Transform* spine = enemy->GetTransform().Find(bones::SPINE);
    Transform* eyes = enemy->GetTransform().Find(std::string(bones::HEAD) + "/" + content::ENEMY_EYES);
    ASSERT_TRUE(spine && eyes);
    // The points are given in the bones' own axes, so they follow the pose. This one lies to one
    // side of the chest's middle and forward of the spine, on the side turned to the camera.
    const Pixel chest = AtWorld(image, spine->TransformPoint({0.15f, 0.3f, 0.23f}));
    EXPECT_TRUE(isHide(chest)) << chest.r << ", " << chest.g << ", " << chest.b;
    // Set 0.1 to the side, because the middle of the face lies between the eyes.
    const Pixel eye = AtWorld(image, eyes->TransformPoint({0.1f, 0.18f, 0.21f}));
    EXPECT_TRUE(isGlow(eye)) << eye.r << ", " << eye.g << ", " << eye.b;
}

} // namespace
