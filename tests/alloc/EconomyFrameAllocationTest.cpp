// The island with the economy in it allocates nothing per frame once warmed up: a field of loose
// pieces at rest, and the character running laps with a full column on its back.
#include "bench/support/CountingAllocator.h"
#include "game/economy/Stacker.h"
#include "game/flow/LevelManager.h"
#include "game/player/PlayerController.h"
#include "platform/core/Objects.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/UISystem.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int WARM_UP = 2000;
constexpr int COUNTED = 3000;
constexpr int LOOSE_PIECES = 120;

class EconomyFrameAllocation : public testing_support::GameFixture {
protected:
    // Pieces dropped in rows on the main island, away from where the character runs.
    int DropPieces() {
        const char* paths[] = {"compounds/wood", "compounds/iron", "compounds/money"};
        int dropped = 0;
        for (int i = 0; i < LOOSE_PIECES; ++i) {
            const platform::SceneObject* prefab = platform::Resources::Load(paths[i % 3]);
            if (!prefab) continue;
            const platform::Vector3 at{-3.0f + static_cast<float>(i % 10) * 0.5f, 1.5f,
                                       15.5f + static_cast<float>(i / 10) * 0.4f};
            if (platform::Instantiate(*prefab, at, platform::Quaternion::Identity())) ++dropped;
        }
        return dropped;
    }
    // A finger held down and circled, so the character runs laps of about three units' radius.
    void Steer(int frame) {
        const float angle = static_cast<float>(frame) * FRAME * 1.6f;
        platform::UISystem::Get().QueuePointerMove(
            0, {270 + std::cos(angle) * 100, 380 + std::sin(angle) * 100});
    }
};

TEST_F(EconomyFrameAllocation, LoosePiecesAtRestAndARunningCharacterWithAFullColumnAllocateNothing) {
    platform::Prefs::SetInt("tutorial", 1);
    platform::Prefs::SetString(Stacker::STACK_SAVE, "0,1,0,1,0,1,0,1,0,1");
    ASSERT_TRUE(StartIsland());
    ASSERT_TRUE(OrvoTemplate::LevelManager::instance && OrvoTemplate::LevelManager::instance->pc);
    PlayerController& pc = *OrvoTemplate::LevelManager::instance->pc;
    ASSERT_EQ(DropPieces(), LOOSE_PIECES) << "the three piece templates exist";
    ASSERT_TRUE(pc.stacker && pc.stacker->stackParent);
    EXPECT_EQ(pc.stacker->stackParent->ChildCount(), 10u) << "the column is rebuilt full";

    platform::UISystem::Get().QueuePointerDown(0, {270, 380});
    RunFrames(1);
    for (int i = 0; i < WARM_UP; ++i) {
        Steer(i);
        RunFrames(1);
    }
    const platform::Vector3 before = pc.GetTransform().Position();
    uint64_t count = 0;
    {
        bench::AllocationScope scope;
        for (int i = WARM_UP; i < WARM_UP + COUNTED; ++i) {
            Steer(i);
            RunFrames(1);
        }
        count = scope.Count();
    }
    EXPECT_EQ(count, 0u) << "allocations over " << COUNTED << " frames";
    EXPECT_GT((pc.GetTransform().Position() - before).Magnitude(), 0.5f) << "the character kept running";
    ASSERT_NE(pc.body(), nullptr);
    EXPECT_GT(pc.body()->Velocity().Magnitude(), 3.0f);
}

} // namespace
