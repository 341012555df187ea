// The play state in the snapshot: the character, the carried column, loose pieces, trees, buildings and
// the shop, read from the real island scene played headless, and the ui entries' rotation and alpha.
#include "app/StateSnapshot.h"
#include "app/UiSnapshotFields.h"
#include "tests/support/GameFixture.h"
#include "tests/support/IsleholdRunFixture.h"

#include "content/Balance.h"
#include "content/Island.h"
#include "game/economy/CompoundBase.h"
#include "game/economy/Stacker.h"
#include "game/economy/Tree.h"
#include "game/flow/LevelManager.h"
#include "game/player/PlayerController.h"
#include "game/shop/GunShopPanel.h"
#include "game/ui/GamePanel.h"
#include "game/ui/UIManager.h"
#include "game/waves/MainIsland.h"
#include "platform/core/Objects.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

using json = nlohmann::ordered_json;
using OrvoTemplate::LevelManager;
using OrvoTemplate::UIManager;
using platform::SceneObject;
using platform::Transform;
using Kind = CompoundBase::CompoundType;

namespace {

// Turns the live scene into snapshot text and parses it back, so the tests judge the JSON a reader
// would get. The in-process tests share one shape: start the island or build a few objects, change
// them, call this and compare single sections. Parsing runs with exceptions off, so broken text
// comes back as a discarded value and fails the check here. ordered_json keeps keys as written,
// which lets a test check the order of the sections, and comparing two such objects is sensitive
// to key order too.
json Dump() {
    json parsed = json::parse(StateSnapshot::Standard().ToJson(), nullptr, false);
    EXPECT_FALSE(parsed.is_discarded());
    return parsed;
}

// Lists direct children only, in child order, which is the order the trees section is expected to
// follow.
std::vector<std::string> Names(const Transform& parent) {
    std::vector<std::string> names;
    for (size_t i = 0; i < parent.ChildCount(); ++i)
        names.push_back(parent.GetChild(i)->GetSceneObject().name);
    return names;
}

// Makes a bare piece with only its kind set. The parent then decides how the snapshot files it:
// landed in the column, flying to it, or neither when the parent is null or some other object.
SceneObject* Piece(Kind kind, Transform* parent, const char* name = "Piece") {
    SceneObject* piece = SceneObject::Create(name, parent);
    piece->AddComponent<CompoundBase>()->compoundType = kind;
    return piece;
}

class GameSnapshotTest : public testing_support::GameFixture {
protected:
    // Looks an object up by its slash-separated path, as in Canvas/InputArea/Cursor. The check is
    // an EXPECT because an ASSERT returns without a value and cannot stand in a function that
    // returns a reference.
    SceneObject& Find(const std::string& path) const {
        SceneObject* object = engine->GetScene().FindObject(path);
        EXPECT_TRUE(object) << path;
        return *object;
    }

