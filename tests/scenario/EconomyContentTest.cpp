// The island's economy content in the real scene, headless: the trees and buildings the player's search
// finds, the pieces that fall and rest where a player can pick them up, and the land a character cannot
// leave for the sea.
#include "tests/support/GameFixture.h"

#include "content/Island.h"
#include "content/Layers.h"
#include "game/economy/CompoundBase.h"
#include "game/economy/CompoundMagnet.h"
#include "game/economy/DisposeBuilding.h"
#include "game/economy/GunBuilding.h"
#include "game/economy/IBuilding.h"
#include "game/economy/IronBuilding.h"
#include "game/economy/Tree.h"
#include "platform/core/Objects.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Mathf.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using platform::BoxCollider;
using platform::Collider;
using platform::LayerMask;
using platform::Physics;
using platform::Quaternion;
using platform::Rigidbody;
using platform::SceneObject;
using platform::Vector3;
using Type = CompoundBase::CompoundType;

namespace {

// Used as the radius of the overlap sphere in the search test, measured from a spot at ground
// height.
constexpr float PLAYER_REACH = 0.8f; // the player's building search
// The capsule's centre is set half the height above the object, so a character's position is the
// point under its feet and should read y = 0 on flat land.
constexpr float PLAYER_RADIUS = 0.5f, PLAYER_HEIGHT = 2;

// Drives a body like a steering player: a set horizontal velocity every physics step, its own fall kept.
class Pusher : public platform::Behaviour {
public:
    // The y part is ignored: gravity and the ground decide the vertical speed.
    Vector3 velocity;
    // Starts far above the scene so that the first physics step replaces it. It records a dip that
    // the final position would no longer show.
    float lowest = 1e9f;

protected:
    // The velocity is set again in each step because a wall or friction would otherwise slow the
    // body for good, and a character that had merely stopped would look like one held back.
    // Keeping the body's own y lets a fall build up from step to step.
    void OnPhysicsStep() override {
        auto* body = GetSceneObject().GetComponent<Rigidbody>();
        body->SetVelocity({velocity.x, body->Velocity().y, velocity.z});
        lowest = std::min(lowest, GetTransform().Position().y);
    }
};

// Counts what enters a trigger, as the player's pick-up trigger would hear it.
// The pieces that enter the trigger it sits on (the character's own triggers reach it too).
class TriggerLog : public platform::Behaviour {
public:
    // One entry per enter event, so a piece that left the trigger and came back would be listed
    // twice and fail the comparison in the test.
    std::vector<std::string> entered;

protected:
    void OnTriggerEnter(Collider& other) override {
        if (other.GetSceneObject().GetComponent<CompoundBase>())
            entered.push_back(other.GetSceneObject().name);
    }
};

class EconomyContentTest : public testing_support::GameFixture {
protected:
    // The base set-up runs first and the island is started on top of it. If the start fails, the
    // fatal assertion in SetUp makes the test framework skip the test body, so the tests can rely
    // on a running scene.
    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_TRUE(StartIsland());
    }

    // The result can be null when the scene has no object of that name, so callers test it before
    // use.
    SceneObject* Find(const char* name) { return engine->GetScene().FindObject(name); }

    static int BuildingMask() { return LayerMask::GetMask({"Building"}); }

    // A standing spot for a character just outside the collider: land under it, room for the capsule.
    bool RoomToStand(Vector3 at) {
        // The ray starts 2 above the spot and is 3 long, so for a spot at y = 0 it looks for
        // ground down to y = -1.
        platform::RaycastHit hit;
        if (!Physics::Raycast(at + Vector3{0, 2, 0}, Vector3::Down(), 3, LayerMask::GetMask({"Ground"}), hit,
                              false))
            return false;
        // Ground more than 5 cm above or below zero is not the level a character walks on, such as
        // a raised block or the floor of the sea.
        if (std::fabs(hit.point.y) > 0.05f) return false;
        std::vector<Collider*> blocking;
        // The sphere sits at mid-height: centre y = 1 and radius 0.45, so it spans 0.55 to 1.45.
        // It must stay clear of the ground, since the mask takes in all layers and touching the
        // land would rule out every spot. The radius is a little under the capsule's, so a light
        // touch against a wall still counts as room.
        return Physics::OverlapSphere(at + Vector3{0, PLAYER_HEIGHT / 2, 0}, PLAYER_RADIUS * 0.9f,
                                      LayerMask::EVERYTHING, blocking, false) == 0;
    }

