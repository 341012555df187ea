/*
 * Changes colours by two routes: copying a material and giving the copy to a renderer, or
 * overriding values in a renderer's property block. Block edits on a renderer read its current
 * block, change one property and write it back, so overrides of other properties survive.
 */
#include "game/services/MaterialUtils.h"

namespace OrvoUtils::MaterialManagament {

using platform::Color;
using platform::Material;
using platform::MaterialPropertyBlock;
using platform::MeshRenderer;

namespace {
constexpr std::string_view BASE_COLOR = "_BaseColor";
constexpr std::string_view EMISSION_COLOR = "_EmissionColor";

// Serves the block methods only; CopyWithChangeColor treats an empty name differently and sets the
// main colour.
std::string_view OrBaseColor(std::string_view shaderVariableName) {
    return shaderVariableName.empty() ? BASE_COLOR : shaderVariableName;
}

} // namespace

std::string MaterialUtils::GetCode(Color color) {
    return Color::ToHtmlRGBA(color);
}

// The '#' is added here, so a string from GetCode can be passed back as it is: "FF0000FF" is
// parsed as "#FF0000FF".
Color MaterialUtils::GetColor(std::string_view code) {
    Color color = Color::Clear();
    Color::TryParseHtml("#" + std::string(code), color);
    return color;
}

// The suffix piles up when a copy is copied: "Wood-generated" becomes "Wood-generated-generated".
std::shared_ptr<Material> MaterialUtils::Duplicate(const Material& mat) {
    std::shared_ptr<Material> copy = mat.Copy();
    copy->name = mat.name + "-generated";
    return copy;
}

std::shared_ptr<Material> MaterialUtils::CopyWithChangeColor(const Material& mat, Color color,
                                                             std::string_view shaderVariableName,
                                                             float colorPower) {
    std::shared_ptr<Material> copy = Duplicate(mat);
    if (!shaderVariableName.empty())
        copy->SetColor(shaderVariableName, color * colorPower);
    else
        copy->color = color; // the power is not applied to the main colour
    return copy;
}

void MaterialUtils::SetColor(MeshRenderer& rend, Color color, std::string_view shaderVariableName,
                             float colorPower) {
    MaterialPropertyBlock block;
    rend.GetPropertyBlock(block);
    block.SetColor(OrBaseColor(shaderVariableName), color * colorPower);
    rend.SetPropertyBlock(block);
}

// Changes the caller's block only; nothing shows until the caller sets that block on a renderer.
void MaterialUtils::SetIntensity(MaterialPropertyBlock& block, Color color,
                                 std::string_view shaderVariableName, float colorPower) {
    block.SetColor(OrBaseColor(shaderVariableName), color * colorPower);
}

void MaterialUtils::SetIntensity(MeshRenderer& rend, float colorPower) {
    MaterialPropertyBlock block;
    rend.GetPropertyBlock(block);
    // The base is the shared material's emission, not the block's current value, so calls do not
    // compound: 2 and then 3 gives three times the authored colour, not six.
    const Color emission =
        rend.sharedMaterial ? rend.sharedMaterial->GetColor(EMISSION_COLOR) : Color::Black();
    block.SetColor(EMISSION_COLOR, emission * colorPower);
    rend.SetPropertyBlock(block);
}

// The renderer must have a material, since the result of GetMaterial is dereferenced directly.
void MaterialUtils::DuplicateMaterial(MeshRenderer& rend) {
    rend.SetMaterial(Duplicate(*rend.GetMaterial()));
}

void MaterialUtils::DuplicateWithChangeColor(MeshRenderer& rend, Color color,
                                             std::string_view shaderVariableName, float colorPower) {
    rend.SetMaterial(CopyWithChangeColor(*rend.GetMaterial(), color, shaderVariableName, colorPower));
}

} // namespace OrvoUtils::MaterialManagament