    // Goes through LevelManager::instance, so call it only after StartIsland has succeeded and
    // both the instance and its pc are known to be set.
    PlayerController& Player() const { return *LevelManager::instance->pc; }
    // Compares with no tolerance, so the dump has to carry each coordinate exactly as the live
    // transform holds it.
    static void ExpectAt(const json& entry, const SceneObject& object) {
        const platform::Vector3 at = object.GetTransform().Position();
        EXPECT_EQ(entry["position"], json::array({at.x, at.y, at.z})) << entry;
    }
    // Needs a started island, since the panel is reached through UIManager::instance and its
    // gamePanel.
    GunShopPanel& Shop() const { return *UIManager::instance->gamePanel->gunShopPanel; }
};

// Pins down the default state of a first run. Tree health, names and positions are compared with
// the live scene and the balance data, so retuning those does not break the test; literals stand
// where the state itself is the point, such as an empty column.
TEST_F(GameSnapshotTest, TheIslandShowsItsCharacterTreesBuildingsAndShop) {
    ASSERT_TRUE(StartIsland());
    ASSERT_TRUE(LevelManager::instance && LevelManager::instance->pc);
    const json s = Dump();

    std::vector<std::string> keys;
    for (const auto& [key, value] : s.items())
        keys.push_back(key);
    const auto ui = std::find(keys.begin(), keys.end(), "ui");
    // Guards the ui + 8 below: without a "ui" key the distance is 0, and the test stops here
    // instead of reading past the end. Keys before "ui" are not looked at.
    ASSERT_GE(keys.end() - ui, 8);
    EXPECT_EQ(std::vector<std::string>(ui, ui + 8),
              (std::vector<std::string>{"ui", "player", "stack", "pieces", "trees", "buildings", "bridge",
                                        "shop"}));

    const json& player = s["player"];
    ASSERT_TRUE(player.is_object()) << player;
    // Only the shape is checked here, three numbers each; exact values are left to the test that
    // sets them itself.
    for (const char* vector : {"position", "velocity"}) {
        ASSERT_TRUE(player[vector].is_array()) << vector;
        EXPECT_EQ(player[vector].size(), 3u) << vector;
        for (const json& axis : player[vector])
            EXPECT_TRUE(axis.is_number()) << vector;
    }
    EXPECT_TRUE(player["rotationY"].is_number());
    EXPECT_EQ(player["health"], PlayerController::MAX_HEALTH);
    EXPECT_EQ(player["canMove"], true);
    EXPECT_EQ(player["aimMode"], false);
    for (const char* text : {"leftWeapon", "rightWeapon", "leftHand", "rightHand"})
        EXPECT_EQ(player[text], "") << text << ": a first run holds nothing";
    EXPECT_EQ(player["state"], "Idle") << "the animator starts in its default state";

    // An empty column still reports its limit of 10, so a reader can tell an empty column from a
    // missing one, which is null.
    EXPECT_EQ(s["stack"], json::parse(R"({"pieces":[],"inFlight":0,"max":10})"));
    EXPECT_EQ(s["pieces"], json::parse(R"({"money":0,"wood":0,"iron":0,"loose":[]})"));

    const std::vector<std::string> treeNames = Names(Find(content::IslandNames::TREES).GetTransform());
    ASSERT_FALSE(treeNames.empty());
    // Has to stop the test on a mismatch, because the loop below indexes the trees section by the
    // number of names.
    ASSERT_EQ(s["trees"].size(), treeNames.size());
    for (size_t i = 0; i < treeNames.size(); ++i) {
        const json& tree = s["trees"][i];
        SCOPED_TRACE(treeNames[i]);
        EXPECT_EQ(tree["name"], treeNames[i]) << "in the grove's order";
        EXPECT_EQ(tree["health"], content::FindBalance()->trees.maxHealth);
        EXPECT_EQ(tree["active"], true);
        EXPECT_EQ(tree["collider"], true);
        // Any positive scale will do for a standing tree; a felled one reads 0.0, as the chopping
        // test shows.
        EXPECT_GT(tree["scale"].get<double>(), 0);
        ExpectAt(tree, Find(content::IslandNames::TREES + ("/" + treeNames[i])));
    }

    struct Building {
        const char* name;
        const char* kind;
    };
    // The rows are in the order the snapshot must list them. Since the count is compared too, a
    // building added to the section needs a row here at its place.
    const Building buildings[] = {
        {"Processing", "processing"}, {"Disposal", "disposal"}, {"Gun", "gun"}, {"WavePad", "pad"}};
    ASSERT_EQ(s["buildings"].size(), std::size(buildings)) << s["buildings"];
    for (size_t i = 0; i < std::size(buildings); ++i) {
        const json& entry = s["buildings"][i];
        SCOPED_TRACE(buildings[i].name);
        EXPECT_EQ(entry["name"], buildings[i].name);
        EXPECT_EQ(entry["kind"], buildings[i].kind);
        EXPECT_EQ(entry["busy"], false);
        ExpectAt(entry, Find(buildings[i].name));
    }
    EXPECT_EQ(s["bridge"], json::parse(R"({"angle":0.0,"collider":false})")) << "down, the shore open";

    // The shop has read no progress yet: its cards are built when it first opens.
    EXPECT_EQ(s["shop"], json::parse(R"([{"itemNameID":"guns","currentUpgrade":0,"remainUpgrades":[]}])"));
}

// Covers the way from stored text to the snapshot: the saved level 2 shows as currentUpgrade, and
// "7|0|3" is split at the bars into 7, 0 and 3 with its order kept, not sorted.
TEST_F(GameSnapshotTest, TheShopShowsTheSavedProgressOnceItOpens) {
    platform::Prefs::SetInt("tutorial", 1); // an unfinished tutorial wipes the store at start
    // The progress has to be stored before the island starts and the shop opens, because opening
    // is when the shop reads it.
    platform::Prefs::SetInt("guns_upgrade", 2);
    platform::Prefs::SetString("guns_remains", "7|0|3");
    ASSERT_TRUE(StartIsland());
    Shop().ActiveSmooth(true, 0.5f);
    RunFrames(40);
    EXPECT_EQ(Dump()["shop"],
              json::parse(R"([{"itemNameID":"guns","currentUpgrade":2,"remainUpgrades":[7,0,3]}])"));
}

// Writes straight into the live objects and dumps without playing a frame in between, so no game
// update can overwrite the values and each one must be read afresh from its object.
TEST_F(GameSnapshotTest, FieldsChangedInPlayShowInTheNextDump) {
    ASSERT_TRUE(StartIsland());
    ASSERT_TRUE(LevelManager::instance && LevelManager::instance->pc);

    PlayerController& pc = Player();
    // These three numbers have exact binary forms, so the position can be compared for equality
    // below. The -9.8f of the velocity has none and needs a tolerance.
    pc.GetTransform().SetPosition({1.5f, 0.25f, -2});
    pc.GetTransform().SetEulerAngles({0, 270, 0});
    pc.velocity = {3, -9.8f, 0.5f};
    pc.health = 42;
    pc.canMove = true;
    pc.aimMode = true;
    pc.leftWeapon = "mac";
    pc.rightWeapon = "pistol";

    // Two pieces in the column, one flying to it, two on the land, one inside a parent of its own (as a
    // building holds one), one fallen into the sea.
    Stacker& stacker = *pc.stacker;
    // The first two go under stackParent and make up the column, wood below iron; the third goes
    // under globalParent, which is what the snapshot counts as in flight.
    Piece(Kind::wood, stacker.stackParent.Get());
    Piece(Kind::iron, stacker.stackParent.Get());
    Piece(Kind::wood, stacker.globalParent.Get());
    Piece(Kind::money, nullptr)->GetTransform().SetPosition({1, 0, 2});
    Piece(Kind::wood, nullptr)->GetTransform().SetPosition({-3, 0.5f, 4});
    // Has a parent that is neither part of the stacker, so it adds to the wood total but stays off
    // the loose list.
    Piece(Kind::wood, &Find(content::IslandNames::ROOT).GetTransform());
    // Its height of -2 keeps it off the loose list, yet it is the one iron in the total.
    Piece(Kind::iron, nullptr)->GetTransform().SetPosition({0, -2, 9});
    // Destroyed at once, before the dump; if it were still counted, the iron total would read 2
    // instead of 1.
    SceneObject* doomed = Piece(Kind::iron, nullptr);
    platform::DestroyImmediate(doomed);

    Transform& trees = Find(content::IslandNames::TREES).GetTransform();
    // Children 0 and 1 of the grove are entries 0 and 1 of the trees section, which the checks
    // below rely on.
    SceneObject& felled = trees.GetChild(0)->GetSceneObject();
    felled.GetComponent<Tree>()->health = 0;
    felled.GetComponent<platform::Collider>()->SetEnabled(false);
    felled.GetTransform().SetLocalScale({1 / 3.0f, 1 / 3.0f, 1 / 3.0f});
    // Hiding the tree comes on top of its zero health and disabled collider, to show that the
    // section walks inactive children too.
    felled.SetActive(false);
    trees.GetChild(1)->GetSceneObject().GetComponent<Tree>()->health = 2;

    SceneObject& cursor = Find("Canvas/InputArea/Cursor");
    cursor.GetComponent<platform::Image>()->color.a = 0.25f;
    cursor.GetTransform().SetLocalEulerAngles({0, 0, 345});

    const json s = Dump();
    const json& player = s["player"];
    EXPECT_EQ(player["position"], json::parse("[1.5, 0.25, -2.0]"));
    // The yaw was set to 270 and must read as the same turn the short way round: 270 - 360 = -90.
    EXPECT_NEAR(player["rotationY"].get<double>(), -90, 1e-3);
    EXPECT_NEAR(player["velocity"][1].get<double>(), -9.8, 1e-5);
    EXPECT_EQ(player["health"], 42.0);
    EXPECT_EQ(player["canMove"], true);
    EXPECT_EQ(player["aimMode"], true);
    EXPECT_EQ(player["leftWeapon"], "mac");
    EXPECT_EQ(player["rightWeapon"], "pistol");

    EXPECT_EQ(s["stack"]["pieces"], json::parse(R"(["wood","iron"])")) << "bottom to top";
    EXPECT_EQ(s["stack"]["inFlight"], 1);
    // Of the eight pieces made above, two are carried, one is flying and one is destroyed, which
    // leaves four to count. The wood total of 2 is the loose one at (-3, 0.5, 4) plus the one
    // under the island root, and the loose list holds just the two on the land.
    EXPECT_EQ(s["pieces"], json::parse(R"({"money":1,"wood":2,"iron":1,"loose":[
        {"kind":"money","position":[1.0,0.0,2.0]},
        {"kind":"wood","position":[-3.0,0.5,4.0]}]})"))
        << "counted unless carried or flying; loose only when lying on the land";

