// Generational slots: a handle reads as none once its value is removed, also after the slot is reused.
#include "platform/core/SlotPool.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using platform::Handle;
using platform::SlotPool;

// Drives a pool through adding, removing, visiting and clearing, with a new pool for each test. A
// removed slot goes to a later Add, so two handles can share an index and only the newer one may
// find the value. Size counts live values; Capacity counts slots, used or free.
TEST(SlotPoolTest, AStaleHandleStaysNoneWhenItsSlotIsReused) {
    SlotPool<int> pool;
    Handle first = pool.Add(7);
    ASSERT_TRUE(pool.Remove(first));
    Handle second = pool.Add(8);
    EXPECT_EQ(second.index, first.index) << "the freed slot is reused";
    EXPECT_EQ(pool.Get(first), nullptr);
    ASSERT_NE(pool.Get(second), nullptr);
    EXPECT_EQ(*pool.Get(second), 8);
    EXPECT_FALSE(pool.Remove(first)) << "a stale handle removes nothing";
    EXPECT_EQ(pool.Size(), 1u);
}

TEST(SlotPoolTest, TheNullHandleAndForeignIndicesReadAsNone) {
    SlotPool<int> pool;
    pool.Add(1);
    EXPECT_EQ(pool.Get(Handle{}), nullptr);
    // Only slot 0 exists, so index 99 must give null and not read past the end.
    EXPECT_EQ(pool.Get(Handle{99, 1}), nullptr);
    EXPECT_FALSE(static_cast<bool>(Handle{}));
}

TEST(SlotPoolTest, RemovingLetsGoOfTheValueAtOnce) {
    SlotPool<std::shared_ptr<int>> pool;
    auto value = std::make_shared<int>(3);
    Handle h = pool.Add(value);
    EXPECT_EQ(value.use_count(), 2);
    pool.Remove(h);
    // The slot must drop its copy on removal, not when it is reused.
    EXPECT_EQ(value.use_count(), 1);
}

TEST(SlotPoolTest, ForEachVisitsLiveValuesInSlotOrderAndMayRemoveThem) {
    SlotPool<int> pool;
    std::vector<Handle> handles;
    for (int i = 0; i < 5; ++i) handles.push_back(pool.Add(i));
    pool.Remove(handles[1]);
    std::vector<int> seen;
    pool.ForEach([&](Handle h, int& value) {
        seen.push_back(value);
        // Removing the visited value must not end or shift the visit: 3 and 4 still follow,
        // leaving 0, 3 and 4.
        if (value == 2) pool.Remove(h);
    });
    EXPECT_EQ(seen, (std::vector<int>{0, 2, 3, 4}));
    EXPECT_EQ(pool.Size(), 3u);
    EXPECT_EQ(pool.Get(handles[2]), nullptr);
}

TEST(SlotPoolTest, ClearMakesEveryHandleStaleAndKeepsTheSlots) {
    SlotPool<int> pool;
    Handle a = pool.Add(1), b = pool.Add(2);
    pool.Clear();
    EXPECT_EQ(pool.Size(), 0u);
    EXPECT_EQ(pool.Get(a), nullptr);
    EXPECT_EQ(pool.Get(b), nullptr);
    // Clearing empties both slots but gives none back.
    EXPECT_EQ(pool.Capacity(), 2u);
    pool.Add(3);
    pool.Add(4);
    EXPECT_EQ(pool.Capacity(), 2u) << "cleared slots are reused before new ones are made";
}
