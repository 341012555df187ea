/*
 * Builds slash-separated paths from folder and file names and passes them to the resource loader,
 * returning its result unchanged.
 */
#include "game/services/ResourceUtils.h"

#include "platform/core/Resources.h"

#include <string>

namespace OrvoUtils::ResourceManagament {
namespace {
// The slash goes in unconditionally, so folder and file are expected without one at the join.
std::string Join(std::string_view folder, std::string_view file) {
    std::string path(folder);
    path += '/';
    path += file;
    return path;
}
} // namespace

platform::SceneObject* ResourceUtils::LoadObject(std::string_view folder, std::string_view file) {
    return platform::Resources::Load(Join(folder, file));
}

platform::SceneObject* ResourceUtils::LoadLevel(std::string_view file, bool bonus, std::string_view folder) {
    // The bonus folder is joined first and then serves as the folder: "levels" and "a" give
    // "levels/_bonus/a", or "levels/a" without bonus.
    return platform::Resources::Load(bonus ? Join(Join(folder, "_bonus"), file) : Join(folder, file));
}

std::shared_ptr<platform::Sprite> ResourceUtils::LoadSprite(std::string_view folder, std::string_view file) {
    return platform::Resources::Load<platform::Sprite>(Join(folder, file));
}

std::shared_ptr<platform::Material> ResourceUtils::LoadMaterial(std::string_view file,
                                                                std::string_view folder) {
    return platform::Resources::Load<platform::Material>(Join(folder, file));
}

} // namespace OrvoUtils::ResourceManagament
