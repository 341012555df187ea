/*
 * Drives a TrailRenderer frame by frame and checks which positions it records, how points fade and
 * expire, and what empties or shortens the trail. A test builds its trail with MakeTrail, moves it
 * with MoveTo and reads the result through Xs or Points. Recording and ageing happen inside
 * RunFrame, so a position set without a following frame leaves no point. Expected values therefore
 * follow from counting frames of DT.
 */
#include "platform/render/TrailRenderer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace platform;

namespace {

// Ten frames make one second, so ages advance in steps of 0.1 and a trail with the default time of
// 1 outlives ten frames or so.
constexpr float DT = 0.1f;

class TrailFixture : public ::testing::Test {
protected:
    Engine engine;

    // The defaults are set before configure runs so that a test can override them, as with time =
    // 100. All of it happens inside the batch, before EndBatch.
    TrailRenderer* MakeTrail(const std::function<void(TrailRenderer&)>& configure) {
        engine.GetScene().BeginBatch();
        auto* trail = SceneObject::Create("trail")->AddComponent<TrailRenderer>();
        trail->time = 1;
        trail->minVertexDistance = 0.1f;
        configure(*trail);
        engine.GetScene().EndBatch();
        return trail;
    }
    // Places the object, then lets a frame record it.
    void MoveTo(TrailRenderer& trail, Vector3 position) {
        trail.GetTransform().SetPosition(position);
        engine.RunFrame(DT);
    }
    static std::vector<float> Xs(const TrailRenderer& trail) {
        std::vector<float> xs;
        for (const TrailPoint& p : trail.Points())
            xs.push_back(p.position.x);
        return xs;
    }
};

} // namespace