    SceneObject* Character(Vector3 at) {
        SceneObject* body = SceneObject::Create("TestCharacter");
        body->SetLayer(content::PLAYER_LAYER);
        body->GetTransform().SetPosition(at);
        auto* rigidbody = body->AddComponent<Rigidbody>();
        rigidbody->SetConstraints(Rigidbody::FREEZE_ROTATION);
        auto* capsule = body->AddComponent<platform::CapsuleCollider>();
        capsule->SetRadius(PLAYER_RADIUS);
        capsule->SetHeight(PLAYER_HEIGHT);
        capsule->SetCenter({0, PLAYER_HEIGHT / 2, 0});
        body->AddComponent<Pusher>();
        return body;
    }

    // The trees and the three buildings: every building a player stops at, but the wave pad.
    std::vector<SceneObject*> Buildings() {
        // A building that is not in the scene is left out without an error here. The caller's
        // minimum of 8 is the five trees and three buildings it expects.
        std::vector<SceneObject*> found;
        for (Tree* tree : FindAll<Tree>())
            found.push_back(&tree->GetSceneObject());
        for (const char* name :
             {content::IslandNames::PROCESSING, content::IslandNames::DISPOSAL, content::IslandNames::GUN})
            if (SceneObject* building = Find(name)) found.push_back(building);
        return found;
    }
};

TEST_F(EconomyContentTest, TreesCarryTheirBoxOnTheBuildingLayerAndShakeAScaledVisual) {
    const std::vector<Tree*> trees = FindAll<Tree>();
    ASSERT_GE(trees.size(), 5u);
    for (Tree* tree : trees) {
        SceneObject& object = tree->GetSceneObject();
        SCOPED_TRACE(object.name);
        EXPECT_EQ(object.Layer(), content::BUILDING_LAYER);
        std::vector<Collider*> colliders;
        object.GetComponents<Collider>(colliders);
        // This is fatal because the next line reads the first element.
        ASSERT_EQ(colliders.size(), 1u) << "the tree switches its one collider off when felled";
        EXPECT_FALSE(colliders[0]->IsTrigger()) << "a player walks round a trunk, not through it";
        EXPECT_EQ(object.GetTransform().LocalScale(), Vector3::One()) << "the game tweens this scale";
        ASSERT_GT(object.GetTransform().ChildCount(), 0u);
        // The visual has to be the first child, as it is taken by index and not looked up by name.
        // The scale checked above belongs to the root, so the size of the drawn tree must come
        // from below it.
        SceneObject& visual = object.GetTransform().GetChild(0)->GetSceneObject();
        EXPECT_EQ(visual.name, "Visual");
        std::vector<platform::MeshRenderer*> drawn;
        visual.GetComponentsInChildren<platform::MeshRenderer>(drawn);
        EXPECT_GE(drawn.size(), 3u) << "trunk, crown and top shake together";
    }
}

