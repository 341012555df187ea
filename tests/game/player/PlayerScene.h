/*
 * Tests derive from the fixture, call Build, then steer the player with queued pointer events and
 * fixed-length frames and read the outcome through the stored references. Build creates the
 * managers, input area, camera, ground and player inside one scene batch, links them and plays a
 * first frame, so helpers that touch the player or the building layer need it to have run. The
 * player is wired bottom up: bones before the animator's arms, pivots before the hands that hang
 * guns on them, the controller last. Test buildings and the level's end event append to one shared
 * journal, which lets a test check their relative order, while the test guns count their calls.
 */
#pragma once
// A hand-built play scene around the character: the input area on a canvas, a camera, the level and
// data managers, a static ground, and the character as the game builds it (body, capsule, animator
// with its run, chop and death states, hands with an axe and the three guns, two gun pivots, a look
// point and a health bar). Buildings and enemies are added by the tests.
#include "tests/support/GameFixture.h"
#include "tests/support/MathExpect.h"

#include "content/CharacterAnimation.h"
#include "content/Layers.h"
#include "game/economy/IBuilding.h"
#include "game/flow/DataManager.h"
#include "game/flow/LevelManager.h"
#include "game/input/CameraManager.h"
#include "game/input/InputManager.h"
#include "game/player/GunBase.h"
#include "game/player/GunPivot.h"
#include "game/player/IEquipment.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerHand.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

#include <memory>
#include <string>
#include <vector>

namespace player_scene {

using namespace platform;

// A gun that counts what the hands and the weapons step ask of it.
class CountingGun : public GunBase, public IEquipment {
public:
    // Both counters start at zero and are not reset here, so a later check has to allow for calls
    // made earlier in the test.
    int fires = 0;
    int equips = 0;
    void Fire() override { ++fires; }
    void Equip() override { ++equips; }
};

// A building that writes down every call it gets; optionally stops the player when entered, as the
// gun building does when it opens the shop.
class JournalBuilding : public BuildingBehaviour {
public:
    // Borrowed, not owned, and written through without a null check, so it must be set before the
    // player can touch the building. AddBuilding points it at the fixture's journal.
    std::vector<std::string>* journal = nullptr;
    bool stopsPlayer = false;

    // The entry is written before the player is stopped, so it precedes anything that stopping
    // might add to the journal. A building named "Tree" writes "Tree entered".
    void OnPlayerEntered(PlayerController& pc) override {
        journal->push_back(GetSceneObject().name + " entered");
        if (stopsPlayer) pc.SetMoveState(false);
    }
    // Leaving only records the call; a player stopped on entry is not released here.
    void OnPlayerExited(PlayerController&) override { journal->push_back(GetSceneObject().name + " exited"); }
};

// Makes a new graph on each call, so scenes share no animator data. Idle and Run follow one bool,
// while Chop and Die are entered by trigger from whatever state is playing.
inline std::shared_ptr<AnimatorController> PlayerGraph() {
    auto graph = std::make_shared<AnimatorController>("Player");
    // Nothing else here declares the parameters that the blend and the transitions below name, so
    // they must come from this call.
    content::AddCharacterParameters(*graph);
    // Both keys hold the same lean, so a clip is a still pose and the angle of "Body" tells which
    // one plays: 0 idle, 10 run, 20 chop, 90 die. The two sideways runs share 5 and cannot be told
    // apart this way.
    const auto pose = [](const char* name, float lean) {
        auto clip = std::make_shared<AnimationClip>(name, 0.5f);
        clip->RotationEuler("Body", 0, {lean, 0, 0}).RotationEuler("Body", 1, {lean, 0, 0});
        return clip;
    };
    graph->AddState("Idle", pose("idle", 0));
    // Forward sits at (0, 1) and the sides at (1, 0) and (-1, 0); there is no clip for moving
    // backwards.
    graph->AddBlend2D(
        "Run", "MoveX", "MoveY",
        {{pose("run", 10), {0, 1}}, {pose("runRight", 5), {1, 0}}, {pose("runLeft", 5), {-1, 0}}});
    // Kept in a variable because, unlike the other clips, it gets an event before it goes into the
    // graph.
    auto chop = pose("chop", 20);
    chop->Event(0.5f, "InvokeBuildingEvent");
    graph->AddState("Chop", chop);
    graph->AddState("Die", pose("die", 90), 1, false);
    graph->AddTransition("Idle", "Run").WhenBool("Run", true);
    graph->AddTransition("Run", "Idle").WhenBool("Run", false);
    graph->AddAnyStateTransition("Chop").WhenTrigger("TreeCut");
    // This is the one way from Chop back to Idle: without the Reset trigger the character does not
    // return to it.
    graph->AddTransition("Chop", "Idle").WhenTrigger("Reset");
    graph->AddAnyStateTransition("Die").WhenTrigger("Die");
    return graph;
}

class PlayerScene : public testing_support::GameFixture {
public:
    // This scene's own guns, in upgrade order.
    static inline const std::vector<std::string> GUNS{"pistol", "mac", "scorpion"};

protected:
    static constexpr float STEP = 0.02f;      // one physics step per frame
    static constexpr Vector2 PRESS{270, 400}; // screen pixels
    // Read from the input manager, so tests that drag by the full range follow when that range
    // changes.
    static constexpr float FULL = OrvoTemplate::InputManager::JOYSTICK_RANGE;

