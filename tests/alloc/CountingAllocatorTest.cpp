// The counter the allocation tests and benches trust: every way of allocating counts once, on every
// thread, and what a driver allocates is kept apart from ours.
#include "bench/support/CountingAllocator.h"
#include "platform/core/DriverScope.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <new>
#include <string>
#include <thread>

namespace {

// Keeps the compiler from pairing an allocation with its release and dropping both.
template <class T> T* Keep(T* pointer) {
    // The asm emits no instruction. Its register input makes the pointer's value needed, and the
    // memory clobber makes the compiler assume the block may be read or written here, so the
    // allocation has to take place.
    asm volatile("" : : "r"(pointer) : "memory");
    return pointer;
}

// An alignment of 64 is above what plain operator new promises on common platforms, so new Wide
// and new Wide[3] go through the std::align_val_t overloads, which the int cases don't reach.
struct alignas(64) Wide {
    char bytes[64];
};

struct Counted {
    uint64_t ours;
    uint64_t driver;
};

// Both counters are read while the scope is still open. The caller has already built the
// std::function, so memory taken for a large capture falls outside the figure.
Counted CountOn(const std::function<void()>& work) {
    bench::AllocationScope scope;
    work();
    return {scope.Count(), scope.DriverCount()};
}

TEST(CountingAllocator, EveryAllocationFunctionCountsOnceAndReleasesCountNothing) {
    struct Case {
        const char* name;
        std::function<void()> work;
        uint64_t allocations;
    };
    // Allocated before any case runs, so the two realloc cases count the realloc alone. Their
    // lambdas capture by reference because realloc may move the block, and the frees at the end
    // need the new address.
    void* grown = std::malloc(8);
    void* shrunk = std::malloc(8);
    const Case cases[] = {
        {"malloc", [] { std::free(Keep(std::malloc(24))); }, 1},
        {"calloc", [] { std::free(Keep(std::calloc(3, 8))); }, 1},
        {"realloc of nothing", [] { std::free(Keep(std::realloc(nullptr, 16))); }, 1},
        {"realloc that grows", [&grown] { grown = Keep(std::realloc(grown, 4096)); }, 1},
        {"realloc to zero frees", [&shrunk] { shrunk = std::realloc(Keep(shrunk), 0); }, 0},
        {"reallocarray", [] { std::free(Keep(reallocarray(nullptr, 4, 8))); }, 1},
        {"aligned_alloc", [] { std::free(Keep(std::aligned_alloc(64, 128))); }, 1},
        {"posix_memalign",
         [] {
             // posix_memalign takes a size that is no multiple of the alignment, here 100 for 64,
             // while the aligned_alloc case keeps to a multiple, 128. A failing ASSERT_EQ leaves
             // just this lambda, and the loop still compares the counts.
             void* p = nullptr;
             ASSERT_EQ(posix_memalign(&p, 64, 100), 0);
             std::free(Keep(p));
         },
         1},
        {"memalign", [] { std::free(Keep(memalign(64, 100))); }, 1},
        {"valloc", [] { std::free(Keep(valloc(100))); }, 1},
        {"strdup (inside the C library)", [] { std::free(Keep(strdup("wood"))); }, 1},
        {"new", [] { delete Keep(new int(3)); }, 1},
        {"new[]", [] { delete[] Keep(new int[4]); }, 1},
        {"aligned new", [] { delete Keep(new Wide); }, 1},
        {"aligned new[]", [] { delete[] Keep(new Wide[3]); }, 1},
        {"nothrow new", [] { delete Keep(new (std::nothrow) int(3)); }, 1},
        {"nothrow new[]", [] { delete[] Keep(new (std::nothrow) int[4]); }, 1},
        {"aligned nothrow new", [] { delete Keep(new (std::nothrow) Wide); }, 1},
        {"a long string", [] { Keep(std::string(200, 'x').data()); }, 1},
        {"free and delete of nothing", [] { std::free(nullptr), delete static_cast<int*>(nullptr); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scope inside CountOn has closed by the time this returns, so what the trace and the
        // checks below allocate is not counted.
        const Counted counted = CountOn(c.work);
        EXPECT_EQ(counted.ours, c.allocations);
        EXPECT_EQ(counted.driver, 0u);
    }
    std::free(grown);
    // With glibc the realloc to zero has already freed the block and returned null, which makes
    // this a free of null.
    std::free(shrunk);
}

// Measured on the thread itself while this one waits, so only its own allocations are in the figure.
Counted CountOnThread(const std::function<void()>& work) {
    Counted counted{};
    std::thread thread([&] { counted = CountOn(work); });
    // The thread writes to counted through a reference, so it must have finished before the value
    // is read and returned.
    thread.join();
    return counted;
}

// Each pass frees its block before the next malloc, so the expected figure is exactly 100, and one
// stray allocation from starting a thread would show as 101.
void HundredAllocations() {
    for (int i = 0; i < 100; ++i)
        std::free(Keep(std::malloc(32)));
}

TEST(CountingAllocator, ThreadsOfOursCountAsOursAndThreadsStartedInsideTheDriverAsTheDriver) {
    Counted counted = CountOnThread(HundredAllocations);
    EXPECT_EQ(counted.ours, 100u) << "a thread of ours";
    EXPECT_EQ(counted.driver, 0u);

    Counted inDriver{}, startedByDriver{};
    {
        // Opened on this thread alone. The worker opens no scope of its own, so it can count as
        // the driver's only by having been started while this one was active.
        platform::DriverScope scope;
        std::thread worker([&] {
            // Measured before the helper is created, so what std::thread itself allocates for the
            // helper stays out of the worker's 100.
            inDriver = CountOn(HundredAllocations);
            // A thread the driver's thread starts is the driver's too, scope or not.
            std::thread helper([&] { startedByDriver = CountOn(HundredAllocations); });
            helper.join();
        });
        // Joined inside the braces, so the scope is still open for the worker's whole life.
        // Leaving the block with the thread unjoined would also terminate the program.
        worker.join();
    }
    EXPECT_EQ(inDriver.ours, 0u) << "a thread started inside a driver scope";
    EXPECT_EQ(inDriver.driver, 100u);
    EXPECT_EQ(startedByDriver.ours, 0u) << "a thread started by the driver's thread";
    EXPECT_EQ(startedByDriver.driver, 100u);

    counted = CountOnThread(HundredAllocations);
    EXPECT_EQ(counted.ours, 100u) << "threads started after the scope are ours again";
}

TEST(CountingAllocator, InsideADriverScopeLibrariesAllocateForTheDriver) {
    // Without the callers (the sanitizer's hooks) everything inside the scope is the driver's.
    const bool callers = bench::CountsCallers();
    struct Case {
        const char* name;
        std::function<void()> work;
        // In the order ours, driver. With callers counted, new int(1) in our code gives {1, 0},
        // and without them {0, 1}; strdup gives {0, 1} either way, because the C library does the
        // allocating.
        Counted expected;
    };
    const Case cases[] = {
        {"the C library", [] { std::free(Keep(strdup("iron"))); }, {0, 1}},
        {"our own code", [] { delete Keep(new int(1)); }, {callers ? 1u : 0u, callers ? 0u : 1u}},
        {"our own malloc", [] { std::free(Keep(std::malloc(8))); }, {callers ? 1u : 0u, callers ? 0u : 1u}},
        {"in a nested scope",
         [] {
             // Closes when the lambda returns, before the check that the outer scope is still
             // active. A plain flag cleared by the inner scope would fail that check.
             platform::DriverScope inner;
             std::free(Keep(strdup("gun")));
         },
         {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared outside the block so that the figures outlive the driver scope and are compared
        // after it has closed.
        Counted counted{};
        {
            platform::DriverScope scope;
            counted = CountOn(c.work);
            EXPECT_TRUE(platform::DriverScope::Active()) << "still inside the outer scope";
        }
        EXPECT_EQ(counted.ours, c.expected.ours);
        EXPECT_EQ(counted.driver, c.expected.driver);
    }
    EXPECT_FALSE(platform::DriverScope::Active());
    const Counted after = CountOn([] { std::free(Keep(strdup("wave"))); });
    EXPECT_EQ(after.ours, 1u) << "outside every scope the C library allocates for us";
    EXPECT_EQ(after.driver, 0u);
}

} // namespace