    const json& first = s["trees"][0];
    EXPECT_EQ(first["name"], felled.name);
    EXPECT_EQ(first["health"], 0);
    EXPECT_EQ(first["active"], false) << "a hidden tree is still listed";
    EXPECT_EQ(first["collider"], false);
    // The float third and the double third differ slightly, hence the tolerance.
    EXPECT_NEAR(first["scale"].get<double>(), 1 / 3.0, 1e-6);
    EXPECT_EQ(s["trees"][1]["health"], 2);

    // Starts as null and becomes an object only when the cursor's path turns up, so the assertion
    // after the loop catches a missing entry.
    json entry;
    for (const json& ui : s["ui"])
        if (ui["path"] == "Canvas/InputArea/Cursor") entry = ui;
    ASSERT_TRUE(entry.is_object());
    EXPECT_EQ(entry["imageAlpha"], 0.25);
    // The cursor was turned to 345 degrees, and 345 - 360 = -15.
    EXPECT_EQ(entry["rotation"], -15.0);
}

// Drives the bridge by the wave events alone and samples it on the way up, at the top, on the way
// down and at rest. The rule it keeps is that the collider closes the shore for the whole movement
// and opens only once the angle is back at 0.
TEST_F(GameSnapshotTest, TheBridgeRisesWithAWaveAndClosesTheShoreUntilItIsDownAgain) {
    ASSERT_TRUE(StartIsland());
    LevelManager& level = *LevelManager::instance;
    level.waveStartEvent.Invoke();
    RunFrames(2);
    const json rising = Dump()["bridge"];
    EXPECT_EQ(rising["collider"], true) << "closed as soon as the wave starts";
    // Raising counts downwards from 0 to the negative RAISED_ANGLE, so a bridge on its way up lies
    // strictly between the two.
    EXPECT_LT(rising["angle"].get<double>(), 0);
    EXPECT_GT(rising["angle"].get<double>(), MainIsland::RAISED_ANGLE) << "still on its way up";
    RunFrames(60);
    EXPECT_NEAR(Dump()["bridge"]["angle"].get<double>(), MainIsland::RAISED_ANGLE, 1e-3);

    level.waveEndEvent.Invoke();
    // Ten frames are too few for the bridge to come down, so this catches a collider that opens on
    // the event itself.
    RunFrames(10);
    EXPECT_EQ(Dump()["bridge"]["collider"], true) << "closed until the bridge is down";
    RunFrames(60);
    // The angle is compared exactly, so the lowered bridge has to end on 0 and not merely near it.
    EXPECT_EQ(Dump()["bridge"], json::parse(R"({"angle":0.0,"collider":false})"));
}

