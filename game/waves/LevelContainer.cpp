/*
 * Moves the level through its waves: Load chooses the wave on offer, StartLevel sets the spawners
 * going, EnemyDied recounts after a death, and LevelCompleted advances and saves. The number of
 * living enemies is not stored but read from spawnParent's children, so a dying enemy must leave
 * that parent before EnemyDied is called. totalEnemies is worked out from the wave table in Load
 * and LevelCompleted, ready for the counter when the wave starts.
 */
#include "game/waves/LevelContainer.h"

#include "game/flow/LevelManager.h"
#include "game/ui/EnemyCountPanel.h"
#include "game/ui/GamePanel.h"
#include "game/ui/UIManager.h"
#include "game/ui/WarningPanel.h"
#include "game/waves/EnemySpawner.h"
#include "game/waves/LevelStarter.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/navigation/NavSurface.h"
#include "platform/prefs/Prefs.h"

#include <algorithm>
#include <string>

namespace {

// Null when the UI manager or its game panel is missing; Counter and Warnings pass that on, and
// their callers then skip the display.
GamePanel* Hud() {
    const OrvoTemplate::UIManager* ui = OrvoTemplate::UIManager::instance.Get();
    return ui ? ui->gamePanel.Get() : nullptr;
}

EnemyCountPanel* Counter() {
    const GamePanel* hud = Hud();
    return hud ? hud->enemyCountPanel.Get() : nullptr;
}

WarningPanel* Warnings() {
    const GamePanel* hud = Hud();
    return hud ? hud->warningPanel.Get() : nullptr;
}

} // namespace

bool LevelContainer::isWaveActive() const {
    const platform::Transform* parent = spawnParent.Get();
    return parent && parent->ChildCount() > 0;
}

// The range check matters even after Load, because ReadSavedWave keeps any saved value when the
// table is empty.
const LevelContainer::LevelInfo* LevelContainer::CurrentWave() const {
    if (currentLevel < 0 || currentLevel >= static_cast<int>(levels.size())) return nullptr;
    return &levels[static_cast<size_t>(currentLevel)];
}

// The shorter list decides: four spawners and three amounts give 3. With no current wave it is 0,
// which is why loops bounded by it can use the wave pointer without a check.
size_t LevelContainer::SpawnerCount() const {
    const LevelInfo* wave = CurrentWave();
    return wave ? std::min(spawners.size(), wave->spawnAmounts.size()) : 0;
}

void LevelContainer::Load() {
    std::string problem;
    // With nothing saved, the authored currentLevel is the default. It must be settled before the
    // starter is enabled, because the pad's text asks for the current wave's enemy count.
    currentLevel =
        ReadSavedWave(platform::Prefs::GetInt(CURRENT_LEVEL, currentLevel), levels.size(), problem);
    if (!problem.empty()) platform::Log::Warning(problem, this);
    if (LevelStarter* starter = levelStarter.Get()) starter->Enable();
    totalEnemies = GetTotalEnemyCount();
}

// In a table of 5 waves a saved 3 is kept, while 7 or -1 gives 0 and fills in the problem.
int LevelContainer::ReadSavedWave(int saved, size_t waves, std::string& problem) {
    // A table shortened since the save (or a damaged value) offers the first wave again; the key is
    // left alone until the next finished wave writes it. Without a table there is nothing to index.
    if (waves == 0 || (saved >= 0 && static_cast<size_t>(saved) < waves)) return saved;
    problem = "Saved " + std::string(CURRENT_LEVEL) + " " + std::to_string(saved) +
              " is not a wave of the table (" + std::to_string(waves) + " waves); offering the first wave";
    return 0;
}

// With 5 waves, index 2 leads to 3, and index 4 gives 5, which wraps to 0.
int LevelContainer::NextWave(int current, size_t waves) {
    // Counted wide: a saved value kept as it was (no table) may be the largest int.
    const long long next = static_cast<long long>(current) + 1;
    const long long count = static_cast<long long>(waves);
    if (next < count) return static_cast<int>(next);
    return count > 0 ? static_cast<int>(next % count) : 0;
}

