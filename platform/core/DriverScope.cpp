#include "platform/core/DriverScope.h"

namespace platform {
namespace {
// Plain data with no constructor: read from inside allocation functions, before and after main.
thread_local int depth = 0;
} // namespace

DriverScope::DriverScope() {
    ++depth;
}
DriverScope::~DriverScope() {
    --depth;
}
bool DriverScope::Active() {
    return depth > 0;
}

} // namespace platform
