#pragma once
// GunGeneral: the one kind of gun: it fires pooled bullets at its cooldown.
#include "game/player/GunBase.h"
#include "game/player/IEquipment.h"

class GunGeneral : public GunBase, public IEquipment {
public:
    void Fire() override;
    void Equip() override {}
};
