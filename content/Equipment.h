#pragma once
// What the character's hands hold: the axe (carried in the right hand itself) and every gun of the guns'
// data (Guns.h), each built once per hand under that hand's gun pivot so the hand can reach for its
// grip. Every entry starts inactive. Runs inside the character's builder.
#include "platform/math/Vector3.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Material;
class Mesh;
class SceneObject;
class Transform;
} // namespace platform

class GunPivot;
class GunScriptable;
class PlayerHand;

namespace content {

namespace EquipmentNames {
constexpr const char* AXE = "axe";
constexpr const char* GRIP = "Grip";        // a gun's ikPosition
constexpr const char* MUZZLE = "Muzzle";    // a gun's firePoint
constexpr const char* HOLDER = "GunHolder"; // a pivot's gun holder
constexpr const char* AIM_POS = "AimPos";
constexpr const char* IDLE_POS = "IdlePos";
} // namespace EquipmentNames

// The shapes of everything a hand can hold, made once per character and shared by both hands.
struct EquipmentKit {
    struct Gun {
        std::string name;
        std::shared_ptr<platform::Mesh> mesh;          // the grip at the origin, the barrel along +z
        platform::Vector3 muzzle;                      // where bullets leave, in the mesh's space
        std::shared_ptr<GunScriptable> data = nullptr; // from the guns' data file
    };
    std::vector<Gun> guns; // in the order of the guns' data
    std::shared_ptr<platform::Mesh> axe;
    std::shared_ptr<platform::Material> material; // white: the colours are on the vertices

    // One gun per entry of `guns`, with its mesh; a gun without one is left out (logged).
    static EquipmentKit Make(std::shared_ptr<platform::Material> material,
                             const std::vector<std::shared_ptr<GunScriptable>>& guns);
    // Whether a gun of this name has a mesh.
    static bool HasShape(std::string_view gunName);
};

// A hand's gun pivot under the character, straight below that side's shoulder so turning it never
// takes the grip out of the arm's reach, with its holder resting in the idle pose. `side` is -1 for
// the left hand and +1 for the right.
GunPivot& BuildGunPivot(const char* name, platform::Transform& character, float side);

// One inactive copy of every gun under the pivot's holder, each an entry of `hand`.
void AddGuns(PlayerHand& hand, GunPivot& pivot, const EquipmentKit& kit);
// The axe in the hand's fist, inactive, an entry of `hand`.
void AddAxe(PlayerHand& hand, platform::Transform& fist, const EquipmentKit& kit);

} // namespace content
