/*
 * Gives components their owner's transform and name, and supplies the index and readable name kept
 * for each component type.
 */
#include "platform/core/Component.h"

#include "platform/core/SceneObject.h"

#include <cstdlib>
#include <cxxabi.h>
#include <map>
#include <memory>
#include <string>

namespace platform {

Component::~Component() = default;

Transform& Component::GetTransform() const {
    return owner->GetTransform();
}

std::string_view Component::ObjectName() const {
    return owner ? std::string_view(owner->name) : "(detached)";
}

uint32_t NextComponentTypeIndex() {
    static uint32_t next = 0;
    return next++;
}

// The returned pointer stays valid because entries are never erased and map nodes do not move. A
// name that cannot be demangled is cached as it came.
const char* DemangledName(const char* mangled) {
    static std::map<std::string, std::string> names;
    auto it = names.find(mangled);
    if (it != names.end()) return it->second.c_str();
    int status = 0;
    // __cxa_demangle allocates with malloc, so the result must go to free, not delete.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    return names.emplace(mangled, std::move(name)).first->second.c_str();
}

} // namespace platform
