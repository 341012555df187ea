#include "game/player/GunPivot.h"

void GunPivot::AimMode() {}
void GunPivot::IdleMode() {}
void GunPivot::OnStart() {}
