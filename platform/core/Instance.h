#pragma once
// Registered instances: a component class keeps `static inline Ref<T> instance;` and claims it from
// OnCreate with one of these. The Ref reads as none once its holder is destroyed, so the next one
// created after that takes over.
#include "platform/core/Component.h"
#include "platform/core/Objects.h"
#include "platform/core/Ref.h"

#include <type_traits>

namespace platform {

// The first live one becomes the instance; later ones leave it as it is.
template <class T> void RegisterInstance(Ref<T>& instance, std::type_identity_t<T>& self) {
    static_assert(std::is_base_of_v<Component, T>, "instances are components");
    if (!instance) instance = &self;
}

// An instance that lives across scene loads: the first one claims it and its object is kept across
// loads. A later one (the copy a reloaded scene brings along) destroys itself at once, leaving its
// object standing, and false is returned: the caller must not touch itself after that.
template <class T>
[[nodiscard]] bool ClaimPersistentInstance(Ref<T>& instance, std::type_identity_t<T>& self) {
    static_assert(std::is_base_of_v<Component, T>, "instances are components");
    if (instance) {
        DestroyImmediate(&self);
        return false;
    }
    instance = &self;
    KeepAcrossLoads(self.GetSceneObject());
    return true;
}

} // namespace platform
