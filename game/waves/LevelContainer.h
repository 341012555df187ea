#pragma once
// LevelContainer: the island level with its wave table. It starts the offered wave when the pad asks,
// counts the living enemies (the children of spawnParent), keeps the pad's text and the enemy counter
// current on every death, ends the wave with its last enemy, advances and saves the wave number
// ("current_level"; the table starts over after its last wave), counts every wave cleared in the save
// ("waves_cleared", shown as "WAVE n" on the HUD and the pad), and feeds the off-screen warnings while
// one to five enemies are alive.
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector3.h"

#include <string>
#include <vector>

namespace platform {
class NavSurface;
class Transform;
} // namespace platform

class EnemySpawner;
class LevelStarter;

class LevelContainer : public platform::Behaviour {
public:
    // One wave: entry j is how many enemies spawner j places.
    struct LevelInfo {
        std::vector<int> spawnAmounts;
    };

    static constexpr const char* CURRENT_LEVEL = "current_level";
    static constexpr const char* WAVES_CLEARED = "waves_cleared";
    static constexpr int WARNING_MAX = 5; // warnings are fed while 1..5 enemies are alive
    static constexpr float COUNTER_FADE = 0.5f;

    platform::Ref<platform::NavSurface> navSurface;
    std::vector<platform::Ref<EnemySpawner>> spawners;
    std::vector<LevelInfo> levels;
    platform::Ref<LevelStarter> levelStarter;
    platform::Ref<platform::Transform> spawnParent; // its children are the living enemies, nothing else
    int currentLevel = 0; // index of the wave offered next or running; the authored value is the first run's
    int wavesCleared = 0; // in this save, over every run and every time round the table
    int totalEnemies = 0;
    bool warningEnabled = false;

    bool isWaveActive() const; // spawnParent has a child
    void Load();               // called once per scene when the level is built
    void Save() const;
    void StartLevel();
    int GetTotalEnemyCount() const;
    int WaveNumber() const; // the wave offered next or running, counted from 1 over the whole save
    void EnemyDied();       // after the dying enemy has left spawnParent
    void LevelCompleted();

    // The wave a saved "current_level" offers in a table of `waves`; `problem` says why when that is
    // not the saved value.
    static int ReadSavedWave(int saved, size_t waves, std::string& problem);
    static int NextWave(int current, size_t waves); // the table starts over after its last wave
    // The saved count of cleared waves; a save from before the count existed has cleared at least the
    // waves up to its table index. `problem` says why when that is not the saved value.
    static int ReadWavesCleared(int saved, int currentLevel, std::string& problem);

protected:
    void OnFrame() override; // the warnings feed

private:
    const LevelInfo* CurrentWave() const; // none when currentLevel indexes no wave
    size_t SpawnerCount() const;          // spawners that take part in the current wave
    void ShowWaveNumber() const;

    std::vector<platform::Vector3> warningPositions; // reused every frame
};
