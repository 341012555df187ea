#pragma once
// LayerMask: the named layers of the project and the bit masks queries take. A layer is 0..31 (what
// SceneObject::SetLayer stores); a mask has bit n set for layer n. The names are fixed here, as a
// project's layer settings would be:
//
//   0 Default         1 TransparentFX   2 Ignore Raycast   4 Water   5 UI
//   8 Building        9 Player         10 Enemy           11 Ground
//
// Buildings sit on "Building" (what the player's proximity test looks for), the character on "Player",
// enemies on "Enemy" and walkable floors on "Ground". The other numbers are unnamed and can still be used
// by number.
#include <initializer_list>
#include <string_view>

namespace platform {

class LayerMask {
public:
    static constexpr int LAYER_COUNT = 32;
    static constexpr int NOTHING = 0;
    static constexpr int EVERYTHING = ~0;

    // Every named layer: Default 0, TransparentFX 1, Ignore Raycast 2, Water 4, UI 5, Building 8,
    // Player 9, Enemy 10, Ground 11.
    static constexpr int DEFAULT = 0;
    static constexpr int TRANSPARENT_FX = 1;
    static constexpr int IGNORE_RAYCAST = 2;
    static constexpr int WATER = 4;
    static constexpr int UI = 5;
    static constexpr int BUILDING = 8;
    static constexpr int PLAYER = 9;
    static constexpr int ENEMY = 10;
    static constexpr int GROUND = 11;

    static int NameToLayer(std::string_view name);  // -1 for a name no layer has
    static std::string_view LayerToName(int layer); // "" for an unnamed or out-of-range layer
    // The mask of these layers; unknown names add nothing and are reported once per call.
    static int GetMask(std::initializer_list<std::string_view> names);
    static int GetMask(const std::string_view* names, int count);
    static constexpr int MaskOf(int layer) { return layer >= 0 && layer < LAYER_COUNT ? 1 << layer : 0; }
    static constexpr bool Contains(int mask, int layer) { return (mask & MaskOf(layer)) != 0; }
};

} // namespace platform
