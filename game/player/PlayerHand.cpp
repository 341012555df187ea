/*
 * Keeps at most one entry of the hand's equipment shown, with currentEquipment and currentGun as
 * the shared state. Equip always goes through Disequip first, so the old object is hidden and the
 * cached gun dropped before a new name is searched. The getters only read that state.
 */
#include "game/player/PlayerHand.h"

#include "game/player/GunBase.h"
#include "game/player/IEquipment.h"
#include "platform/core/SceneObject.h"

namespace {
// CurrentName returns a reference, so the empty answer needs a string that outlives the call.
const std::string NO_NAME;
}

void PlayerHand::Equip(const std::string& eqName) {
    Disequip();
    for (size_t i = 0; i < equipments.size(); ++i) {
        if (equipments[i].equipmentName != eqName) continue;
        platform::SceneObject* object = equipments[i].equipment.Get();
        if (object) {
            if (IEquipment* equipment = object->GetComponent<IEquipment>()) equipment->Equip();
            // An entry without a GunBase leaves currentGun empty, yet CurrentName still reports it
            // as held.
            currentGun = object->GetComponent<GunBase>();
        }
        currentEquipment = static_cast<int>(i);
        if (object) object->SetActive(true);
        return;
    }
}

void PlayerHand::Disequip() {
    if (currentEquipment < 0) return;
    // The index is checked again because equipments is public and may have shrunk since Equip.
    if (currentEquipment < static_cast<int>(equipments.size()))
        if (platform::SceneObject* object = equipments[static_cast<size_t>(currentEquipment)].equipment.Get())
            object->SetActive(false);
    currentEquipment = -1;
    currentGun.Reset();
}

GunBase* PlayerHand::GetCurrentGun() const {
    if (currentEquipment < 0 || currentEquipment >= static_cast<int>(equipments.size())) return nullptr;
    return currentGun.Get();
}

platform::Transform* PlayerHand::GetCurrentIK() const {
    const GunBase* gun = GetCurrentGun();
    return gun ? gun->ikPosition.Get() : nullptr;
}

const std::string& PlayerHand::CurrentName() const {
    if (currentEquipment < 0 || currentEquipment >= static_cast<int>(equipments.size())) return NO_NAME;
    return equipments[static_cast<size_t>(currentEquipment)].equipmentName;
}
