#include "game/ui/WarningPanel.h"

void WarningPanel::SetWarnings(std::span<const platform::Vector3>) {}
void WarningPanel::ClearWarnings() {}
void WarningPanel::DisableGoal() {}
platform::Vector3 WarningPanel::GetFrontVector(platform::Vector3 position, const platform::Camera&) {
    return position;
}
void WarningPanel::OnFrame() {}
void WarningPanel::UpdateGoal() {}
