/*
 * Stores named floats and colours for shared materials and for the per-renderer blocks that
 * override them. A material sends both main colour names to one field, while a block keeps them as
 * separate entries, so readers of a block have to look for both.
 */
#include "platform/render/Material.h"

namespace platform {
namespace {
// Names matched here bypass the `colors` map in SetColor and GetColor, so Colors() does not list a
// main colour set that way.
bool IsMainColor(std::string_view property) {
    return property == "_BaseColor" || property == "_Color";
}
} // namespace

Material::Material(std::string_view materialName, Color mainColor) : color(mainColor) {
    name = materialName;
}

void Material::SetFloat(std::string_view property, float value) {
    floats[std::string(property)] = value;
}

float Material::GetFloat(std::string_view property, float fallback) const {
    auto it = floats.find(property);
    return it == floats.end() ? fallback : it->second;
}

bool Material::HasFloat(std::string_view property) const {
    return floats.contains(property);
}

void Material::SetColor(std::string_view property, Color value) {
    if (IsMainColor(property))
        color = value;
    else
        colors[std::string(property)] = value;
}

Color Material::GetColor(std::string_view property) const {
    if (IsMainColor(property)) return color;
    auto it = colors.find(property);
    return it == colors.end() ? Color::Black() : it->second;
}

// True for the main colour names even when nothing was set, since `color` has a default.
bool Material::HasColor(std::string_view property) const {
    return IsMainColor(property) || colors.contains(property);
}

int Material::RenderQueue() const {
    // An explicit queue wins over the shader: UnlitTransparent with renderQueue 2100 returns 2100,
    // below the 2500 limit, so it counts as opaque.
    if (renderQueue > 0) return renderQueue;
    bool blended = shader == Shader::UnlitTransparent || shader == Shader::Clock || shader == Shader::Sprite;
    return blended ? TRANSPARENT_QUEUE : OPAQUE_QUEUE;
}

std::shared_ptr<Material> Material::Copy() const {
    // The property maps are duplicated, but mainTexture still points to the same texture.
    return std::make_shared<Material>(*this);
}

void MaterialPropertyBlock::SetFloat(std::string_view property, float value) {
    floats[std::string(property)] = value;
}
// No aliasing here: "_Color" and "_BaseColor" can hold different values side by side.
void MaterialPropertyBlock::SetColor(std::string_view property, Color value) {
    colors[std::string(property)] = value;
}

float MaterialPropertyBlock::GetFloat(std::string_view property, float fallback) const {
    auto it = floats.find(property);
    return it == floats.end() ? fallback : it->second;
}

Color MaterialPropertyBlock::GetColor(std::string_view property) const {
    auto it = colors.find(property);
    return it == colors.end() ? Color::Black() : it->second;
}

bool MaterialPropertyBlock::HasColor(std::string_view property) const {
    return colors.contains(property);
}
bool MaterialPropertyBlock::HasFloat(std::string_view property) const {
    return floats.contains(property);
}

void MaterialPropertyBlock::Clear() {
    floats.clear();
    colors.clear();
}

} // namespace platform
