#include "game/economy/GunBuilding.h"

void GunBuilding::OnPlayerEntered(PlayerController&) {}
void GunBuilding::OnPlayerExited(PlayerController&) {}
