// The player's character in the real island scene, headless: the figure's parts, its animator graph
// played through frames (the direction and state parameters are set directly, as the controller
// does), the hand IK on each gun's grip, the guns themselves, and the figure drawn offscreen.
#include "tests/support/GameFixture.h"

#include "content/Character.h"
#include "content/CharacterAnimation.h"
#include "content/Equipment.h"
#include "content/Guns.h"
#include "content/InputAndCamera.h"
#include "content/Layers.h"
#include "game/economy/CompoundChecker.h"
#include "game/economy/Stacker.h"
#include "game/flow/LevelManager.h"
#include "game/player/GunGeneral.h"
#include "game/player/GunPivot.h"
#include "game/player/GunScriptable.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerHand.h"
#include "platform/animation/Animator.h"
#include "platform/core/SceneObject.h"
#include "platform/device/Device.h"
#include "platform/geometry/Mesh.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/UISystem.h"
#include "tests/support/DrawnIsland.h"
#include "tests/support/MathExpect.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using platform::Animator;
using platform::IKGoal;
using platform::MeshRenderer;
using platform::SceneObject;
using platform::Transform;
using platform::Vector3;
using testing_support::Near;
namespace bones = content::CharacterBones;
namespace names = content::EquipmentNames;

namespace {

// Every part a player should see on the figure, by its path from the character.
const char* const FIGURE_PARTS[] = {bones::BODY,    bones::SPINE,  bones::HEAD,       bones::SHOULDER_L,
                                    bones::ELBOW_L, bones::HAND_L, bones::SHOULDER_R, bones::ELBOW_R,
                                    bones::HAND_R,  bones::LEG_L,  bones::KNEE_L,     bones::LEG_R,
                                    bones::KNEE_R};

// Starts the real island for each test and looks up the player with its controller and animator.
// The three pointers are borrowed from the scene, so a test that restarts the island must fetch
// them again. Tests of clips and reach first switch the controller off and write the animator's
// parameters themselves; tests of touch control leave it running and send pointer events instead.
class CharacterTest : public testing_support::GameFixture {
protected:
    // The base class goes first, since the island is started on what it sets up. A failed ASSERT
    // in here makes the framework skip the test body, so the tests use the pointers without
    // checking them again.
    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_TRUE(StartIsland());
        player = engine->GetScene().FindObject(content::PLAYER_NAME);
        ASSERT_NE(player, nullptr);
        pc = player->GetComponent<PlayerController>();
        anim = player->GetComponent<Animator>();
        ASSERT_NE(pc, nullptr);
        ASSERT_NE(anim, nullptr);
    }

    Transform& Root() { return player->GetTransform(); }
    // A missing bone is recorded as a failure and the root is returned in its place, so the caller
    // still gets a valid reference and the test can go on to report more.
    Transform& Bone(const char* path) {
        Transform* bone = Root().Find(path);
        EXPECT_NE(bone, nullptr) << path;
        return bone ? *bone : Root();
    }
    // A point of a bone in the character's own axes (x right, z forward).
    Vector3 Local(const char* path) { return Root().InverseTransformPoint(Bone(path).Position()); }

    // The character's own logic writes the animator's parameters and IK goals every frame; tests of the
    // figure's clips and reach switch it off and set them themselves.
    void DriveTheAnimatorByHand() { pc->SetEnabled(false); }

    // Finds a hand's object by its equipment name, or returns null when the hand has no such
    // entry.
    static SceneObject* Entry(PlayerHand& hand, const std::string& name) {
        for (const PlayerHand::Equipment& entry : hand.equipments)
            if (entry.equipmentName == name) return entry.equipment.Get();
        return nullptr;
    }

    SceneObject* player = nullptr;
    PlayerController* pc = nullptr;
    Animator* anim = nullptr;
};

