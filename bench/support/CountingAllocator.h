#pragma once
// Counts every allocation made through operator new, so a benchmark or test can show that a
// steady-state frame allocates nothing.
#include <cstdint>

namespace bench {

uint64_t AllocationCount(); // since the program started

// Allocations made while a scope lives.
class AllocationScope {
public:
    AllocationScope() : start(AllocationCount()) {}
    uint64_t Count() const { return AllocationCount() - start; }

private:
    uint64_t start;
};

} // namespace bench
