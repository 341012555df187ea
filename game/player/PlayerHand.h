#pragma once
// PlayerHand: one of the character's hands and everything it can hold (the axe, the guns). Holding an
// entry shows its object; the hand holds one entry at most.
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <string>
#include <vector>

namespace platform {
class SceneObject;
class Transform;
} // namespace platform

class GunBase;

class PlayerHand : public platform::Behaviour {
public:
    struct Equipment {
        std::string equipmentName; // "axe", "pistol", "mac", "scorpion"
        platform::Ref<platform::SceneObject> equipment;
    };

    std::vector<Equipment> equipments;
    int currentEquipment = -1; // index into equipments, -1 for none

    void Equip(const std::string& eqName); // an unknown name leaves the hand empty
    void Disequip();
    platform::Transform* GetCurrentIK() const; // the held gun's grip, or none
    GunBase* GetCurrentGun() const;            // the held gun, or none
    const std::string& CurrentName() const;    // the held entry's name, "" for none

private:
    // Looked up once per Equip: the player asks for it every step and every IK pass.
    platform::Ref<GunBase> currentGun;
};