TEST_F(CharacterTest, TheLevelsPlayerIsAFigureOnTheAgreedBody) {
    EXPECT_EQ(OrvoTemplate::LevelManager::instance->pc.Get(), pc);
    EXPECT_EQ(player->tag, "Player");
    EXPECT_EQ(player->Layer(), content::PLAYER_LAYER);
    auto* body = player->GetComponent<platform::Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->IsKinematic());
    EXPECT_FALSE(body->UseGravity()) << "the movement step applies its own";
    EXPECT_EQ(body->Constraints(), platform::Rigidbody::FREEZE_ROTATION);
    auto* capsule = player->GetComponent<platform::CapsuleCollider>();
    ASSERT_NE(capsule, nullptr);
    EXPECT_FLOAT_EQ(capsule->Radius(), 0.5f);
    EXPECT_FLOAT_EQ(capsule->Height(), 2);
    // With a height of 2, a centre one unit up puts the capsule's bottom at 1 - 2 / 2 = 0, so the
    // character's origin is at its feet.
    EXPECT_TRUE(Near(capsule->Center(), {0, 1, 0}, 1e-6f));

    // Every part is drawn, and together they stand on the ground inside the capsule.
    float lowest = 1e9f, highest = -1e9f;
    // Takes the world box of every listed part and keeps the lowest and highest point of them all.
    // Sideways, both ends of each box must stay within 0.6 of the root, which is the capsule's
    // radius of 0.5 plus a little for sleeves and hands.
    for (const char* path : FIGURE_PARTS) {
        auto* renderer = Bone(path).GetSceneObject().GetComponent<MeshRenderer>();
        ASSERT_NE(renderer, nullptr) << path;
        EXPECT_TRUE(renderer->IsActiveAndEnabled()) << path;
        ASSERT_TRUE(renderer->GetMesh() && renderer->GetMesh()->TriangleCount() > 0) << path;
        const platform::Bounds b = renderer->WorldBounds();
        lowest = std::min(lowest, b.Min().y);
        highest = std::max(highest, b.Max().y);
        for (float x : {b.Min().x, b.Max().x})
            EXPECT_LE(std::abs(x - Root().Position().x), 0.6f) << path << " sticks out of the body";
    }
    EXPECT_NEAR(lowest, Root().Position().y, 0.03f) << "the shoes touch the ground";
    // The capsule ends at 2, so the figure must nearly fill it and may rise above it by less than
    // 0.3.
    EXPECT_GT(highest, Root().Position().y + 1.9f);
    EXPECT_LT(highest, Root().Position().y + 2.3f);

    // The face looks where the character runs (+z): the dark eyes are on the front of the head.
    const platform::Mesh& head = *Bone(bones::HEAD).GetSceneObject().GetComponent<MeshRenderer>()->GetMesh();
    int front = 0, back = 0;
    for (size_t i = 0; i < head.vertices.size(); ++i) {
        const platform::Color c = head.colors[i];
        // Vertices whose colour channels add up to more than 0.5 are skipped, so only nearly black
        // ones are counted. One dark vertex at z 0.1 or less is enough to fail the check for the
        // back.
        if (c.r + c.g + c.b > 0.5f) continue;
        (head.vertices[i].z > 0.1f ? front : back) += 1;
    }
    EXPECT_GT(front, 0);
    EXPECT_EQ(back, 0);
}

TEST_F(CharacterTest, EveryControllerFieldAndTheStackAreWired) {
    EXPECT_TRUE(pc->leftHand && pc->rightHand && pc->leftRotatePivot && pc->rightRotatePivot);
    EXPECT_NE(pc->leftHand.Get(), pc->rightHand.Get());
    EXPECT_TRUE(pc->lookIK && pc->healthbar && pc->healthPivot);
    // The fill hangs from the bar, so it turns with the bar towards the camera while its own scale
    // shows the health.
    EXPECT_EQ(pc->healthPivot->Parent(), pc->healthbar.Get());
    EXPECT_GT(pc->healthbar->Position().y, Bone(bones::HEAD).Position().y + 0.5f) << "above the cap";

    Stacker* stacker = pc->stacker.Get();
    ASSERT_NE(stacker, nullptr);
    EXPECT_EQ(stacker, player->GetComponent<Stacker>());
    EXPECT_EQ(stacker->maxStack, 10);
    EXPECT_GE(stacker->distBetweenStacks, 0.35f) << "pieces up to 0.35 tall must not overlap";
    EXPECT_LE(stacker->distBetweenStacks, 0.4f);
    ASSERT_TRUE(stacker->stackParent && stacker->globalParent);
    EXPECT_EQ(stacker->stackParent->ChildCount(), 0u) << "every child of the base reads as a piece";
    // Measured in the character's own axes, where forward is +z, so the result does not depend on
    // which way it faces.
    EXPECT_LT(Root().InverseTransformPoint(stacker->stackParent->Position()).z, -0.3f) << "on the back";
    EXPECT_EQ(stacker->globalParent->GetSceneObject().name, content::CharacterNames::STACK_FLIGHT);
    EXPECT_EQ(stacker->globalParent->Parent(), nullptr) << "at the scene root, not under the base";

    CompoundChecker* checker = stacker->compoundChecker.Get();
    ASSERT_NE(checker, nullptr);
    auto* trigger = checker->GetSceneObject().GetComponent<platform::SphereCollider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->IsTrigger());
    EXPECT_NEAR(trigger->Radius(), 1.0f, 0.2f);
    // A piece lying on the ground beside the feet is inside the trigger.
    const Vector3 centre = checker->GetTransform().TransformPoint(trigger->Center());
    // The test point is 0.7 to the side and 0.15 up, like a small piece beside the shoes. The
    // trigger's centre is brought into world space but its radius is used as it is, so the
    // comparison relies on the checker not being scaled.
    EXPECT_LT(Vector3::Distance(centre, Root().Position() + Vector3{0.7f, 0.15f, 0}), trigger->Radius());
}