    Ref<OrvoTemplate::InputManager> input;
    Ref<OrvoTemplate::LevelManager> level;
    Ref<OrvoTemplate::DataManager> data;
    Ref<PlayerController> pc;
    Ref<Rigidbody> body;
    Ref<Animator> animator;
    Ref<PlayerHand> leftHand, rightHand;
    Ref<GunPivot> leftPivot, rightPivot;
    Ref<Transform> lookIK, healthbar, healthPivot, camera;
    std::vector<std::string> journal; // buildings' calls and end-of-run events, in order
    // Stays -1 until Build has looked the layer up, so AddBuilding must not be called before
    // Build.
    int buildingLayer = -1;

    void SetUp() override {
        GameFixture::SetUp();
        // A finished tutorial keeps the store as it is at start-up.
        Prefs::SetInt("tutorial", 1);
    }

    // Builds the scene and plays the first frame, so every start hook ran.
    void Build(Vector3 playerAt = {0, 0, 0}) {
        // The names have to be registered first, because the next line looks one of them up.
        content::NameLayers();
        buildingLayer = LayerMask::NameToLayer("Building");
        Scene& scene = engine->GetScene();
        // Everything up to EndBatch is wired before the first frame, so the start hooks find the
        // hands, pivots and level->pc already set.
        scene.BeginBatch();
        BuildManagers();
        BuildInput();
        BuildCamera();
        BuildGround();

        BuildPlayer(playerAt);
        // The level manager is made before the player exists, so the link can only be set here.
        level->pc = pc;
        scene.EndBatch();
        // The listener keeps a plain pointer into the fixture, so the event must not fire once the
        // fixture is gone. It is added before the first frame, so an end in that frame is recorded
        // too.
        std::vector<std::string>* j = &journal;
        level->endGameEvent.Add([j](bool success) { j->push_back(success ? "end success" : "end fail"); });
        engine->RunFrame(STEP);
    }

    // Leaves the level without a player; Build links them later, and a test that calls this by
    // itself has to do the same.
    void BuildManagers() {
        data = SceneObject::Create("DataManager")->AddComponent<OrvoTemplate::DataManager>();
        level = SceneObject::Create("LevelManager")->AddComponent<OrvoTemplate::LevelManager>();
    }
    // The canvas with the input area stretched over it; returns the canvas.
    SceneObject& BuildInput() {
        SceneObject* canvas = SceneObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        RectTransform::Ensure(*canvas);
        // The area is a child of the canvas and fills it, so a finger can be dragged anywhere on
        // the canvas without leaving it.
        SceneObject* area = SceneObject::Create("InputArea", &canvas->GetTransform());
        RectTransform::Ensure(*area).Stretch();
        area->AddComponent<Graphic>();
        input = area->AddComponent<OrvoTemplate::InputManager>();
        return *canvas;
    }
    // High behind the start, looking at it.
    void BuildCamera() {
        SceneObject* cam = SceneObject::Create("Main Camera");
        cam->tag = "MainCamera";
        // The position must be set before LookAt, which aims from where the camera stands. From 12
        // up and 8 back the view tilts down about 56 degrees and faces +z along the ground.
        cam->GetTransform().SetPosition({0, 12, -8});
        cam->GetTransform().LookAt(Vector3::Zero());
        cam->AddComponent<Camera>();
        cam->AddComponent<OrvoTemplate::CameraManager>();
        camera = &cam->GetTransform();
    }
    // A static slab whose top is at y = 0.
    SceneObject& BuildGround() {
        SceneObject* ground = SceneObject::Create("Ground");
        ground->SetLayer(content::GROUND_LAYER);
        ground->GetTransform().SetPosition({0, -0.5f, 0});
        // Centred on the origin, 60 wide reaches 30 units each way in x and z, so a test that
        // walks farther leaves the slab.
        ground->AddComponent<BoxCollider>()->SetSize({60, 1, 60});
        return *ground;
    }