// Sets the rule for readers: a single thing that is absent is null, a list is an empty array, and
// pieces keeps its full shape with zero totals.
TEST_F(GameSnapshotTest, MissingObjectsGiveEmptySections) {
    const json bare = Dump(); // nothing of the game in the scene
    EXPECT_TRUE(bare["player"].is_null());
    EXPECT_TRUE(bare["stack"].is_null());
    EXPECT_EQ(bare["pieces"], json::parse(R"({"money":0,"wood":0,"iron":0,"loose":[]})"));
    EXPECT_EQ(bare["trees"], json::array());
    EXPECT_EQ(bare["buildings"], json::array());
    EXPECT_TRUE(bare["bridge"].is_null());
    EXPECT_EQ(bare["shop"], json::array());

    // A character, a column and a shop with nothing wired into them.
    SceneObject* player = SceneObject::Create("Player");
    player->AddComponent<PlayerController>();
    player->AddComponent<Stacker>();
    SceneObject* shop = SceneObject::Create("Shop");
    // One default item is enough to show that an entry appears with an empty name and no upgrades.
    shop->AddComponent<GunShopPanel>()->items.emplace_back();
    Piece(Kind::wood, &player->GetTransform()); // not in a column that does not exist
    RunFrames(1);

    const json s = Dump();
    ASSERT_TRUE(s["player"].is_object());
    // With the character present but unwired, the text fields are empty strings, not null, so
    // readers can treat them as text without a check.
    EXPECT_EQ(s["player"]["leftHand"], "");
    EXPECT_EQ(s["player"]["rightHand"], "");
    EXPECT_EQ(s["player"]["state"], "");
    EXPECT_EQ(s["stack"]["pieces"], json::array());
    EXPECT_EQ(s["stack"]["inFlight"], 0);
    // The piece hangs under the player, but the Stacker has no parents set, so it counts as an
    // ordinary piece and the column stays empty.
    EXPECT_EQ(s["pieces"]["wood"], 1);
    EXPECT_EQ(s["shop"], json::parse(R"([{"itemNameID":"","currentUpgrade":0,"remainUpgrades":[]}])"));
}