// Runs the same checks on both hands from a small table. The name lists are compared in order, so
// a gun added to the data must appear in both hands at the same place, with the axe ahead of the
// guns on the right.
TEST_F(CharacterTest, EachHandHoldsItsEntriesUnderItsOwnPivotAndAllStartPutAway) {
    // Every gun of the guns' data, in its order; the right hand also holds the axe.
    const auto guns = content::FindGuns();
    ASSERT_NE(guns, nullptr);
    std::vector<std::string> gunNames;
    for (const auto& gun : guns->guns)
        gunNames.push_back(gun->name);
    EXPECT_EQ(pc->weaponOrder, gunNames) << "the upgrade order is the data's";
    std::vector<std::string> withAxe{names::AXE};
    withAxe.insert(withAxe.end(), gunNames.begin(), gunNames.end());
    struct Case {
        const char* hand;
        PlayerHand* playerHand;
        GunPivot* pivot;
        std::vector<std::string> entries;
    } cases[] = {
        {"left", pc->leftHand.Get(), pc->leftRotatePivot.Get(), gunNames},
        {"right", pc->rightHand.Get(), pc->rightRotatePivot.Get(), withAxe},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.playerHand && c.pivot) << c.hand;
        ASSERT_TRUE(c.pivot->gun && c.pivot->aimPos && c.pivot->idlePos) << c.hand;
        // The pivot's `gun` is the holder that the guns hang from, not a gun. It changes parent
        // between the idle and the aim anchor, and must begin at the idle one.
        EXPECT_EQ(c.pivot->gun->Parent(), c.pivot->idlePos.Get()) << c.hand << ": the holder rests idle";
        std::vector<std::string> names;
        for (const PlayerHand::Equipment& entry : c.playerHand->equipments) {
            names.push_back(entry.equipmentName);
            SceneObject* object = entry.equipment.Get();
            ASSERT_NE(object, nullptr) << c.hand << " " << entry.equipmentName;
            EXPECT_FALSE(object->ActiveSelf()) << c.hand << " " << entry.equipmentName;
            auto* gun = object->GetComponent<GunGeneral>();
            // The axe has no gun component, so it has to leave the loop here, before the checks
            // that read one.
            if (entry.equipmentName == names::AXE) {
                EXPECT_EQ(gun, nullptr);
                // The axe swings with the fist.
                EXPECT_EQ(object->GetTransform().Parent(), &c.playerHand->GetTransform());
                continue;
            }
            ASSERT_NE(gun, nullptr) << c.hand << " " << entry.equipmentName;
            EXPECT_TRUE(gun->gunProperties && gun->ikPosition && gun->firePoint) << entry.equipmentName;
            // Under the pivot's holder: a gun that hung from the hand would run from its own grip.
            EXPECT_EQ(object->GetTransform().Parent(), c.pivot->gun.Get())
                << c.hand << " " << entry.equipmentName;
        }
        EXPECT_EQ(names, c.entries) << c.hand;
        // -1 stands for no entry in hand, which agrees with all entries being inactive above.
        EXPECT_EQ(c.playerHand->currentEquipment, -1) << c.hand;
    }
}