    // The order matters: SetArm names bones made in the loop, and each hand needs the gun holder
    // of its pivot.
    void BuildPlayer(Vector3 at) {
        SceneObject* root = SceneObject::Create("Player");
        root->tag = "Player";
        root->SetLayer(content::PLAYER_LAYER);
        root->GetTransform().SetPosition(at);
        body = root->AddComponent<Rigidbody>();
        // With rotation frozen contacts cannot tip or turn the body, and without gravity it is not
        // pulled down from the height the test chose.
        body->SetConstraints(Rigidbody::FREEZE_ROTATION);
        body->SetUseGravity(false);
        auto* capsule = root->AddComponent<CapsuleCollider>();
        capsule->SetRadius(0.5f);
        capsule->SetHeight(2);
        // Half of the height 2 above and below y = 1 spans 0 to 2, so the root's origin is at the
        // feet.
        capsule->SetCenter({0, 1, 0});
        // The clips in PlayerGraph address this child by name; renaming it here alone would leave
        // them nothing to rotate.
        SceneObject::Create("Body", &root->GetTransform());
        for (bool left : {true, false}) {
            const float side = left ? -1.0f : 1.0f;
            SceneObject* shoulder = SceneObject::Create(left ? "ArmL" : "ArmR", &root->GetTransform());
            shoulder->GetTransform().SetLocalPosition({0.3f * side, 1.5f, 0});
            SceneObject* elbow = SceneObject::Create("Forearm", &shoulder->GetTransform());
            elbow->GetTransform().SetLocalPosition({0, -0.4f, 0});
            SceneObject::Create("Hand", &elbow->GetTransform())
                ->GetTransform()
                .SetLocalPosition({0, -0.4f, 0});
        }
        animator = root->AddComponent<Animator>();
        animator->SetController(PlayerGraph());
        // These are paths from the root and must match the shoulder, elbow and hand names created
        // in the loop above.
        animator->SetArm(IKGoal::LeftHand, "ArmL", "ArmL/Forearm", "ArmL/Forearm/Hand");
        animator->SetArm(IKGoal::RightHand, "ArmR", "ArmR/Forearm", "ArmR/Forearm/Hand");

        Transform& self = root->GetTransform();
        SceneObject* look = SceneObject::Create("LookIK", &self);
        lookIK = &look->GetTransform();
        SceneObject* bar = SceneObject::Create("HealthBar", &self);
        bar->GetTransform().SetLocalPosition({0, 2.5f, 0});
        healthbar = &bar->GetTransform();
        healthPivot = &SceneObject::Create("Fill", &bar->GetTransform())->GetTransform();

        leftPivot = Pivot(self, "LeftPivot", -0.4f);
        rightPivot = Pivot(self, "RightPivot", 0.4f);
        // A pivot's gun field is the holder transform, not a weapon, so the guns made in Hand move
        // with the holder.
        leftHand = Hand(self, "LeftHand", *leftPivot->gun, false);
        rightHand = Hand(self, "RightHand", *rightPivot->gun, true);

        pc = root->AddComponent<PlayerController>();
        // The controller's order uses the same names that Hand gives the equipment entries, so
        // both must come from GUNS.
        pc->weaponOrder = GUNS;
        pc->leftHand = leftHand;
        pc->rightHand = rightHand;
        pc->leftRotatePivot = leftPivot;
        pc->rightRotatePivot = rightPivot;
        pc->lookIK = lookIK;
        pc->healthbar = healthbar;
        pc->healthPivot = healthPivot;
    }

    // The idle pose, aim pose and holder are all children of the pivot, so they turn with it. The
    // scene owns the returned component.
    static GunPivot* Pivot(Transform& parent, const char* name, float x) {
        SceneObject* pivot = SceneObject::Create(name, &parent);
        pivot->GetTransform().SetLocalPosition({x, 1.2f, 0});
        auto* gp = pivot->AddComponent<GunPivot>();
        SceneObject* idle = SceneObject::Create("Idle", &pivot->GetTransform());
        idle->GetTransform().SetLocalPosition({0, -0.4f, 0.1f});
        idle->GetTransform().SetLocalEulerAngles({60, 0, 0});
        SceneObject* aim = SceneObject::Create("Aim", &pivot->GetTransform());
        aim->GetTransform().SetLocalPosition({0, 0, 0.5f});
        // The holder starts at neither the idle nor the aim position, so a test can see that it
        // was moved.
        SceneObject* holder = SceneObject::Create("Holder", &pivot->GetTransform());
        holder->GetTransform().SetLocalPosition({0.3f, 0.3f, 0.3f}); // start takes it to the idle pose
        gp->gun = &holder->GetTransform();
        gp->aimPos = &aim->GetTransform();
        gp->idlePos = &idle->GetTransform();
        return gp;
    }

