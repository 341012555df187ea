// The spawn points on the real island read as portals: calm between waves, flaring while a wave's
// enemies rise out of them, settling once the last has come.
#include "tests/support/PlayedIsland.h"

#include "content/Figure.h"
#include "game/waves/Enemy.h"
#include "game/waves/LevelContainer.h"
#include "game/waves/SpawnPortal.h"
#include "platform/core/SceneObject.h"

#include <vector>

namespace {

// Follows the portals through one wave: closed and dark, open, glowing, then dark again. The
// portals are gathered once while the island is calm and the same objects are checked throughout,
// next to the body of one enemy that grows as they flare. The waits build on each other, so
// changing one shifts every later check.
class SpawnPortalTest : public testing_support::PlayedIsland {};

TEST_F(SpawnPortalTest, AWaveOpensThePortalsAndItsEnemiesRiseOutOfThem) {
    ASSERT_TRUE(StartReturning());
    const std::vector<SpawnPortal*> portals = FindAll<SpawnPortal>();
    ASSERT_EQ(portals.size(), 3u) << "every spawn point is a portal";
    RunSeconds(1);
    for (const SpawnPortal* portal : portals) {
        EXPECT_FALSE(portal->IsOpen());
        EXPECT_FLOAT_EQ(portal->Glow(), 0) << "calm between waves";
    }

    ASSERT_TRUE(StartWaveFromThePad());
    RunFrames(2);
    for (const SpawnPortal* portal : portals)
        EXPECT_TRUE(portal->IsOpen()) << "the first wave places an enemy at each";
    const std::vector<Enemy*> risen = FindAll<Enemy>();
    ASSERT_FALSE(risen.empty());
    const platform::Transform* body = risen.front()->GetTransform().Find(content::FigureBones::BODY);
    ASSERT_NE(body, nullptr);
    EXPECT_LT(body->LocalScale().y, 0.5f) << "it comes up out of the floor";
    // Only 0.3 seconds in, because the glow has to be caught while it is high, before it settles.
    RunSeconds(0.3f);
    for (const SpawnPortal* portal : portals)
        EXPECT_GT(portal->Glow(), 0.9f) << "flaring";
    RunSeconds(0.5f);
    EXPECT_NEAR(body->LocalScale().y, 1, 1e-3f) << "standing at its full height";
    RunSeconds(SpawnPortal::SETTLE_TIME + 0.2f);
    for (const SpawnPortal* portal : portals)
        EXPECT_FLOAT_EQ(portal->Glow(), 0) << "settled once the wave is out";
    // The wave still runs, so the portals went dark because the spawning finished and not because
    // the fight ended.
    EXPECT_TRUE(Level().isWaveActive());
}

} // namespace