// Sets a direction by hand, lets the blend settle and then watches the knees for a stride. The
// parameters are not reset between directions, so the figure keeps running and only its direction
// changes.
TEST_F(CharacterTest, RunningSwingsTheLegsInTurnInEveryDirectionAndIdleStandsStill) {
    DriveTheAnimatorByHand();
    const struct {
        const char* way;
        float x, y;
    } ways[] = {
        {"forward", 0, 1}, {"back", 0, -1}, {"right", 1, 0}, {"left", -1, 0}, {"diagonal", 0.7f, 0.7f}};
    for (const auto& way : ways) {
        anim->SetFloat("MoveX", way.x);
        anim->SetFloat("MoveY", way.y);
        anim->SetBool("Run", true);
        // Enough frames for the blend into the run to finish; samples taken earlier would mix in
        // the previous pose.
        RunFrames(20);
        EXPECT_EQ(anim->CurrentStateName(), content::CharacterStates::RUN) << way.way;
        // Over a stride each knee passes the other both ways, sideways too.
        float ahead = -1e9f, behind = 1e9f, bob = 0, lowHips = 1e9f;
        for (int frame = 0; frame < 40; ++frame) {
            RunFrames(1);
            const Vector3 l = Local(bones::KNEE_L), r = Local(bones::KNEE_R);
            // Positive while the left knee is in front and negative while the right one is.
            // Keeping both extremes proves that the legs really alternate: a figure stuck with one
            // leg forward would reach only one of the limits.
            const float spread = l.z - r.z;
            ahead = std::max(ahead, spread);
            behind = std::min(behind, spread);
            const float hips = Local(bones::BODY).y;
            lowHips = std::min(lowHips, hips);
            // The largest rise above the lowest point seen so far. Hip heights of 0.90, 0.87 and
            // 0.91 give 0.91 - 0.87 = 0.04, while hips that only sink give 0.
            bob = std::max(bob, hips - lowHips);
        }
        EXPECT_GT(ahead, 0.12f) << way.way << ": the left leg swings past the right";
        EXPECT_LT(behind, -0.12f) << way.way << ": and the right past the left";
        EXPECT_GT(bob, 0.02f) << way.way << ": the hips bob";
    }

    anim->SetBool("Run", false);
    RunFrames(30);
    EXPECT_EQ(anim->CurrentStateName(), content::CharacterStates::IDLE);
    // Checked on each of 60 frames and not just at the end, so a leg that still moves now and then
    // is caught. The knees must be level from front to back and mirror each other from side to
    // side.
    for (int frame = 0; frame < 60; ++frame) {
        RunFrames(1);
        const Vector3 l = Local(bones::KNEE_L), r = Local(bones::KNEE_R);
        EXPECT_NEAR(l.z, r.z, 0.05f) << "standing, frame " << frame;
        EXPECT_NEAR(l.x, -r.x, 0.05f) << "standing, frame " << frame;
    }
}

// Played with a finger: the drag that moves the character runs the figure, and lifting it stands it.
TEST_F(CharacterTest, AHeldJoystickRunsTheFigureAndReleasingItStandsItStill) {
    // The controller stays on here, so the whole path is covered: pointer events, movement,
    // animator parameters and finally the pose.
    platform::UISystem& ui = platform::UISystem::Get();
    const platform::Vector2 press{270, 380};
    ui.QueuePointerDown(0, press);
    // A frame between the press and the move, so that the press is handled first and the move then
    // counts as a drag away from it.
    RunFrames(1);
    ui.QueuePointerMove(0, press + platform::Vector2{-100, 0}); // screen left: world -x
    RunFrames(20);
    EXPECT_EQ(anim->CurrentStateName(), content::CharacterStates::RUN);
    // MoveY is measured along the character's own facing. Running to world -x still gives a value
    // near 1, because the figure has turned that way.
    EXPECT_GT(anim->GetFloat("MoveY"), 0.8f) << "running the way it faces";
    float ahead = -1e9f, behind = 1e9f;
    for (int frame = 0; frame < 40; ++frame) {
        RunFrames(1);
        const float spread = Local(bones::KNEE_L).z - Local(bones::KNEE_R).z;
        ahead = std::max(ahead, spread);
        behind = std::min(behind, spread);
    }
    EXPECT_GT(ahead, 0.12f);
    EXPECT_LT(behind, -0.12f);
    // By now about 60 frames have passed since the drag began, roughly one second of running.
    EXPECT_LT(Root().Position().x, -2.5f) << "and the figure went where the finger pointed";

    ui.QueuePointerUp(0, press + platform::Vector2{-100, 0});
    RunFrames(30);
    EXPECT_EQ(anim->CurrentStateName(), content::CharacterStates::IDLE);
}