TEST_F(EconomyContentTest, EachBuildingIsFoundByItsTriggerAndStopsThePlayerWithItsWalls) {
    struct Case {
        const char* name;
        bool hasInput, hasOutput;
    };
    // The flags say which compound points a building must have: processing takes pieces in and
    // puts pieces out, disposal takes them in, and the gun building has neither.
    const Case cases[] = {
        {content::IslandNames::PROCESSING, true, true},
        {content::IslandNames::DISPOSAL, true, false},
        {content::IslandNames::GUN, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* building = Find(c.name);
        ASSERT_NE(building, nullptr);
        EXPECT_EQ(building->Layer(), content::BUILDING_LAYER);
        EXPECT_NE(building->GetComponent<IBuilding>(), nullptr);
        std::vector<Collider*> own;
        building->GetComponents<Collider>(own);
        ASSERT_EQ(own.size(), 1u) << "the search calls a building once per collider it finds";
        EXPECT_TRUE(own[0]->IsTrigger());
        // The walls sit under it on another layer, so the search never counts them.
        std::vector<Collider*> all;
        // This list also holds the building's own trigger, which is why the test below asks for a
        // collider that is solid and on a different layer.
        building->GetComponentsInChildren<Collider>(all);
        const bool walled = std::any_of(all.begin(), all.end(), [&](Collider* collider) {
            return !collider->IsTrigger() && collider->GetSceneObject().Layer() != content::BUILDING_LAYER;
        });
        EXPECT_TRUE(walled);

        // Both stay null unless the building's kind sets them, so the comparison with the flags
        // below also catches a point that was never connected. For the gun building both must
        // still be null.
        platform::Transform* input = nullptr;
        platform::Transform* output = nullptr;
        if (auto* iron = building->GetComponent<IronBuilding>()) {
            EXPECT_EQ(iron->requireInfo, Type::wood);
            EXPECT_EQ(iron->outputInfo, Type::iron);
            input = iron->inputCompoundPos.Get();
            output = iron->outputCompoundPos.Get();
        } else if (auto* dispose = building->GetComponent<DisposeBuilding>()) {
            input = dispose->inputCompoundPos.Get();
        } else {
            EXPECT_NE(building->GetComponent<GunBuilding>(), nullptr);
        }
        EXPECT_EQ(input != nullptr, c.hasInput);
        EXPECT_EQ(output != nullptr, c.hasOutput);
        for (platform::Transform* point : {input, output})
            if (point) {
                // A point under the building moves and turns with it when the building is placed
                // elsewhere.
                EXPECT_TRUE(point->IsChildOf(building->GetTransform()));
            }
        if (output) {
            // Produced pieces appear where a player can walk over them, outside the walls.
            const Vector3 at = output->Position();
            // The height is set to 0 because RoomToStand measures both its ray and its sphere from
            // the ground, while the output point may hang above it.
            EXPECT_TRUE(RoomToStand({at.x, 0, at.z}));
        }
    }
}

// From a spot a character can stand on next to each, the search finds that building and no other.
TEST_F(EconomyContentTest, ASearchFromBesideEachBuildingFindsThatBuildingAlone) {
    const std::vector<SceneObject*> buildings = Buildings();
    // Guards against an empty or short list, with which the loop below would pass without testing
    // anything.
    ASSERT_GE(buildings.size(), 8u);
    std::vector<Collider*> found;
    for (SceneObject* building : buildings) {
        SCOPED_TRACE(building->name);
        const Vector3 centre = building->GetTransform().Position();
        // spots counts the headings on which a character fits, and alone counts those from which
        // the search finds this building and nothing else. One good heading is enough, so a
        // neighbour may stand close on another side.
        int spots = 0, alone = 0;
        // Walk out from the building along eight headings until a character fits, then search there.
        for (int heading = 0; heading < 8; ++heading) {
            // Headings are 45 degrees apart, from 0 to 315, turned about the vertical axis from
            // the forward direction.
            const Vector3 direction =
                Quaternion::Euler(0, 45.0f * static_cast<float>(heading), 0) * Vector3::Forward();
            // Goes outwards in 5 cm steps and stops at the first free spot, so each heading adds
            // at most one spot, and that one is the nearest on its line.
            for (float out = 0.3f; out < 2.5f; out += 0.05f) {
                const Vector3 spot = centre + direction * out;
                if (!RoomToStand(spot)) continue;
                ++spots;
                Physics::OverlapSphere(spot, PLAYER_REACH, BuildingMask(), found);
                // The empty check matters: all_of is true for an empty list, so a search that
                // found nothing would otherwise count as a success. The same building may appear
                // more than once.
                const bool onlyThis =
                    !found.empty() && std::all_of(found.begin(), found.end(), [&](Collider* c) {
                        return &c->GetSceneObject() == building;
                    });
                alone += onlyThis;
                break;
            }
        }
        EXPECT_GT(spots, 0) << "nowhere to stand beside it";
        EXPECT_GT(alone, 0) << "every spot beside it also reaches another building, or none";
    }
}

TEST_F(EconomyContentTest, EachPieceTemplateIsAPhysicalPieceOfItsKind) {
    struct Case {
        const char* path;
        Type type;
        bool magnet;
    };
    // The templates are inspected as loaded, without placing a copy in the scene. What is checked
    // here is therefore what later copies start from.
    for (const Case& c :
         {Case{"compounds/money", Type::money, true}, Case{"compounds/wood", Type::wood, false},
          Case{"compounds/iron", Type::iron, false}}) {
        SCOPED_TRACE(c.path);
        SceneObject* piece = platform::Resources::Load(c.path);
        ASSERT_NE(piece, nullptr);
        auto* kind = piece->GetComponent<CompoundBase>();
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->compoundType, c.type);
        auto* magnet = piece->GetComponent<CompoundMagnet>();
        // The magnet is expected on money alone, and its presence on wood or iron fails as well as
        // its absence on money.
        EXPECT_EQ(magnet != nullptr, c.magnet);
        if (magnet) {
            EXPECT_FALSE(magnet->magnetOn) << "it flies only when the game's magnet flag is set";
        }
        auto* body = piece->GetComponent<Rigidbody>();
        ASSERT_NE(body, nullptr);
        EXPECT_NEAR(body->Mass(), 1, 0.25f);
        EXPECT_FALSE(body->IsKinematic());
        auto* box = piece->GetComponent<BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->IsTrigger());
        const Vector3 size = box->Size();
        // Only the longest side is bounded, so a flat coin and a long log can both pass. The upper
        // bound also supports the resting height used in the drop test: half of 0.55 is 0.275,
        // which is under the 0.35 allowed there.
        EXPECT_GE(std::max({size.x, size.y, size.z}), 0.25f);
        EXPECT_LE(std::max({size.x, size.y, size.z}), 0.55f);
    }
}

