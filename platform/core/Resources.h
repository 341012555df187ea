#pragma once
// Resources by path: object templates (master copies that never receive hooks, cloned with
// Instantiate) and shared assets. Both outlive scene loads.
#include "platform/core/Asset.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class Resources {
public:
    // A new, empty template to build into; children created under it are part of the template.
    static SceneObject* CreateTemplate(std::string_view path, std::string_view name);
    static SceneObject* Load(std::string_view path); // the template, or none
    static void Register(std::string_view path, std::shared_ptr<Asset> asset);
    template <class T> static std::shared_ptr<T> Load(std::string_view path) {
        return std::dynamic_pointer_cast<T>(LoadAsset(path));
    }
    static std::shared_ptr<Asset> LoadAsset(std::string_view path);
    static bool Has(std::string_view path);

private:
    friend class Engine;
    std::map<std::string, Ref<SceneObject>, std::less<>> templates;
    std::map<std::string, std::shared_ptr<Asset>, std::less<>> assets;
};

} // namespace platform
