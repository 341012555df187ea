#include "game/economy/Stacker.h"

void Stacker::AddToTheStack(platform::SceneObject&) {}
platform::Transform* Stacker::RemoveFromStack(CompoundBase::CompoundType) {
    return nullptr;
}
platform::Transform* Stacker::GetLastCompound() {
    return nullptr;
}
int Stacker::GetCount(CompoundBase::CompoundType) const {
    return 0;
}
void Stacker::Save() const {}
void Stacker::Load() {}
platform::Vector3 Stacker::SlotPosition(int) const {
    return {};
}
void Stacker::OnStart() {}
void Stacker::OnFrame() {}
void Stacker::CompoundDetected(CompoundBase&) {}