// Records where the right hand is at each call of the event, then compares the number of calls
// with the number of swings played.
TEST_F(CharacterTest, ChoppingCallsTheBuildingEventOncePerSwingAsTheAxeCrossesTheFront) {
    DriveTheAnimatorByHand();
    struct Swings {
        std::vector<Vector3> hand; // the right hand at each call, in the character's axes
    } swings;
    Transform* root = &Root();
    Transform* hand = &Bone(bones::HAND_R);
    // Bundles the pointers so the callback can copy them as one value. They point at locals of
    // this test, so the event must not fire once the test body has returned.
    struct Capture {
        Swings* swings;
        Transform* root;
        Transform* hand;
    } capture{&swings, root, hand};
    anim->RegisterEvent("InvokeBuildingEvent", platform::Callback(anim, [capture] {
                            capture.swings->hand.push_back(
                                capture.root->InverseTransformPoint(capture.hand->Position()));
                        }));

    // A trigger stays set until a transition uses it. A leftover "Reset" could end the chop as
    // soon as it begins, so it is cleared first.
    anim->ResetTrigger("Reset");
    anim->SetTrigger("TreeCut");
    RunFrames(12); // past the blend into the swing
    EXPECT_EQ(anim->CurrentStateName(), content::CharacterStates::CHOP);
    // Frames in one swing at 60 frames a second, with any fraction cut off: a swing of 0.8 seconds
    // would give 48.
    const int framesPerSwing = static_cast<int>(content::CHOP_SECONDS * 60);
    // Three whole periods hold three hits wherever in the swing the count begins, so the 12 frames
    // already played do not matter as long as no hit fell inside them.
    RunFrames(3 * framesPerSwing);
    ASSERT_EQ(swings.hand.size(), 3u) << "three swings, three hits";
    for (const Vector3& at : swings.hand) {
        EXPECT_GT(at.z, 0.3f) << "the hit lands in front of the character: " << at;
        EXPECT_LT(std::abs(at.x), 0.35f) << at;
    }
    // Between hits the arm winds up to the right, away from the trunk.
    float widest = 0;
    // Plays exactly one more swing while looking for the widest reach to the right, which is why a
    // fourth hit is expected afterwards.
    for (int frame = 0; frame < framesPerSwing; ++frame) {
        RunFrames(1);
        widest = std::max(widest, Local(bones::HAND_R).x);
    }
    EXPECT_GT(widest, 0.45f);
    EXPECT_EQ(swings.hand.size(), 4u);

    // Leaving the tree ends the swings.
    anim->SetTrigger("Reset");
    RunFrames(20);
    EXPECT_EQ(anim->CurrentStateName(), content::CharacterStates::IDLE);
    // Taken after the blend out of the chop, since a hit that falls during the blend is allowed.
    // From here on the number must not change.
    const size_t hits = swings.hand.size();
    RunFrames(3 * framesPerSwing);
    EXPECT_EQ(swings.hand.size(), hits);
    EXPECT_FALSE(anim->IsTriggerSet("Reset")) << "consumed by leaving the chop";
}

// Brings the figure into each state, kills it, and then tries to wake it with the inputs that
// would normally start a chop or a run.
TEST_F(CharacterTest, DyingLaysTheFigureDownFromWhateverItWasDoing) {
    const struct {
        const char* doing;
        bool run;
        bool chop;
    } cases[] = {{"standing", false, false}, {"running", true, false}, {"chopping", false, true}};
    for (const auto& c : cases) {
        // Death cannot be left, so each case needs a new island. The restart makes the pointers
        // from SetUp stale; all three are fetched again, and the new controller must then be
        // switched off in its turn.
        RestartIsland();
        player = engine->GetScene().FindObject(content::PLAYER_NAME);
        ASSERT_NE(player, nullptr);
        anim = player->GetComponent<Animator>();
        pc = player->GetComponent<PlayerController>();
        DriveTheAnimatorByHand();
        anim->SetBool("Run", c.run);
        anim->SetFloat("MoveY", c.run ? 1.0f : 0.0f);
        if (c.chop) anim->SetTrigger("TreeCut");
        RunFrames(30);
        anim->SetTrigger("Die");
        // A second and a half, so that the fall has played out before the heights are measured.
        RunFrames(90);
        EXPECT_EQ(anim->CurrentStateName(), content::CharacterStates::DIE) << c.doing;
        EXPECT_LT(Local(bones::BODY).y, 0.4f) << c.doing << ": the hips are on the ground";
        EXPECT_LT(Local(bones::HEAD).y, 0.6f) << c.doing << ": and so is the head";
        // Nothing gets a dead character up again.
        anim->SetTrigger("TreeCut");
        // Flips the run flag instead of just setting it: a figure that stood is told to run, and
        // one that ran is told to stop. Neither may get it out of the death state.
        anim->SetBool("Run", !c.run);
        RunFrames(30);
        EXPECT_EQ(anim->CurrentStateName(), content::CharacterStates::DIE) << c.doing;
    }
}