void LevelContainer::Save() const {
    platform::Prefs::SetInt(CURRENT_LEVEL, currentLevel);
}

void LevelContainer::StartLevel() {
    // The surface is built before the spawners start, so that the enemies' agents have it to run
    // on.
    if (platform::NavSurface* surface = navSurface.Get()) surface->Build();

    if (platform::Transform* parent = spawnParent.Get()) {
        const LevelInfo* wave = CurrentWave();
        for (size_t j = 0; j < SpawnerCount(); ++j)
            if (EnemySpawner* spawner = spawners[j].Get()) spawner->Spawn(wave->spawnAmounts[j], *parent);
    } else {
        platform::Log::Error("LevelContainer has no spawn parent; the wave places no enemy", this);
    }

    if (OrvoTemplate::LevelManager* manager = OrvoTemplate::LevelManager::instance.Get())
        manager->waveStartEvent.Invoke();

    if (EnemyCountPanel* counter = Counter()) {
        counter->ActiveSmooth(true, COUNTER_FADE);
        // Both numbers come from the table, since the spawners place their enemies over time and
        // the children do not yet add up to the wave.
        counter->UpdateText(totalEnemies, totalEnemies);
    }
}

// Negative amounts count as 0, matching EnemySpawner::Spawn, which ignores them: 3, -1 and 2 make
// 5.
int LevelContainer::GetTotalEnemyCount() const {
    const LevelInfo* wave = CurrentWave();
    int total = 0;
    for (size_t j = 0; j < SpawnerCount(); ++j)
        total += std::max(wave->spawnAmounts[j], 0);
    return total;
}

void LevelContainer::EnemyDied() {
    const platform::Transform* parent = spawnParent.Get();
    const int remaining = parent ? static_cast<int>(parent->ChildCount()) : 0;
    if (LevelStarter* starter = levelStarter.Get()) starter->UpdateSurviveText(remaining);
    if (EnemyCountPanel* counter = Counter()) counter->UpdateText(remaining, totalEnemies);
    if (remaining <= 0) LevelCompleted();
}

void LevelContainer::LevelCompleted() {
    // The wave's rewards and the next wave's number are saved as one.
    const platform::Prefs::CommitScope commit;
    // Raised before currentLevel moves on, so a listener that reads it here still finds the wave
    // that just ended.
    if (OrvoTemplate::LevelManager* manager = OrvoTemplate::LevelManager::instance.Get())
        manager->waveEndEvent.Invoke();
    if (EnemyCountPanel* counter = Counter()) counter->ActiveSmooth(false, COUNTER_FADE);

    currentLevel = NextWave(currentLevel, levels.size());

    // Must follow the new currentLevel, or the pad would offer the finished wave's enemy count.
    if (LevelStarter* starter = levelStarter.Get()) starter->Enable();
    Save();
    totalEnemies = GetTotalEnemyCount();
}

void LevelContainer::OnFrame() {
    const platform::Transform* parent = spawnParent.Get();
    const size_t alive = parent ? parent->ChildCount() : 0;
    if (alive >= 1 && alive <= WARNING_MAX) {
        warningEnabled = true;
        warningPositions.reserve(WARNING_MAX); // once; clear keeps the capacity
        warningPositions.clear();
        for (size_t k = 0; k < alive; ++k)
            warningPositions.push_back(parent->GetChild(k)->Position());
        if (WarningPanel* warnings = Warnings()) warnings->SetWarnings(warningPositions);
    } else if (warningEnabled) {
        // The flag lets the markers be cleared once, when the count leaves the range, instead of
        // on every frame outside it.
        warningEnabled = false;
        if (WarningPanel* warnings = Warnings()) warnings->ClearWarnings();
    }
}
