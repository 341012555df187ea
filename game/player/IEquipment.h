#pragma once
// IEquipment: something a hand can hold that wants to know when it is taken up.
class IEquipment {
public:
    virtual ~IEquipment() = default;
    virtual void Equip() = 0;
};
