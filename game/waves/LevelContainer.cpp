#include "game/waves/LevelContainer.h"

#include "platform/prefs/Prefs.h"

void LevelContainer::Load() {
    currentLevel = platform::Prefs::GetInt(CURRENT_LEVEL, currentLevel);
}
