#include "platform/prefs/DataDirectory.h"

#include <cstdlib>

namespace platform {

std::filesystem::path DefaultDataDirectory() {
    // A relative XDG_DATA_HOME is invalid by the convention and ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "islehold";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "islehold";
    return {};
}

} // namespace platform