    // A hand whose guns hang under the pivot's holder; the right one also has the axe.
    static PlayerHand* Hand(Transform& parent, const char* name, Transform& holder, bool withAxe) {
        auto* hand = SceneObject::Create(name, &parent)->AddComponent<PlayerHand>();
        if (withAxe) {
            SceneObject* axe = SceneObject::Create("axe", &hand->GetTransform());
            axe->SetActive(false);
            hand->equipments.push_back({"axe", axe});
        }
        // Each hand gets its own three guns, so shots are counted per hand. All equipment starts
        // inactive, which leaves showing it to the code under test.
        for (const std::string& gunName : GUNS) {
            SceneObject* gunObject = SceneObject::Create(gunName, &holder);
            auto* gun = gunObject->AddComponent<CountingGun>();
            SceneObject* grip = SceneObject::Create("Grip", &gunObject->GetTransform());
            grip->GetTransform().SetLocalPosition({0, -0.1f, 0.05f});
            gun->ikPosition = &grip->GetTransform();
            gunObject->SetActive(false);
            hand->equipments.push_back({gunName, gunObject});
        }
        return hand;
    }

    // A unit box; a trigger one (the wave pad) can be walked onto.
    JournalBuilding* AddBuilding(const char* name, Vector3 at, bool stopsPlayer = false,
                                 bool trigger = false) {
        // The box is centred on the given point, so at y = 0 it spans -0.5 to 0.5 and half of it
        // is below the ground's top. A solid one stops the player's 0.5 capsule about 1 unit from
        // its centre when met face on.
        SceneObject* object = SceneObject::Create(name);
        object->SetLayer(buildingLayer);
        object->GetTransform().SetPosition(at);
        auto* box = object->AddComponent<BoxCollider>();
        box->SetSize({1, 1, 1});
        box->SetTrigger(trigger);
        auto* building = object->AddComponent<JournalBuilding>();
        building->journal = &journal;
        building->stopsPlayer = stopsPlayer;
        return building;
    }

    // The enemy has only a tag and a transform: no collider and no behaviour. It stays put until a
    // test moves it through the returned reference.
    Transform& AddEnemy(Vector3 at) {
        SceneObject* enemy = SceneObject::Create("Enemy");
        enemy->tag = "Enemy";
        enemy->GetTransform().SetPosition(at);
        return enemy->GetTransform();
    }

    // Matches on the equipment entry's name and returns null when the hand has no entry of that
    // name.
    CountingGun* Gun(PlayerHand& hand, const char* name) const {
        for (const PlayerHand::Equipment& e : hand.equipments)
            if (e.equipmentName == name) return e.equipment->GetComponent<CountingGun>();
        return nullptr;
    }

    void Frame() { engine->RunFrame(STEP); }
    // Frames(50) plays one second: 50 times 0.02.
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    UISystem& Ui() { return UISystem::Get(); }
    // Pointer events are queued, so each finger helper plays a frame to have its event handled,
    // and game time moves on by one step.
    void Down(Vector2 at = PRESS) {
        Ui().QueuePointerDown(0, at);
        Frame();
    }
    void MoveFinger(Vector2 to) {
        Ui().QueuePointerMove(0, to);
        Frame();
    }
    // After a drag, pass the finger's last position; the default releases back at PRESS.
    void Up(Vector2 at = PRESS) {
        Ui().QueuePointerUp(0, at);
        Frame();
    }
    // Takes two frames, so press and release are handled separately and 0.04 seconds pass.
    void Tap() {
        Down();
        Up();
    }
    Transform& HandBone(bool left) const {
        return *pc->GetTransform().Find(left ? "ArmL/Forearm/Hand" : "ArmR/Forearm/Hand");
    }
    // Where a hand hangs when nothing pulls it: straight down from its shoulder.
    Vector3 RestHand(bool left) const {
        // 1.5 for the shoulder less 0.4 for each of the two arm segments gives 0.7. Going through
        // the root's transform keeps the point right when the player moves or turns.
        return pc->GetTransform().TransformPoint({left ? -0.3f : 0.3f, 0.7f, 0});
    }
    Vector3 Position() const { return pc->GetTransform().Position(); }
    Vector3 Forward() const { return pc->GetTransform().Forward(); }
    // Drops the height for comparisons on the ground; the result is not normalised.
    Vector3 Flat(Vector3 v) const { return {v.x, 0, v.z}; }
};

} // namespace player_scene
