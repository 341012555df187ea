#pragma once
// Counts every heap allocation of the program, on every thread, so a benchmark or test can show that a
// steady-state frame allocates nothing. Linked into an executable, CountingAllocator.cpp replaces the C
// allocation functions (malloc, calloc, realloc, reallocarray, memalign, aligned_alloc, posix_memalign,
// valloc, pvalloc) and every operator new, forwarding to glibc's allocator; in a sanitizer build, where
// the sanitizer owns those functions, it counts through the sanitizer allocator's hooks instead.
//
// Allocations of a device driver (Mesa and its worker threads) are counted apart, as the driver's:
// - everything on a thread the driver started (a thread is ours when the program, the C++ runtime or
//   SDL started it outside a driver scope, from a thread of ours);
// - inside a platform::DriverScope (the GL backend opens one around each frame it draws), what code
//   outside this executable allocates. With the sanitizer's hooks the caller is unknown, so there
//   everything inside the scope is the driver's.
#include <cstdint>

namespace bench {

uint64_t AllocationCount();       // ours, since the program started
uint64_t DriverAllocationCount(); // the driver's, since the program started
const char* CountingMethod();     // "interposed" or "sanitizer hooks"
bool CountsCallers();             // whether driver scopes tell our code from the driver's

// Allocations made while a scope lives.
class AllocationScope {
public:
    AllocationScope() : start(AllocationCount()), driverStart(DriverAllocationCount()) {}
    uint64_t Count() const { return AllocationCount() - start; }
    uint64_t DriverCount() const { return DriverAllocationCount() - driverStart; }

private:
    uint64_t start;
    uint64_t driverStart;
};

} // namespace bench