// Goes through four poses, both hands and all guns in the upgrade order, with the hand goals set
// as the controller would set them. What is measured is the largest gap between the hand bone and
// the grip.
TEST_F(CharacterTest, TheHandsReachEveryGunsGripInBothPosesStandingAndRunning) {
    DriveTheAnimatorByHand();
    struct Side {
        const char* name;
        IKGoal goal;
        PlayerHand* hand;
        GunPivot* pivot;
        const char* handBone;
    } sides[] = {
        {"left", IKGoal::LeftHand, pc->leftHand.Get(), pc->leftRotatePivot.Get(), bones::HAND_L},
        {"right", IKGoal::RightHand, pc->rightHand.Get(), pc->rightRotatePivot.Get(), bones::HAND_R}};
    const struct {
        const char* pose;
        bool aim;
        bool run;
    } poses[] = {{"idle", false, false},
                 {"aim", true, false},
                 {"idle running", false, true},
                 {"aim running", true, true}};
    for (const auto& pose : poses) {
        anim->SetBool("Run", pose.run);
        anim->SetFloat("MoveY", pose.run ? 1.0f : 0.0f);
        for (const Side& side : sides) {
            Transform& holder = *side.pivot->gun;
            // Where the pivot's tweens leave the holder.
            holder.SetParent(pose.aim ? side.pivot->aimPos.Get() : side.pivot->idlePos.Get(), false);
            // The holder was attached without keeping its world place. Clearing its local position
            // and rotation puts it exactly on the anchor, where a finished tween would leave it.
            holder.SetLocalPosition({});
            holder.SetLocalRotation(platform::Quaternion::Identity());
            for (const std::string& gunName : pc->weaponOrder) {
                SceneObject* gun = Entry(*side.hand, gunName);
                ASSERT_NE(gun, nullptr);
                gun->SetActive(true);
                Transform& grip = *gun->GetComponent<GunGeneral>()->ikPosition;
                float worst = 0;
                // The goals are written again before each frame because the grip moves with the
                // body, above all while running; a goal set once would soon lag behind. The gap
                // counts from the first frame, so the hand gets no time to settle.
                for (int frame = 0; frame < 24; ++frame) {
                    anim->SetIKPosition(side.goal, grip.Position());
                    anim->SetIKRotation(side.goal, grip.Rotation());
                    anim->SetIKPositionWeight(side.goal, 1);
                    anim->SetIKRotationWeight(side.goal, 1);
                    RunFrames(1);
                    worst =
                        std::max(worst, Vector3::Distance(Bone(side.handBone).Position(), grip.Position()));
                }
                EXPECT_LT(worst, 0.03f) << side.name << " hand, " << gunName << ", " << pose.pose;
                // Put away again so that only one gun is out at a time, as in the game.
                gun->SetActive(false);
            }
            // Releases this hand before the other side is tested; with the weights left at 1 it
            // would keep reaching for a gun that is already put away.
            anim->SetIKPositionWeight(side.goal, 0);
            anim->SetIKRotationWeight(side.goal, 0);
        }
    }
}