// Dropped with a tree's kick onto the home floor, the bridge and the main island, every kind of piece
// comes to rest on the ground within a few seconds, neither sunk into it nor fallen through.
TEST_F(EconomyContentTest, DroppedPiecesComeToRestOnTheGround) {
    const Vector3 spots[] = {{-1, 0, -2}, {-1, 0, 9}, {-1, 0, 16}};
    // Paired with the spots by index, so the second kick belongs to the bridge. It has no sideways
    // part, which would carry the piece towards the edge.
    const Vector3 kicks[] = {
        {1.8f, 3, -1.2f}, {0, 3, 1.5f}, {-2.1f, 3, 0.9f}}; // along the deck on the bridge
    std::vector<Rigidbody*> pieces;
    // Grows by 0.4 for each kind, so the pieces for one spot start at z offsets of 0.4, 0.8 and
    // 1.2 and not at the same point. All nine are in the world together.
    float apart = 0;
    for (const char* path : {"compounds/money", "compounds/wood", "compounds/iron"}) {
        SceneObject* source = platform::Resources::Load(path);
        ASSERT_NE(source, nullptr);
        apart += 0.4f;
        for (size_t i = 0; i < std::size(spots); ++i) {
            SceneObject* piece =
                platform::Instantiate(*source, spots[i] + Vector3{0, 2, apart}, Quaternion::Identity());
            auto* body = piece->GetComponent<Rigidbody>();
            // A velocity change acts the same whatever the mass, so the three kinds leave with
            // equal speed although their masses may differ a little.
            body->AddForce(kicks[i], Rigidbody::ForceMode::VelocityChange);
            body->AddTorque(kicks[i] * platform::Mathf::Rad2Deg, Rigidbody::ForceMode::VelocityChange);
            pieces.push_back(body);
        }
    }
    // The run comes after all the pieces are placed, so each has the same four seconds to land and
    // settle.
    RunFrames(60 * 4);
    for (Rigidbody* body : pieces) {
        const Vector3 at = body->GetTransform().Position();
        SCOPED_TRACE(body->GetSceneObject().name + " at " + std::to_string(at.x) + ", " +
                     std::to_string(at.y) + ", " + std::to_string(at.z));
        // The two height bounds catch different failures: below zero the piece went through the
        // ground, and above 0.35 it is still in the air or lies on top of something. The speed
        // check after them rules out a piece merely passing through that range.
        EXPECT_GT(at.y, 0.0f) << "sunk into or fallen through the ground";
        EXPECT_LT(at.y, 0.35f) << "not lying on the ground";
        EXPECT_LT(body->Velocity().Magnitude(), 0.05f) << "still moving";
    }
}

