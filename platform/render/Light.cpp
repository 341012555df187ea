#include "platform/render/Light.h"

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace platform {

Light* Light::Main() {
    if (!Engine::Exists()) return nullptr;
    Light* found = nullptr;
    Engine::Current().GetScene().ForEachObject([&found](SceneObject& object) {
        if (found || !object.ActiveInHierarchy()) return;
        if (auto* light = object.GetComponent<Light>(); light && light->Enabled()) found = light;
    });
    return found;
}

} // namespace platform