// Collects measurements of each gun from the right hand's copy, then compares them. The grip must
// lie within 0.05 of the gun's origin, so the mesh bounds can be read as distances from the hand:
// `lowest` is how far something hangs below it and `rearmost` how far something reaches behind it.
TEST_F(CharacterTest, TheThreeGunsDifferInLengthMagazineAndStock) {
    struct Look {
        std::string name;
        float length, lowest, rearmost, muzzle;
        size_t vertices;
        const platform::Mesh* mesh;
        float cooldown;
    };
    std::vector<Look> looks;
    for (const std::string& gunName : pc->weaponOrder) {
        SceneObject* right = Entry(*pc->rightHand, gunName);
        SceneObject* left = Entry(*pc->leftHand, gunName);
        ASSERT_TRUE(right && left) << gunName;
        const auto& mesh = right->GetComponent<MeshRenderer>()->GetMesh();
        ASSERT_TRUE(mesh) << gunName;
        // Compares the mesh pointers, not their contents: two equal copies would fail.
        EXPECT_EQ(left->GetComponent<MeshRenderer>()->GetMesh(), mesh)
            << gunName << ": both hands share the shape";
        const auto* gun = right->GetComponent<GunGeneral>();
        const platform::Bounds& b = mesh->GetBounds();
        // Bullets leave from the front of the barrel, along the gun.
        const Vector3 muzzle = gun->firePoint->LocalPosition();
        EXPECT_NEAR(muzzle.z, b.Max().z, 0.03f) << gunName;
        // A dot product above 0.999 allows an angle of about 2.5 degrees between the shot and the
        // barrel.
        EXPECT_GT(Vector3::Dot(gun->firePoint->Forward(), right->GetTransform().Forward()), 0.999f)
            << gunName;
        EXPECT_LT(gun->ikPosition->LocalPosition().Magnitude(), 0.05f)
            << gunName << ": the grip is at the handle";
        looks.push_back({gunName, b.Size().z, b.Min().y, b.Min().z, muzzle.z, mesh->vertices.size(),
                         mesh.get(), gun->gunProperties->fireCooldown});
    }
    // An unknown name is recorded as a failure and answered with the first gun, so the reference
    // stays valid. That needs a list that is not empty, which the size check before the first call
    // makes sure of.
    const auto look = [&looks](const char* name) -> const Look& {
        const auto found =
            std::find_if(looks.begin(), looks.end(), [name](const Look& l) { return l.name == name; });
        EXPECT_NE(found, looks.end()) << name;
        return found == looks.end() ? looks.front() : *found;
    };
    ASSERT_GE(looks.size(), 3u);
    const Look &pistol = look("pistol"), &mac = look("mac"), &scorpion = look("scorpion");
    // The margin of 0.08 asks for a difference a player can see, not merely one that is greater
    // than zero.
    EXPECT_LT(pistol.length + 0.08f, mac.length);
    EXPECT_LT(mac.length + 0.08f, scorpion.length);
    EXPECT_LT(mac.lowest, pistol.lowest - 0.08f) << "the mac's long magazine hangs below the grip";
    EXPECT_LT(scorpion.rearmost, -0.25f) << "the scorpion has a stock";
    for (const Look* gun : {&pistol, &mac})
        EXPECT_GT(gun->rearmost, -0.1f) << gun->name << " has no stock";
    // Starting the inner loop at a + 1 compares each pair once and never a gun with itself.
    // Separate mesh objects could still hold the same shape, so the vertex counts must differ as
    // well.
    for (size_t a = 0; a < looks.size(); ++a)
        for (size_t b = a + 1; b < looks.size(); ++b) {
            EXPECT_NE(looks[a].mesh, looks[b].mesh);
            EXPECT_NE(looks[a].vertices, looks[b].vertices) << looks[a].name << " and " << looks[b].name;
            EXPECT_NE(looks[a].cooldown, looks[b].cooldown) << looks[a].name << " and " << looks[b].name;
        }
}

// The bar turned to the camera, as the character turns it every frame.
TEST_F(CharacterTest, TheHealthFillShrinksTowardsTheBarsLeftEndOnScreen) {
    platform::Camera* camera = platform::Camera::Main();
    ASSERT_NE(camera, nullptr);
    // No frame runs after this, so the bar keeps the turn given here while the scale is changed
    // below.
    pc->healthbar->LookAt(camera->GetTransform().Position());
    auto* fill = pc->healthPivot->GetSceneObject().GetComponent<MeshRenderer>();
    auto* back = pc->healthbar->Find("Background")->GetSceneObject().GetComponent<MeshRenderer>();
    ASSERT_TRUE(fill && back);
    // Projects the two opposite corners of the world box and sorts them by screen x, because the
    // corner with the smaller world coordinates may end up on the right of the picture.
    const auto screenSpan = [&](const MeshRenderer& r) {
        const platform::Bounds b = r.WorldBounds();
        const float x0 = camera->WorldToScreenPoint(b.Min()).x, x1 = camera->WorldToScreenPoint(b.Max()).x;
        return std::pair{std::min(x0, x1), std::max(x0, x1)};
    };
    const auto [backLeft, backRight] = screenSpan(*back);
    const struct { float health; } shares[] = {{1}, {0.5f}, {0.1f}};
    for (const auto& share : shares) {
        // Only the x scale carries the health; the zero in z keeps the fill flat.
        pc->healthPivot->SetLocalScale({share.health, 1, 0});
        const auto [left, right] = screenSpan(*fill);
        // Both limits are shares of the bar's width on screen. If the bar is 200 pixels wide and
        // the health is 0.5, the left end may be off by 10 pixels and the width must be 100 give
        // or take 12. A fill that shrank towards its middle would have its left end 50 pixels off.
        EXPECT_NEAR(left, backLeft, (backRight - backLeft) * 0.05f) << share.health;
        EXPECT_NEAR(right - left, (backRight - backLeft) * share.health, (backRight - backLeft) * 0.06f)
            << share.health;
    }
}

