#pragma once
// GunGeneral: the one kind of gun: it fires pooled bullets at its cooldown.
#include "game/player/GunBase.h"
#include "game/player/IEquipment.h"

#include <string>

class GunGeneral : public GunBase, public IEquipment {
public:
    std::string shotSound; // played at each shot; none when empty

    void Fire() override;
    void Equip() override {}
};