// A piece thrown at the shore is stopped by the wall and stays on land; one that gets into the sea
// anyway sinks under the surface and lies still there instead of falling for ever.
TEST_F(EconomyContentTest, ThePiecesStayOnTheLandAndOneInTheSeaLiesOnTheSeaFloor) {
    const SceneObject* wood = platform::Resources::Load("compounds/wood");
    ASSERT_NE(wood, nullptr);
    // Without a wall the piece would clear the shore easily. Starting 2 up with 3 upwards it stays
    // in the air for about a second under normal gravity, and at 6 a second that would take it
    // from x = -5.5 to about -11.5.
    SceneObject* thrown = platform::Instantiate(*wood, {-5.5f, 2, 0}, Quaternion::Identity());
    thrown->GetComponent<Rigidbody>()->AddForce({-6, 3, 0}, Rigidbody::ForceMode::VelocityChange);
    // Starts beyond the wall, straight above the sea, so it tests the sea floor whatever the wall
    // does.
    SceneObject* sunk = platform::Instantiate(*wood, {-8.5f, 1, 0}, Quaternion::Identity());
    RunFrames(60 * 4);

    const Vector3 kept = thrown->GetTransform().Position();
    EXPECT_GT(kept.x, -6.7f) << "the wall kept it on the land";
    EXPECT_GT(kept.y, 0.0f);
    EXPECT_LT(kept.y, 0.35f) << "lying on the ground";

    const Vector3 at = sunk->GetTransform().Position();
    // The water level and the lower limit form a band: the piece must be well under the surface,
    // yet held by something before it reaches y = -2.
    EXPECT_LT(at.y, content::WATER_LEVEL - 0.3f) << "not under the water";
    EXPECT_GT(at.y, -2.0f) << "fell through the sea floor";
    EXPECT_LT(sunk->GetComponent<Rigidbody>()->Velocity().Magnitude(), 0.05f);
}

TEST_F(EconomyContentTest, PiecesReachAPickUpTriggerOnThePlayerLayer) {
    SceneObject* trigger = SceneObject::Create("PickUp");
    trigger->SetLayer(content::PLAYER_LAYER);
    // With a radius of 1 the sphere reaches up to y = 1.5, while the pieces start at 2.5. They
    // begin outside and have to fall in, which is what raises the enter event.
    trigger->GetTransform().SetPosition({-1, 0.5f, -2});
    auto* sphere = trigger->AddComponent<platform::SphereCollider>();
    sphere->SetTrigger(true);
    sphere->SetRadius(1.0f);
    auto* log = trigger->AddComponent<TriggerLog>();
    // The pieces start at x = -1.3, -1.0 and -0.7, all within the sphere's width, so they need no
    // sideways movement to reach it.
    float x = -1.3f;
    for (const char* path : {"compounds/money", "compounds/wood", "compounds/iron"}) {
        platform::Instantiate(*platform::Resources::Load(path), {x, 2.5f, -2}, Quaternion::Identity());
        x += 0.3f;
    }
    RunFrames(60);
    // The order of arrival depends on shapes and collisions, so the names are sorted before the
    // comparison. The exact list also shows that no piece was missed or reported twice.
    std::sort(log->entered.begin(), log->entered.end());
    EXPECT_EQ(log->entered, (std::vector<std::string>{"Iron", "Money", "Wood"}));
}

