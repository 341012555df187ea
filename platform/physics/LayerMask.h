#pragma once
// LayerMask: layer names and the bit masks queries take. A layer is 0..31 (what SceneObject::SetLayer
// stores); a mask has bit n set for layer n. The engine names no layer: the game names those it uses
// once its engine exists (SetName), and the names last as long as that engine. Unnamed layers can
// still be used by number.
#include <initializer_list>
#include <string_view>

namespace platform {

class LayerMask {
public:
    static constexpr int LAYER_COUNT = 32;
    static constexpr int NOTHING = 0;
    static constexpr int EVERYTHING = ~0;
    static constexpr int DEFAULT = 0; // where every object starts

    // Names a layer of the running engine; naming it again with the same name does nothing. A layer
    // outside 0..31, an empty name, a name another layer has and a new name for a named layer are
    // reported and change nothing (false).
    static bool SetName(int layer, std::string_view name);
    static int NameToLayer(std::string_view name);  // -1 for a name no layer has
    static std::string_view LayerToName(int layer); // "" for an unnamed or out-of-range layer
    // The mask of these layers; unknown names add nothing and are reported once per call.
    static int GetMask(std::initializer_list<std::string_view> names);
    static int GetMask(const std::string_view* names, int count);
    static constexpr int MaskOf(int layer) { return layer >= 0 && layer < LAYER_COUNT ? 1 << layer : 0; }
    static constexpr bool Contains(int mask, int layer) { return (mask & MaskOf(layer)) != 0; }
};

} // namespace platform