// Drawn for real, offscreen (skipped where no GL 3.3 context can be made; failed under CI=true).
// With ISLEHOLD_SHOTS naming a folder, the idle and running frames are also written there.
class CharacterDrawnTest : public testing_support::DrawnIsland {};

TEST_F(CharacterDrawnTest, TheCapAndShirtShowFromTheCameraStandingAndRunning) {
    SceneObject* player = engine->GetScene().FindObject(content::PLAYER_NAME);
    ASSERT_NE(player, nullptr);
    Transform& root = player->GetTransform();
    using testing_support::Pixel;
    // Asks for a strong blue that clearly beats red, not for one exact colour, so shading does not
    // matter. A pixel of 40, 80, 200 passes, while white fails because its blue does not exceed
    // its red. The shirt test does the same for red against both other channels.
    const auto isCap = [](Pixel p) { return p.b > 150 && p.b > p.r + 80; };
    const auto isShirt = [](Pixel p) { return p.r > 130 && p.r > p.g + 60 && p.r > p.b + 60; };

    std::vector<uint8_t> idle;
    Shoot(idle, "character-idle.png");
    Transform* head = root.Find(bones::HEAD);
    Transform* shoulder = root.Find(bones::SHOULDER_R);
    ASSERT_TRUE(head && shoulder);
    // The point is given in the head's own axes, on the upper part of the cap, and is then looked
    // up in the picture through its world position.
    const Vector3 capTop = head->TransformPoint({0.12f, 0.44f, 0});
    const Pixel cap = AtWorld(idle, capTop);
    EXPECT_TRUE(isCap(cap)) << cap.r << ", " << cap.g << ", " << cap.b;
    const Pixel sleeve = AtWorld(idle, shoulder->TransformPoint({0, -0.05f, 0}));
    EXPECT_TRUE(isShirt(sleeve)) << sleeve.r << ", " << sleeve.g << ", " << sleeve.b;

    auto* anim = player->GetComponent<Animator>();
    anim->SetBool("Run", true);
    anim->SetFloat("MoveY", 1);
    RunFrames(20);
    std::vector<uint8_t> running;
    Shoot(running, "character-running.png");
    // The point is worked out again from the head, which has moved since the first picture.
    const Pixel runningCap = AtWorld(running, head->TransformPoint({0.12f, 0.44f, 0}));
    EXPECT_TRUE(isCap(runningCap)) << runningCap.r << ", " << runningCap.g << ", " << runningCap.b;
}

} // namespace

// A crowd can squeeze the character through a shore wall onto the sand's lip outside it. Walking off
// that lip drops it into the sea, where no finger could bring it back: it comes back where it started
// and runs on from there.
TEST_F(CharacterTest, ACharacterThatFallsIntoTheSeaComesBackWhereItStarted) {
    // Lets the character settle on the ground first, so that the recorded start is a resting
    // place.
    RunFrames(5);
    const Vector3 start = Root().Position();
    // Outside the home island's south wall, over the water, walking further out.
    Root().SetPosition({start.x, 0.3f, -7.4f});
    // The finger keeps pulling out to sea for the whole fall, so the return has to work against
    // input that is still held.
    platform::UISystem& ui = platform::UISystem::Get();
    const platform::Vector2 press{270, 380};
    ui.QueuePointerDown(0, press);
    RunFrames(1);
    ui.QueuePointerMove(0, press + platform::Vector2{0, -100}); // screen down: world -z, out to sea
    float lowest = 1e9f;
    // Ends as soon as the character is back north of z = -6, or after two seconds if it never
    // returns. The lowest height is kept along the way, since the position at the end cannot show
    // that it fell at all.
    for (int frame = 0; frame < 120 && Root().Position().z < -6; ++frame) {
        RunFrames(1);
        lowest = std::min(lowest, Root().Position().y);
    }
    EXPECT_LT(lowest, 0) << "it fell off the lip";
    // Checked right after the loop with the finger still down, before the character can run far
    // from where it was put back.
    EXPECT_TRUE(Near(Root().Position(), start, 0.5f)) << "back at the start";
    // Lifted before the last wait; a held drag would go on steering it towards the south shore.
    ui.QueuePointerUp(0, press + platform::Vector2{0, -100});
    RunFrames(60);
    // A second later it must still be on land, which shows that it came back onto solid ground and
    // not into another fall.
    EXPECT_GT(Root().Position().y, -0.1f) << "standing on the island again";
    EXPECT_GT(Root().Position().z, -6.0f);
}