TEST_F(TrailFixture, RecordsOnlyPastTheMinimumDistance) {
    struct Case {
        const char* name;
        std::vector<float> path;     // x positions, one per frame
        std::vector<float> recorded; // x of the points, oldest first
    };
    // The distance is measured from the newest recorded point, not from the last frame, and
    // reaching 0.1 exactly counts. In the second case 0.05 is too near 0, 0.1 is recorded, 0.15 is
    // only 0.05 further and 0.26 is 0.16 further.
    const std::vector<Case> cases = {
        {"standing still keeps one point", {0, 0, 0}, {0}},
        {"small steps add up from the newest point", {0, 0.05f, 0.1f, 0.15f, 0.26f}, {0, 0.1f, 0.26f}},
        {"every long step is a point", {0, 1, 2, 3}, {0, 1, 2, 3}},
        {"going back counts as distance", {0, 0.5f, 0.45f, 0}, {0, 0.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrailRenderer* trail = MakeTrail([](TrailRenderer& t) { t.time = 100; });
        for (float x : c.path)
            MoveTo(*trail, {x, 0, 0});
        const std::vector<float> xs = Xs(*trail);
        ASSERT_EQ(xs.size(), c.recorded.size());
        for (size_t i = 0; i < xs.size(); ++i)
            EXPECT_NEAR(xs[i], c.recorded[i], 1e-5f);
        Destroy(&trail->GetSceneObject());
        engine.RunFrame(DT);
    }
}

TEST_F(TrailFixture, PointsFadeAndExpireAfterTheirTime) {
    TrailRenderer* trail = MakeTrail([](TrailRenderer& t) {
        t.time = 0.5f;
        t.startWidth = 2;
        t.endWidth = 0;
        t.startColor = Color::White();
        t.endColor = Color(1, 0, 0, 0);
    });
    // One point per frame at x = 0 to 19; the last frame leaves x = 19 at age 0 and x = 15 at age
    // 0.4.
    for (int i = 0; i < 20; ++i)
        MoveTo(*trail, {static_cast<float>(i), 0, 0});
    // Ages 0, 0.1, ... 0.4 survive; 0.5 has expired.
    const std::vector<TrailPoint>& points = trail->Points();
    ASSERT_EQ(points.size(), 5u);
    EXPECT_FLOAT_EQ(points.back().position.x, 19);
    EXPECT_FLOAT_EQ(points.front().position.x, 15);
    EXPECT_NEAR(points.front().age, 0.4f, 1e-4f);
    // At age 0.4 of 0.5 the point is 80% of the way from start to end: width 2 * 0.2 = 0.4, and
    // green and alpha both fall from 1 to 0.2.
    EXPECT_NEAR(points.front().width, 2 * (1 - 0.4f / 0.5f), 1e-4f);
    EXPECT_NEAR(points.front().color.g, 0.2f, 1e-4f);
    EXPECT_NEAR(points.front().color.a, 0.2f, 1e-4f);
    EXPECT_FLOAT_EQ(points.back().width, 2);
    EXPECT_EQ(points.back().color, Color::White());

    // Stopped: the old points run out; only the one where it stands is left.
    for (int i = 0; i < 10; ++i)
        engine.RunFrame(DT);
    ASSERT_EQ(trail->PointCount(), 1);
    EXPECT_FLOAT_EQ(trail->Points()[0].position.x, 19);
}

TEST_F(TrailFixture, EmittingOffStopsRecordingButLetsPointsExpire) {
    TrailRenderer* trail = MakeTrail([](TrailRenderer&) {});
    MoveTo(*trail, {0, 0, 0});
    MoveTo(*trail, {1, 0, 0});
    trail->emitting = false;
    MoveTo(*trail, {2, 0, 0});
    MoveTo(*trail, {3, 0, 0});
    EXPECT_EQ(Xs(*trail), (std::vector<float>{0, 1}));
    // After these frames the two points are about 1.5 and 1.4 seconds old, past the time of 1.
    // With emitting off, not even the standing position is kept.
    for (int i = 0; i < 12; ++i)
        engine.RunFrame(DT);
    EXPECT_EQ(trail->PointCount(), 0);
    trail->emitting = true;
    MoveTo(*trail, {4, 0, 0});
    EXPECT_EQ(Xs(*trail), (std::vector<float>{4}));
}

TEST_F(TrailFixture, ClearAndDeactivationEmptyTheTrail) {
    TrailRenderer* trail = MakeTrail([](TrailRenderer&) {});
    for (int i = 0; i < 4; ++i)
        MoveTo(*trail, {static_cast<float>(i), 0, 0});
    ASSERT_EQ(trail->PointCount(), 4);
    trail->Clear();
    EXPECT_EQ(trail->PointCount(), 0);
    EXPECT_TRUE(trail->Points().empty());

    MoveTo(*trail, {10, 0, 0});
    MoveTo(*trail, {11, 0, 0});
    // Hidden, moved far away and shown again: no streak from the old place.
    trail->GetSceneObject().SetActive(false);
    EXPECT_EQ(trail->PointCount(), 0);
    trail->GetTransform().SetPosition({50, 0, 0});
    // Showing the object records nothing by itself; the next frame does, after the move to 51, so
    // 50 never appears.
    trail->GetSceneObject().SetActive(true);
    MoveTo(*trail, {51, 0, 0});
    EXPECT_EQ(Xs(*trail), (std::vector<float>{51}));
}

TEST_F(TrailFixture, CloneOfALiveTrailStartsWhereTheCloneIs) {
    TrailRenderer* trail = MakeTrail([](TrailRenderer&) {});
    for (int i = 0; i < 3; ++i)
        MoveTo(*trail, {static_cast<float>(i), 0, 0});
    // The clone takes the settings but none of the three points, and the original keeps its own.
    SceneObject* clone = Instantiate(trail->GetSceneObject(), Vector3{0, 0, 40}, Quaternion::Identity());
    auto* copy = clone->GetComponent<TrailRenderer>();
    EXPECT_EQ(copy->PointCount(), 0);
    engine.RunFrame(DT);
    ASSERT_EQ(copy->PointCount(), 1);
    EXPECT_EQ(copy->Points()[0].position, Vector3(0, 0, 40));
    EXPECT_EQ(trail->PointCount(), 3);
}

TEST_F(TrailFixture, FullRingDropsTheOldestAndKeepsItsStorage) {
    TrailRenderer* trail = MakeTrail([](TrailRenderer& t) {
        t.maxPoints = 4;
        t.time = 100;
    });
    MoveTo(*trail, {0, 0, 0});
    // Taken once the first point exists, to show later that six overwrites did not move the
    // storage.
    const TrailPoint* storage = trail->Points().data();
    for (int i = 1; i < 10; ++i)
        MoveTo(*trail, {static_cast<float>(i), 0, 0});
    EXPECT_EQ(Xs(*trail), (std::vector<float>{6, 7, 8, 9}));
    EXPECT_EQ(trail->Points().data(), storage);

    // A larger ring keeps what it had, in order.
    trail->maxPoints = 6;
    MoveTo(*trail, {10, 0, 0});
    MoveTo(*trail, {11, 0, 0});
    MoveTo(*trail, {12, 0, 0});
    // Four kept points and three new ones make seven, so 6 is dropped. Shrinking to 2 below
    // likewise drops from the old end.
    EXPECT_EQ(Xs(*trail), (std::vector<float>{7, 8, 9, 10, 11, 12}));
    trail->maxPoints = 2;
    MoveTo(*trail, {13, 0, 0});
    EXPECT_EQ(Xs(*trail), (std::vector<float>{12, 13}));
}

TEST_F(TrailFixture, NonsenseCapacityIsReportedAndStillWorks) {
    LogCapture log;
    Log::SetEcho(false);
    TrailRenderer* trail = MakeTrail([](TrailRenderer& t) { t.maxPoints = 0; });
    MoveTo(*trail, {0, 0, 0});
    MoveTo(*trail, {1, 0, 0});
    // A capacity of 0 acts as 1: the second point replaces the first.
    EXPECT_EQ(Xs(*trail), (std::vector<float>{1}));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "maxPoints 0"));
    Log::SetEcho(true);
}
