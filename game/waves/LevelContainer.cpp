#include "game/waves/LevelContainer.h"

#include "game/flow/LevelManager.h"
#include "game/ui/EnemyCountPanel.h"
#include "game/ui/GamePanel.h"
#include "game/ui/UIManager.h"
#include "game/ui/WarningPanel.h"
#include "game/ui/WaveNumberPanel.h"
#include "game/waves/EnemySpawner.h"
#include "game/waves/LevelStarter.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/navigation/NavSurface.h"
#include "platform/prefs/Prefs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

GamePanel* Hud() {
    const OrvoTemplate::UIManager* ui = OrvoTemplate::UIManager::instance.Get();
    return ui ? ui->gamePanel.Get() : nullptr;
}

EnemyCountPanel* Counter() {
    const GamePanel* hud = Hud();
    return hud ? hud->enemyCountPanel.Get() : nullptr;
}

WaveNumberPanel* WaveBox() {
    const GamePanel* hud = Hud();
    return hud ? hud->waveNumberPanel.Get() : nullptr;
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

const LevelContainer::LevelInfo* LevelContainer::CurrentWave() const {
    if (currentLevel < 0 || currentLevel >= static_cast<int>(levels.size())) return nullptr;
    return &levels[static_cast<size_t>(currentLevel)];
}

size_t LevelContainer::SpawnerCount() const {
    const LevelInfo* wave = CurrentWave();
    return wave ? std::min(spawners.size(), wave->spawnAmounts.size()) : 0;
}

void LevelContainer::Load() {
    std::string problem;
    currentLevel =
        ReadSavedWave(platform::Prefs::GetInt(CURRENT_LEVEL, currentLevel), levels.size(), problem);
    if (!problem.empty()) platform::Log::Warning(problem, this);
    problem.clear();
    wavesCleared = ReadWavesCleared(platform::Prefs::GetInt(WAVES_CLEARED, -1), currentLevel, problem);
    if (!problem.empty()) platform::Log::Warning(problem, this);
    if (LevelStarter* starter = levelStarter.Get()) starter->Enable();
    totalEnemies = GetTotalEnemyCount();
    ShowWaveNumber();
}

// The end panel tells the save's wave number: it counts on past the table's end and across runs.
int LevelContainer::WaveReached() const {
    return WaveNumber();
}

int LevelContainer::BestWave() const {
    return std::max(platform::Prefs::GetInt(BEST_WAVE, 0), WaveReached());
}

void LevelContainer::RecordBestWave() const {
    if (platform::Prefs::GetInt(BEST_WAVE, 0) < WaveReached())
        platform::Prefs::SetInt(BEST_WAVE, WaveReached());
}

int LevelContainer::ReadWavesCleared(int saved, int currentLevel, std::string& problem) {
    const int least = std::max(currentLevel, 0);
    if (saved == -1) return least; // not saved yet
    if (saved >= least) return saved;
    problem = "Saved " + std::string(WAVES_CLEARED) + " " + std::to_string(saved) + " is below the " +
              std::string(CURRENT_LEVEL) + " " + std::to_string(currentLevel) + "; counting " +
              std::to_string(least) + " waves cleared";
    return least;
}

int LevelContainer::WaveNumber() const {
    return wavesCleared < std::numeric_limits<int>::max() ? wavesCleared + 1 : wavesCleared;
}

void LevelContainer::ShowWaveNumber() const {
    if (WaveNumberPanel* box = WaveBox()) box->Show(WaveNumber());
}

int LevelContainer::ReadSavedWave(int saved, size_t waves, std::string& problem) {
    // A table shortened since the save (or a damaged value) offers the first wave again; the key is
    // left alone until the next finished wave writes it. Without a table there is nothing to index.
    if (waves == 0 || (saved >= 0 && static_cast<size_t>(saved) < waves)) return saved;
    problem = "Saved " + std::string(CURRENT_LEVEL) + " " + std::to_string(saved) +
              " is not a wave of the table (" + std::to_string(waves) + " waves); offering the first wave";
    return 0;
}

int LevelContainer::NextWave(int current, size_t waves) {
    // Counted wide: a saved value kept as it was (no table) may be the largest int.
    const long long next = static_cast<long long>(current) + 1;
    const long long count = static_cast<long long>(waves);
    if (next < count) return static_cast<int>(next);
    return count > 0 ? static_cast<int>(next % count) : 0;
}

void LevelContainer::Save() const {
    platform::Prefs::SetInt(CURRENT_LEVEL, currentLevel);
    platform::Prefs::SetInt(WAVES_CLEARED, wavesCleared);
}

void LevelContainer::StartLevel() {
    if (platform::NavSurface* surface = navSurface.Get()) surface->Build();

    if (platform::Transform* parent = spawnParent.Get()) {
        const LevelInfo* wave = CurrentWave();
        const int cycle = Cycle();
        const EnemySpawner::Toughness toughness{Growth(perCycle.health, cycle), Growth(perCycle.speed, cycle),
                                                Growth(perCycle.damage, cycle)};
        for (size_t j = 0; j < SpawnerCount(); ++j) {
            EnemySpawner* spawner = spawners[j].Get();
            if (!spawner) continue;
            std::vector<EnemySpawner::Order> orders;
            orders.push_back({spawner->enemyPath, GrownCount(wave->spawnAmounts[j], perCycle.count, cycle)});
            for (const KindAmounts& kind : wave->otherKinds)
                if (j < kind.spawnAmounts.size())
                    orders.push_back(
                        {kind.enemyPath, GrownCount(kind.spawnAmounts[j], perCycle.count, cycle)});
            spawner->Spawn(std::move(orders), *parent, toughness);
        }
    } else {
        platform::Log::Error("LevelContainer has no spawn parent; the wave places no enemy", this);
    }

    RecordBestWave();
    if (OrvoTemplate::LevelManager* manager = OrvoTemplate::LevelManager::instance.Get())
        manager->waveStartEvent.Invoke();

    if (EnemyCountPanel* counter = Counter()) {
        counter->ActiveSmooth(true, COUNTER_FADE);
        counter->UpdateText(totalEnemies, totalEnemies);
    }
}

int LevelContainer::SpawnerTotal(size_t spawner) const {
    const LevelInfo* wave = CurrentWave();
    const int cycle = Cycle();
    int total = std::max(GrownCount(wave->spawnAmounts[spawner], perCycle.count, cycle), 0);
    for (const KindAmounts& kind : wave->otherKinds)
        if (spawner < kind.spawnAmounts.size())
            total += std::max(GrownCount(kind.spawnAmounts[spawner], perCycle.count, cycle), 0);
    return total;
}

int LevelContainer::GetTotalEnemyCount() const {
    int total = 0;
    for (size_t j = 0; j < SpawnerCount(); ++j)
        total += SpawnerTotal(j);
    return total;
}

int LevelContainer::Cycle() const {
    return levels.empty() ? 0 : wavesCleared / static_cast<int>(levels.size());
}

float LevelContainer::Growth(float perCycleFactor, int cycle) {
    if (cycle <= 0 || perCycleFactor == 1) return 1;
    return std::min(std::pow(perCycleFactor, static_cast<float>(cycle)), MAX_GROWTH);
}

int LevelContainer::GrownCount(int authored, float countPerCycle, int cycle) {
    if (authored <= 0) return authored;
    const float grown = std::round(static_cast<float>(authored) * Growth(countPerCycle, cycle));
    return static_cast<int>(std::max(grown, 1.0f));
}

void LevelContainer::EnemyDied() {
    ++runKills;
    const platform::Transform* parent = spawnParent.Get();
    const int remaining = parent ? static_cast<int>(parent->ChildCount()) : 0;
    if (LevelStarter* starter = levelStarter.Get()) starter->UpdateSurviveText(remaining);
    if (EnemyCountPanel* counter = Counter()) counter->UpdateText(remaining, totalEnemies);
    if (remaining <= 0) LevelCompleted();
}

void LevelContainer::LevelCompleted() {
    // The wave's rewards and the next wave's number are saved as one.
    const platform::Prefs::CommitScope commit;
    if (OrvoTemplate::LevelManager* manager = OrvoTemplate::LevelManager::instance.Get())
        manager->waveEndEvent.Invoke();
    if (EnemyCountPanel* counter = Counter()) counter->ActiveSmooth(false, COUNTER_FADE);

    currentLevel = NextWave(currentLevel, levels.size());
    if (wavesCleared < std::numeric_limits<int>::max()) ++wavesCleared;

    if (LevelStarter* starter = levelStarter.Get()) starter->Enable();
    Save();
    totalEnemies = GetTotalEnemyCount();
    ShowWaveNumber();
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
        warningEnabled = false;
        if (WarningPanel* warnings = Warnings()) warnings->ClearWarnings();
    }
}
