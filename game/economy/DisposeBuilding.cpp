#include "game/economy/DisposeBuilding.h"

void DisposeBuilding::OnPlayerEntered(PlayerController&) {}
void DisposeBuilding::OnPlayerExited(PlayerController&) {}
bool DisposeBuilding::IsBusy() const {
    return false;
}
platform::Routine DisposeBuilding::Transfer(platform::Ref<PlayerController>) {
    co_return;
}
