#pragma once
// DriverScope: while one lives, the calling thread is inside calls into a device driver (GL), so a tool
// that counts allocations can tell the driver's from the engine's. Scopes nest; one costs a thread-local
// increment and changes nothing else.
namespace platform {

class DriverScope {
public:
    DriverScope();
    ~DriverScope();
    DriverScope(const DriverScope&) = delete;
    DriverScope& operator=(const DriverScope&) = delete;

    static bool Active(); // on the calling thread
};

} // namespace platform
