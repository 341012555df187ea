#pragma once
// MaterialUtils: colours to and from code strings, material copies and tints, renderer property blocks.
// An empty shaderVariableName means none.
#include "platform/math/Color.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

#include <memory>
#include <string>
#include <string_view>

namespace OrvoUtils::MaterialManagament {

class MaterialUtils {
public:
    static std::string GetCode(platform::Color color); // "RRGGBBAA", upper case, no '#'
    static platform::Color
    GetColor(std::string_view code); // RGB, RGBA, RRGGBB or RRGGBBAA; clear if unreadable

    static std::shared_ptr<platform::Material>
    Duplicate(const platform::Material& mat); // named name-generated
    // With a property name, that colour becomes color x colorPower; without, the main colour becomes color.
    static std::shared_ptr<platform::Material> CopyWithChangeColor(const platform::Material& mat,
                                                                   platform::Color color,
                                                                   std::string_view shaderVariableName = {},
                                                                   float colorPower = 1);

    // Through the renderer's property block; its materials stay untouched.
    static void SetColor(platform::MeshRenderer& rend, platform::Color color,
                         std::string_view shaderVariableName = {}, float colorPower = 1);
    static void SetIntensity(platform::MaterialPropertyBlock& block, platform::Color color,
                             std::string_view shaderVariableName = {}, float colorPower = 1);
    static void SetIntensity(platform::MeshRenderer& rend, float colorPower); // scales the emission colour

    // The renderer's own material (its instance, made first if it draws with a shared one) is replaced
    // by a copy.
    static void DuplicateMaterial(platform::MeshRenderer& rend);
    static void DuplicateWithChangeColor(platform::MeshRenderer& rend, platform::Color color,
                                         std::string_view shaderVariableName = {}, float colorPower = 1);
};

} // namespace OrvoUtils::MaterialManagament
