#include "game/player/GunGeneral.h"

void GunGeneral::Fire() {}
