#pragma once
// GunScriptable: one gun's data, shared as an asset.
#include "platform/core/Asset.h"

class GunScriptable : public platform::Asset {
public:
    float fireCooldown = 0.25f; // seconds between shots
    float bulletSpeed = 30;     // units per second
};
