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
#include <utility>
#include <vector>

namespace platform {
class NavSurface;
class Transform;
} // namespace platform

class EnemySpawner;
class LevelStarter;

class LevelContainer : public platform::Behaviour {
public:
    // One wave: entry j is how many enemies of the default kind spawner j places; each other kind the
    // wave brings has a list of its own, placed after them.
    struct KindAmounts {
        std::string enemyPath;
        std::vector<int> spawnAmounts;
    };
    struct LevelInfo {
        LevelInfo() = default;
        LevelInfo(std::vector<int> amounts, std::vector<KindAmounts> others = {})
            : spawnAmounts(std::move(amounts)), otherKinds(std::move(others)) {}
        std::vector<int> spawnAmounts;
        std::vector<KindAmounts> otherKinds;
    };
    // How much tougher the enemies grow each time the table starts over (1: not at all).
    struct PerCycle {
        float health = 1, speed = 1, damage = 1, count = 1;
    };
    static constexpr float MAX_GROWTH = 1000; // no factor grows beyond this, however long the save

    static constexpr const char* CURRENT_LEVEL = "current_level";
    static constexpr const char* BEST_WAVE = "best_wave"; // the highest wave number any run reached
    static constexpr int WARNING_MAX = 5;                 // warnings are fed while 1..5 enemies are alive
    static constexpr const char* WAVES_CLEARED = "waves_cleared";
    static constexpr float COUNTER_FADE = 0.5f;

    platform::Ref<platform::NavSurface> navSurface;
    std::vector<platform::Ref<EnemySpawner>> spawners;
    std::vector<LevelInfo> levels;
    PerCycle perCycle;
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
    int Cycle() const;      // times the table has started over before the wave offered or running
    // So many enemies of a wave's `authored` count on the given time round the table.
    static int GrownCount(int authored, float countPerCycle, int cycle);
    static float Growth(float perCycleFactor, int cycle); // the factor after `cycle` times round
    void EnemyDied();                                     // after the dying enemy has left spawnParent
    void LevelCompleted();

    // As the end panel tells it: the save's wave number, the enemies this run killed, and the best wave
    // of any run, this one included.
    int WaveReached() const;
    int RunKills() const { return runKills; }
    int BestWave() const;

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
    const LevelInfo* CurrentWave() const;   // none when currentLevel indexes no wave
    size_t SpawnerCount() const;            // spawners that take part in the current wave
    int SpawnerTotal(size_t spawner) const; // its enemies of every kind in the current wave, grown
    void ShowWaveNumber() const;

    void RecordBestWave() const;

    std::vector<platform::Vector3> warningPositions; // reused every frame
    int runKills = 0;
};