// Fixes the range as above -180 up to and including 180: 180.5 becomes -179.5, while -180 and 540
// both become 180. Angles a hair off a full turn, such as 359.9999, must come out as 0, so float
// noise does not show in the snapshot.
TEST(SignedDegreesTest, EngineAnglesReadAsATurnEitherWay) {
    struct Case {
        float in;
        float out;
    };
    const Case cases[] = {{0, 0},         {90, 90},     {180, 180},  {180.5f, -179.5f}, {345, -15},
                          {359.9999f, 0}, {0.0001f, 0}, {-180, 180}, {540, 180},        {-370, -10}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(SignedDegrees(c.in), c.out) << c.in;
}

// Tests on this fixture play a script in the built game and read the snapshots from its output,
// instead of looking at a scene in this process.
class GameSnapshotRunTest : public testing_support::IsleholdRunFixture {};

TEST_F(GameSnapshotRunTest, TheScriptsDumpAndTheLastStateCarryThePlayState) {
    ProcessResult r = Play("frames 2\ndump\n", {"--dump-state"});
    ASSERT_TRUE(r.Exited(0)) << r.err;
    // Two snapshots are due: one from the script's dump line and one from --dump-state when the
    // run ends.
    const std::vector<json> lines = Snapshots<json>(r);
    ASSERT_EQ(lines.size(), 2u);
    for (const json& s : lines) {
        // Checks that the keys exist before they are indexed, as reading an absent key from a
        // const json object is undefined.
        for (const char* key : {"player", "stack", "pieces", "trees", "buildings", "bridge", "shop"})
            EXPECT_TRUE(s.contains(key)) << key;
        EXPECT_EQ(s["pieces"], json::parse(R"({"money":0,"wood":0,"iron":0,"loose":[]})"));
        ASSERT_FALSE(s["shop"].empty());
        EXPECT_EQ(s["shop"][0]["itemNameID"], "guns");
        for (const json& ui : s["ui"])
            EXPECT_TRUE(ui["rotation"].is_number()) << ui["path"];
    }
}

// A first run: the character runs to the nearest tree, rests there and chops it down; the wood it
// drops is either carried, on its way to the column or lying about, and the tree grows back.
TEST_F(GameSnapshotRunTest, ChoppingATreeShowsInTheTreeTheHandsAndTheWood) {
    // By the timings noted in the script, the first dump comes 1.2 s after the finger lifts, with
    // one swing landed and the next due at 1.6 s. The second comes at 3.6 s, after swings at about
    // 0.7, 1.6 and 2.5 s have used up the three health points. The last wait leaves time for the
    // tree to grow back.
    ProcessResult r = Play("frames 2\n"
                           "down 270 480\n"
                           "move 170 384\n" // down and to the left: toward Tree1
                           "wait 1.8\n"
                           "up\n"
                           "wait 1.2\n" // the first swing lands about 0.7 s in, then one each 0.9 s
                           "dump\n"
                           "wait 2.4\n"
                           "dump\n"
                           "wait 46\n"
                           "dump\n",
                           {"--seed", "7"});
    ASSERT_TRUE(r.Exited(0)) << r.err;
    const std::vector<json> lines = Snapshots<json>(r);
    ASSERT_EQ(lines.size(), 3u);
    // Tree1 as the dumps show it, but for its place, which never changes.
    const auto tree = [](const json& s) {
        // Takes each tree by value, so that its position can be erased while the snapshot stays
        // const.
        for (json t : s["trees"])
            if (t["name"] == "Tree1") {
                t.erase("position");
                return t;
            }
        ADD_FAILURE() << "no Tree1";
        return json();
    };

    const json& chopping = lines[0];
    EXPECT_EQ(chopping["player"]["state"], "Chop");
    EXPECT_EQ(chopping["player"]["rightHand"], "axe");
    EXPECT_LT(tree(chopping)["health"].get<int>(), 3);
    EXPECT_GT(tree(chopping)["health"].get<int>(), 0);
    EXPECT_LT(tree(chopping)["scale"].get<double>(), 1.0) << "each chop shrinks it";

    const json& felled = lines[1];
    // With the position erased, the whole entry can be compared at once, so a field added to the
    // trees section shows up here.
    EXPECT_EQ(tree(felled),
              json::parse(R"({"name":"Tree1","health":0,"active":false,"collider":false,"scale":0.0})"));
    EXPECT_EQ(felled["player"]["state"], "Idle");
    EXPECT_EQ(felled["player"]["rightHand"], "") << "the axe goes away with the tree";
    const json& stack = felled["stack"];
    int carried = 0;
    std::string saved;
    // Builds the expected save text alongside the count: one 0 for each carried wood, joined by
    // commas, so three landed pieces give 0,0,0.
    for (const json& kind : stack["pieces"]) {
        EXPECT_EQ(kind, "wood");
        ++carried;
        saved += saved.empty() ? "0" : ",0";
    }
    // The game ran in a process of its own, so the test loads the balance file itself to learn how
    // many chops a tree takes.
    content::Balance shipped;
    std::string error;
    ASSERT_TRUE(
        content::LoadBalance(std::string(ISLEHOLD_SOURCE_DIR) + "/content/data/balance.json", shipped, error))
        << error;
    // Where each piece is at the moment of the dump does not matter; landed, flying and lying
    // pieces together must match the tree's full health.
    EXPECT_EQ(carried + stack["inFlight"].get<int>() + felled["pieces"]["wood"].get<int>(),
              shipped.trees.maxHealth)
        << "one wood per chop, none lost";
    EXPECT_GT(carried, 0) << "the character stands where the wood falls";
    EXPECT_EQ(felled["prefs"]["stacker_items"]["string"], saved) << "the column is saved as it lands";
    // Without this flag the test would pass silently if the counter's path were not among the ui
    // entries.
    bool counted = false;
    for (const json& ui : felled["ui"])
        if (ui["path"] == "Canvas/GamePanel/StackerPanel/wood/Counter") {
            EXPECT_EQ(ui["text"], std::to_string(carried + stack["inFlight"].get<int>()))
                << "the counter shows every accepted piece, landed or flying";
            counted = true;
        }
    EXPECT_TRUE(counted) << "no wood counter";

    EXPECT_EQ(tree(lines[2]),
              json::parse(R"({"name":"Tree1","health":3,"active":true,"collider":true,"scale":1.0})"))
        << "grown back after its respawn time";
}

} // namespace
