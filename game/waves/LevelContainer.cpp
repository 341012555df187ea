#include "game/waves/LevelContainer.h"

#include "game/waves/EnemySpawner.h"
#include "game/waves/LevelStarter.h"
#include "platform/core/Transform.h"
#include "platform/prefs/Prefs.h"

bool LevelContainer::isWaveActive() const {
    const platform::Transform* parent = spawnParent.Get();
    return parent && parent->ChildCount() > 0;
}

void LevelContainer::Load() {
    currentLevel = platform::Prefs::GetInt(CURRENT_LEVEL, currentLevel);
}

void LevelContainer::Save() const {}
void LevelContainer::StartLevel() {}
int LevelContainer::GetTotalEnemyCount() const {
    return 0;
}
void LevelContainer::EnemyDied() {}
void LevelContainer::LevelCompleted() {}
void LevelContainer::OnFrame() {}
