#include "game/ui/WarningArrow.h"

void WarningArrow::SetPos(platform::Vector2, platform::Vector2, float) {}
void WarningArrow::SetPosWithoutArrow(platform::Vector2, platform::Vector2, float) {}
void WarningArrow::Enable() {}
void WarningArrow::Disable() {}
void WarningArrow::OnStart() {}
