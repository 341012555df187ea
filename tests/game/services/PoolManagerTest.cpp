/*
 * Checks a pool that lends out bullets from a stock parent and takes them back once they are
 * deactivated. Build creates the manager, the stock and its bullets, registers the pool and then
 * runs one frame, in which the manager sets itself up. From then on a requested bullet moves from
 * stock to the active parent, and an inactive one moves back while a later frame runs. The tests
 * tell where a bullet is from the child counts, names and active flags of both parents.
 */
#include "tests/support/GameFixture.h"

#include "game/services/PoolManager.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

#include <string>

using platform::LogCapture;
using platform::LogLevel;
using platform::SceneObject;
using platform::Transform;
using platform::Vector3;

namespace {

// A manager with one pool whose stock parent "B" holds the given number of inactive bullets.
class PoolManagerTest : public testing_support::GameFixture {
protected:
    PoolManager* manager = nullptr;
    Transform* stock = nullptr;

    void Build(int bullets) {
        SceneObject* managerObject = SceneObject::Create("Pools");
        manager = managerObject->AddComponent<PoolManager>();
        SceneObject* stockObject = SceneObject::Create("B");
        stock = &stockObject->GetTransform();
        for (int i = 0; i < bullets; ++i)
            SceneObject::Create("Bullet", stock)->SetActive(false);
        PoolManager::Pool pool;
        pool.poolParent = stock;
        // The pool has to be registered before the first frame, because the master and the active
        // parent are made from it during that frame.
        manager->pools.push_back(pool);
        RunFrames(1);
    }
    Transform* Active() const { return manager->pools[0].activePoolParent.Get(); }
    std::string StockName(size_t i) const { return stock->GetChild(i)->GetSceneObject().name; }
};

TEST_F(PoolManagerTest, StartPreservesAMasterAndMakesAnActiveParent) {
    Build(2);
    // Two authored bullets plus the master make three, so the master is an extra object and not
    // one of the authored ones.
    ASSERT_EQ(stock->ChildCount(), 3u);
    EXPECT_EQ(StockName(0), "Bullet_preserved");
    EXPECT_FALSE(stock->GetChild(0)->GetSceneObject().ActiveSelf());
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Active()->GetSceneObject().name, "B_active");
    EXPECT_EQ(Active()->Parent(), &manager->GetTransform());
    EXPECT_EQ(PoolManager::instance.Get(), manager);
}

// One authored bullet: the first shot takes it, the second clones the master, both come back.
TEST_F(PoolManagerTest, OneAuthoredBulletGrowsToTheLargestNumberInUse) {
    Build(1);
    Transform* first = manager->GetObjFromPool(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Parent(), Active());
    EXPECT_TRUE(first->GetSceneObject().ActiveSelf());
    EXPECT_EQ(stock->ChildCount(), 1u) << "only the master is left";

    Transform* second = manager->GetObjFromPool(0);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->Parent(), Active());
    EXPECT_TRUE(second->GetSceneObject().ActiveSelf());
    EXPECT_EQ(stock->ChildCount(), 1u) << "the master is never handed out";

    first->GetSceneObject().SetActive(false);
    second->GetSceneObject().SetActive(false);
    // Deactivating a bullet does not move it by itself. The manager collects it during a frame, so
    // one must run before the counts are read.
    RunFrames(1);
    EXPECT_EQ(Active()->ChildCount(), 0u);
    // The master, the authored bullet and the clone: 1 + 1 + 1 = 3. A clone joins the stock for
    // good instead of being destroyed.
    ASSERT_EQ(stock->ChildCount(), 3u);
    EXPECT_EQ(StockName(0), "Bullet_preserved");
    for (size_t i = 1; i < 3; ++i)
        EXPECT_FALSE(stock->GetChild(i)->GetSceneObject().ActiveSelf());

    // From now on shots come from stock: nothing new is made.
    manager->GetObjFromPool(0);
    manager->GetObjFromPool(0);
    EXPECT_EQ(stock->ChildCount() + Active()->ChildCount(), 3u);
}

TEST_F(PoolManagerTest, AReturnedBulletStaysWhereItWasDeactivated) {
    Build(1);
    Transform* bullet = manager->GetObjFromPool(0);
    bullet->SetPosition({5, 1, 3});
    bullet->GetSceneObject().SetActive(false);
    RunFrames(3);
    EXPECT_EQ(bullet->Parent(), stock);
    EXPECT_FALSE(bullet->GetSceneObject().ActiveSelf());
    EXPECT_NEAR((bullet->Position() - Vector3{5, 1, 3}).Magnitude(), 0, 1e-5f);
}

TEST_F(PoolManagerTest, ReactivatedBeforeTheRefillStaysInUse) {
    Build(3);
    Transform* a = manager->GetObjFromPool(0);
    Transform* b = manager->GetObjFromPool(0);
    Transform* c = manager->GetObjFromPool(0);
    a->GetSceneObject().SetActive(false);
    b->GetSceneObject().SetActive(false);
    b->GetSceneObject().SetActive(true);
    // When the frame runs, a and c are inactive and b is active again. Only the flag at that
    // moment counts, so b stays out, and the stock holds the master, a and c.
    c->GetSceneObject().SetActive(false);
    RunFrames(1);
    ASSERT_EQ(Active()->ChildCount(), 1u) << "two neighbours returned in one pass";
    EXPECT_EQ(Active()->GetChild(0), b);
    EXPECT_EQ(stock->ChildCount(), 3u);
}

TEST_F(PoolManagerTest, AnEmptyStockParentIsReportedAndGivesNothing) {
    // The capture must exist before Build, since the error is logged in the frame that Build runs.
    LogCapture capture;
    Build(0);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Please add pool object to the pool parent(B)"));
    ASSERT_FALSE(capture.Entries().empty());
    bool hasContext = false;
    for (const auto& entry : capture.Entries())
        if (entry.level == LogLevel::Error && entry.contextName == "B") hasContext = true;
    EXPECT_TRUE(hasContext) << "the stock parent is the message's context";
    EXPECT_NE(Active(), nullptr) << "the active parent is still made";
    EXPECT_EQ(manager->GetObjFromPool(0), nullptr);
}

TEST_F(PoolManagerTest, AnUnknownPoolIdIsReported) {
    Build(1);
    LogCapture capture;
    // With one pool the only valid id is 0, so 1 and -1 are the nearest ids outside the range on
    // either side. Each request logs one error.
    EXPECT_EQ(manager->GetObjFromPool(1), nullptr);
    EXPECT_EQ(manager->GetObjFromPool(-1), nullptr);
    EXPECT_EQ(capture.Count(LogLevel::Error), 2);
}

} // namespace