// A character running at the sea stops at the shore's wall, still on the land.
TEST_F(EconomyContentTest, ACharacterRunningAtTheSeaStopsOnTheLand) {
    struct Case {
        const char* where;
        Vector3 start, direction;
        float limit; // along direction, the farthest its centre may get
    };
    // A limit is measured along the running direction, not on a world axis. Running west to x =
    // -5.5 gives 5.5, which is the shore at -6 less the radius of 0.5. On the bridge the limit is
    // negative because the run starts at x = -1 and the edge is near 0: 0.1 less 0.5 is -0.4, with
    // 0.05 to spare.
    const Case cases[] = {
        {"home, west", {-3, 0, 0}, {-1, 0, 0}, 5.5f},   // x > -6
        {"home, east", {0, 0, -1.2f}, {1, 0, 0}, 3.5f}, // x < 4
        {"home, south", {-1, 0, -2}, {0, 0, -1}, 5.5f}, // z > -6
        {"home, north of the processing building", {2, 0, 4.5f}, {0, 0, 1}, 5.5f},
        {"bridge, over its side", {-1, 0, 9}, {1, 0, 0}, -0.35f}, // x < 0.1 - radius
        {"main island, north", {-0.3f, 0, 18}, {0, 0, 1}, 23.0f},
        {"main island, east", {0, 0, 17.5f}, {1, 0, 0}, 3.3f},
        {"main island, west", {-2, 0, 17}, {-1, 0, 0}, 5.3f},
    };
    std::vector<SceneObject*> bodies;
    // All the characters run at the same time in one scene, so a new case must start away from the
    // paths of the others.
    for (const Case& c : cases) {
        SceneObject* body = Character(c.start);
        body->GetComponent<Pusher>()->velocity = c.direction * 6;
        bodies.push_back(body);
    }
    // At 6 a second an unhindered character would cover 18 units in this time, far more than the
    // distance from any start to its limit, so staying inside the limit means that something
    // stopped it.
    RunFrames(60 * 3);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.where);
        const Vector3 at = bodies[i]->GetTransform().Position();
        const float along = Vector3::Dot(at, c.direction);
        EXPECT_LE(along, c.limit) << "got past the shore";
        // Without a lower bound a character stuck at its start would pass. On the bridge the two
        // bounds leave a narrow window: it must end between -0.5 and -0.35.
        EXPECT_GE(along, Vector3::Dot(c.start, c.direction) + 0.5f) << "never ran";
        EXPECT_NEAR(at.y, 0, 0.1f) << "not standing on the ground";
        // A character that slipped into the water and was pushed out again would end at the right
        // height, so the lowest point of the whole run is tested too.
        EXPECT_GT(bodies[i]->GetComponent<Pusher>()->lowest, -0.1f) << "dipped into the sea";
    }
}

TEST_F(EconomyContentTest, ACharacterCrossesTheLoweredBridgeToTheMainIsland) {
    SceneObject* body = Character({-1, 0, 5});
    body->GetComponent<Pusher>()->velocity = {0, 0, 6};
    // In 1.5 seconds at 6 a second the character can cover 9 units, from z = 5 to about 14. The
    // check asks for more than 13, which leaves about one unit for a slow start or a catch on a
    // joint in the deck.
    RunFrames(90);
    const Vector3 at = body->GetTransform().Position();
    EXPECT_GT(at.z, 13) << "stopped on the way, at z " << at.z;
    EXPECT_NEAR(at.y, 0, 0.1f);
    EXPECT_GT(body->GetComponent<Pusher>()->lowest, -0.1f) << "fell off the bridge on the way";
}

} // namespace
