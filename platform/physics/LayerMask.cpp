/*
 * Keeps layer names in the running engine's PhysicsWorld and turns them into numbers and masks.
 * Every call looks the world up afresh, so with no engine SetName refuses and lookups find
 * nothing. SetName admits a name only once and never replaces one, so NameToLayer can stop at its
 * first match.
 */
#include "platform/physics/LayerMask.h"

#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"

#include <string>

namespace platform {

bool LayerMask::SetName(int layer, std::string_view name) {
    auto refuse = [&](const std::string& why) {
        Log::Error("LayerMask::SetName(" + std::to_string(layer) + ", '" + std::string(name) + "'): " + why);
        return false;
    };
    PhysicsWorld* world = PhysicsWorld::Find();
    if (!world) return refuse("no engine runs; layers are named once it has started");
    if (layer < 0 || layer >= LAYER_COUNT)
        return refuse("layers run from 0 to " + std::to_string(LAYER_COUNT - 1));
    if (name.empty()) return refuse("a layer's name cannot be empty");
    std::string& current = world->layerNames[layer];
    if (current == name) return true;
    if (!current.empty()) return refuse("the layer is named '" + current + "' already");
    // The layer's own name was compared above, so a match here is always another layer.
    if (const int other = NameToLayer(name); other >= 0)
        return refuse("layer " + std::to_string(other) + " has that name already");
    current = name;
    return true;
}

int LayerMask::NameToLayer(std::string_view name) {
    PhysicsWorld* world = PhysicsWorld::Find();
    // Unnamed layers hold an empty string, so an empty name would match the first of them.
    if (!world || name.empty()) return -1;
    const auto& names = world->layerNames;
    for (int layer = 0; layer < LAYER_COUNT; ++layer)
        if (names[layer] == name) return layer;
    return -1;
}

std::string_view LayerMask::LayerToName(int layer) {
    PhysicsWorld* world = PhysicsWorld::Find();
    if (!world || layer < 0 || layer >= LAYER_COUNT) return {};
    // The view points into the world's own string and must not outlive the engine.
    return world->layerNames[layer];
}

int LayerMask::GetMask(const std::string_view* names, int count) {
    int mask = 0;
    std::string unknown;
    for (int i = 0; i < count; ++i) {
        const int layer = NameToLayer(names[i]);
        // Names on layers 3 and 5 give 8 | 32 = 40; a repeated name sets the same bit again.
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
