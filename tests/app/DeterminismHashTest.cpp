// The state hash itself: one changed bit of the state changes it, the same state built twice (at other
// addresses, with other handles) gives the same number, and its parts name where a difference sits.
#include "app/StateHash.h"
#include "app/StateSnapshot.h"
#include "tests/support/GameFixture.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/prefs/Prefs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <string>

namespace {

using platform::Prefs;
using platform::SceneObject;
using platform::Vector3;

// Builds a small scene and a few saved prefs, takes the state hash as a baseline, then checks
// which differences the hash must show and which it must ignore. Build makes the same state on
// each call, so a hash taken after one change can be compared with the baseline. The hash is read
// both as one number and as a list of named parts, and the first part that differs tells where the
// change sits.
class DeterminismHashTest : public testing_support::GameFixture {
protected:
    // Two roots; the first has two children, the second of them a falling ball.
    void Build() {
        engine->GetScene().BeginBatch();
        root = SceneObject::Create("Root");
        first = SceneObject::Create("First", &root->GetTransform());
        ball = SceneObject::Create("Ball", &root->GetTransform());
        ball->GetTransform().SetPosition({0, 2, 0});
        ball->AddComponent<platform::SphereCollider>();
        body = ball->AddComponent<platform::Rigidbody>();
        other = SceneObject::Create("Other");
        engine->GetScene().EndBatch();
        Prefs::SetInt("money", 5);
        Prefs::SetString("stacker_items", "0,1");
        RunFrames(3);
    }

public: // the cases below change these
    // Each Build sets these anew; after NewEngine they must not be used until Build has run again.
    SceneObject* root = nullptr;
    SceneObject* first = nullptr;
    SceneObject* ball = nullptr;
    SceneObject* other = nullptr;
    platform::Rigidbody* body = nullptr;
};

TEST_F(DeterminismHashTest, EachChangeOfTheStateChangesTheHashAndNamesItsPart) {
    struct Case {
        const char* what;
        std::function<void(DeterminismHashTest&)> change;
        // An object's part is named by its path, with the place among its siblings in brackets:
        // Ball, the second child of Root, is "Root[0]/Ball[1]".
        const char* part; // the first part that differs afterwards
    };
    // Some cases rule out a weaker hash: "1,0" has the same characters as "0,1", and the string
    // "5" reads like the int 5, so order and type must count.
    const Case cases[] = {
        {"a child moves by one float step",
         [](DeterminismHashTest& t) {
             Vector3 p = t.first->GetTransform().LocalPosition();
             // The neighbouring float towards 1, so a hash that rounds positions would miss it.
             p.x = std::nextafter(p.x, 1.0f);
             t.first->GetTransform().SetLocalPosition(p);
         },
         "object Root[0]/First[0]"},
        {"a body's velocity",
         [](DeterminismHashTest& t) {
             t.body->SetVelocity(t.body->Velocity() + Vector3{0, 0, 1e-3f});
         },
         "object Root[0]/Ball[1]"},
        {"an object switched off", [](DeterminismHashTest& t) { t.other->SetActive(false); },
         "object Other[1]"},
        {"two children change places",
         [](DeterminismHashTest& t) { t.ball->GetTransform().SetAsFirstSibling(); },
         "object Root[0]/Ball[0]"},
        {"a renamed object", [](DeterminismHashTest& t) { t.other->name = "Another"; }, "object Another[1]"},
        {"a saved int", [](DeterminismHashTest&) { Prefs::SetInt("money", 6); }, "prefs money"},
        {"a saved string of the same length",
         [](DeterminismHashTest&) { Prefs::SetString("stacker_items", "1,0"); }, "prefs stacker_items"},
        {"a saved int turned string", [](DeterminismHashTest&) { Prefs::SetString("money", "5"); },
         "prefs money"},
    };
    Build();
    const uint64_t before = StateHash::Current();
    const std::vector<StateHash::Part> beforeParts = StateHash::Parts();
    EXPECT_EQ(StateHash::Of(beforeParts), before);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewEngine(); // the store carries over; set it back
        Prefs::DeleteAll();
        Build();
        // Without an equal starting point, a different hash after the change would prove nothing.
        ASSERT_EQ(StateHash::Current(), before) << "the same state built again";
        c.change(*this);
        EXPECT_NE(StateHash::Current(), before);
        const std::vector<StateHash::Part> parts = StateHash::Parts();
        size_t i = 0;
        while (i < parts.size() && i < beforeParts.size() && parts[i] == beforeParts[i])
            ++i;
        // Also fails when the new list is merely a shorter match of the old one, and keeps the
        // index below in range.
        ASSERT_LT(i, parts.size());
        // The name comes from the changed state: the moved ball is now "Ball[0]", where the
        // baseline had "First[0]".
        EXPECT_EQ(parts[i].name, c.part);
    }
}

TEST_F(DeterminismHashTest, NegativeZeroIsZeroAndTheOrderOfSavesDoesNotCount) {
    Build();
    first->GetTransform().SetLocalPosition({0, 0, 0});
    const uint64_t zero = StateHash::Current();
    // -0.0f equals 0 but has its sign bit set, so hashing the raw bits would give another number.
    first->GetTransform().SetLocalPosition({-0.0f, 0, -0.0f});
    EXPECT_EQ(StateHash::Current(), zero);

    // Keys written in the other order: the store's content is the same.
    Prefs::DeleteAll();
    // Build saved the money first. No frame runs in between, so the scene stays as it was.
    Prefs::SetString("stacker_items", "0,1");
    Prefs::SetInt("money", 5);
    EXPECT_EQ(StateHash::Current(), zero);
}

TEST_F(DeterminismHashTest, TheSnapshotCarriesTheHashAsSixteenHexDigits) {
    Build();
    const auto parsed = nlohmann::json::parse(StateSnapshot::Standard().ToJson());
    ASSERT_TRUE(parsed.contains("hash"));
    EXPECT_EQ(parsed["hash"], StateHash::Hex(StateHash::Current()));
    // Leading zeros are kept: 0xf becomes fifteen zeros and an f.
    EXPECT_EQ(StateHash::Hex(0x0123456789abcdefull), "0123456789abcdef");
    EXPECT_EQ(StateHash::Hex(0xf), "000000000000000f");
}

} // namespace
