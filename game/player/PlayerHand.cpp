#include "game/player/PlayerHand.h"

void PlayerHand::Equip(const std::string&) {}
void PlayerHand::Disequip() {}
platform::Transform* PlayerHand::GetCurrentIK() const {
    return nullptr;
}
GunBase* PlayerHand::GetCurrentGun() const {
    return nullptr;
}
const std::string& PlayerHand::CurrentName() const {
    static const std::string none;
    return none;
}
