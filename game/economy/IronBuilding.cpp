#include "game/economy/IronBuilding.h"

void IronBuilding::OnPlayerEntered(PlayerController&) {}
void IronBuilding::OnPlayerExited(PlayerController&) {}
bool IronBuilding::IsBusy() const {
    return false;
}
platform::Routine IronBuilding::Transfer(platform::Ref<PlayerController>) {
    co_return;
}
