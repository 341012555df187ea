/*
 * Finds the light to use by searching the current engine's scene afresh on each call.
 */
#include "platform/render/Light.h"

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace platform {

Light* Light::Main() {
    // Without a current engine there is no scene to search.
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return nullptr;
    for (Light* light : engine->GetScene().ComponentsOf<Light>())
        if (light->Enabled() && light->GetSceneObject().ActiveInHierarchy()) return light;
    return nullptr;
}

} // namespace platform
