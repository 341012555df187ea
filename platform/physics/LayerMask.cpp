#include "platform/physics/LayerMask.h"

#include "platform/core/Log.h"

#include <string>

namespace platform {
namespace {

struct NamedLayer {
    int layer;
    std::string_view name;
};

constexpr NamedLayer NAMED_LAYERS[] = {
    {LayerMask::DEFAULT, "Default"},
    {LayerMask::TRANSPARENT_FX, "TransparentFX"},
    {LayerMask::IGNORE_RAYCAST, "Ignore Raycast"},
    {LayerMask::WATER, "Water"},
    {LayerMask::UI, "UI"},
    {LayerMask::BUILDING, "Building"},
    {LayerMask::PLAYER, "Player"},
    {LayerMask::ENEMY, "Enemy"},
    {LayerMask::GROUND, "Ground"},
};

} // namespace

int LayerMask::NameToLayer(std::string_view name) {
    for (const NamedLayer& named : NAMED_LAYERS)
        if (named.name == name) return named.layer;
    return -1;
}

std::string_view LayerMask::LayerToName(int layer) {
    for (const NamedLayer& named : NAMED_LAYERS)
        if (named.layer == layer) return named.name;
    return {};
}

int LayerMask::GetMask(const std::string_view* names, int count) {
    int mask = 0;
    std::string unknown;
    for (int i = 0; i < count; ++i) {
        const int layer = NameToLayer(names[i]);
        if (layer >= 0)
            mask |= MaskOf(layer);
        else
            unknown += (unknown.empty() ? "'" : ", '") + std::string(names[i]) + "'";
    }
    if (!unknown.empty()) Log::Warning("LayerMask: no layer is named " + unknown + "; left out of the mask");
    return mask;
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    return GetMask(names.begin(), static_cast<int>(names.size()));
}

} // namespace platform
