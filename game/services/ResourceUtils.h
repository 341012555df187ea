#pragma once
// ResourceUtils: loads object templates, sprites and materials by folder and file name. Each returns
// none when nothing of that kind is registered under the path.
#include "platform/core/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"

#include <memory>
#include <string_view>

namespace OrvoUtils::ResourceManagament {

class ResourceUtils {
public:
    static platform::SceneObject* LoadObject(std::string_view folder, std::string_view file); // folder/file
    // folder/file, or folder/_bonus/file for a bonus level.
    static platform::SceneObject* LoadLevel(std::string_view file, bool bonus = false,
                                            std::string_view folder = "levels");
    static std::shared_ptr<platform::Sprite> LoadSprite(std::string_view folder, std::string_view file);
    static std::shared_ptr<platform::Material> LoadMaterial(std::string_view file,
                                                            std::string_view folder = "materials");
};

} // namespace OrvoUtils::ResourceManagament
