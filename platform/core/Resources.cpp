/*
 * Keeps two tables by path in the current engine's Resources: templates, whose objects the scene
 * owns and the table refers to weakly, and assets, which the table co-owns through shared_ptr.
 * Looking up an unknown path gives null rather than an error.
 */
#include "platform/core/Resources.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace platform {

SceneObject* Resources::CreateTemplate(std::string_view path, std::string_view name) {
    Resources& self = Engine::Current().GetResources();
    auto it = self.templates.find(path);
    if (it != self.templates.end() && it->second) {
        Log::Warning("Template " + std::string(path) + " registered twice; the later one replaces it");
        // The old tree goes before its entry is overwritten; afterwards no path would lead to it,
        // and as a template it would survive scene loads.
        Engine::Current().GetScene().DestroyImmediate(it->second.Get());
    }
    SceneObject* root = Engine::Current().GetScene().CreateObject(name, nullptr, true);
    self.templates[std::string(path)] = root;
    return root;
}

SceneObject* Resources::Load(std::string_view path) {
    Resources& self = Engine::Current().GetResources();
    auto it = self.templates.find(path);
    return it == self.templates.end() ? nullptr : it->second.Get();
}

void Resources::Register(std::string_view path, std::shared_ptr<Asset> asset) {
    Engine::Current().GetResources().assets[std::string(path)] = std::move(asset);
}

std::shared_ptr<Asset> Resources::LoadAsset(std::string_view path) {
    Resources& self = Engine::Current().GetResources();
    auto it = self.assets.find(path);
    return it == self.assets.end() ? nullptr : it->second;
}

bool Resources::Has(std::string_view path) {
    Resources& self = Engine::Current().GetResources();
    return self.templates.contains(path) || self.assets.contains(path);
}

} // namespace platform
