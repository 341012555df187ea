#pragma once
// CompoundMagnet: a piece (money) that flies to the player by itself once switched on. It switches
// itself on at creation when the game's magnetMoney flag is set, and never off again.
#include "game/economy/CompoundBase.h"

class CompoundMagnet : public CompoundBase {
public:
    float moneySpeed = 4; // share of the remaining distance covered per second
    bool magnetOn = false;

protected:
    void OnCreate() override;
    void OnFrame() override;
};
