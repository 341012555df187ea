/*
 * Turns a JSON file of waves into the level's wave list and equips the level to run it. Reading
 * and building are separate stages that meet in the resource registry: RegisterWaves validates the
 * file and stores the table under WAVE_TABLE_PATH, and BuildWaves later loads it from there, so
 * registration has to come first. BuildWaves also needs the island in the scene, because it looks
 * up the spawn points and the navigation root by name. A missing piece is logged and the rest is
 * still built.
 */
#include "content/Waves.h"

#include "content/DataFile.h"

#include "content/Balance.h"
#include "content/Island.h"
#include "content/Layers.h"
#include "content/WavePad.h"
#include "game/waves/EnemySpawner.h"
#include "game/waves/LevelStarter.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/navigation/NavSurface.h"

#include <memory>

namespace content {
namespace {

using namespace data;
using platform::SceneObject;
using platform::Transform;

// Appends one level per entry of "waves" and throws DataError at the first one that breaks a rule.
// With three spawners, [2, 0, 1] passes with a total of 3, while [2, 1] fails on its length and
// [0, 0, 0] on its total.
void Read(const json& root, int spawners, WaveTable& out) {
    const json& waves = ReadList(Member(root, "", "waves"), "waves");
    for (size_t w = 0; w < waves.size(); ++w) {
        const std::string field = At("waves", w);
        const std::string amountsField = Join(field, "spawnAmounts");
        const json& amounts = ReadList(Member(waves[w], field, "spawnAmounts"), amountsField);
        if (amounts.size() != static_cast<size_t>(spawners))
            throw DataError{amountsField, "lists " + std::to_string(amounts.size()) +
                                              " counts; the island has " + std::to_string(spawners) +
                                              " spawn points, one count each"};
        LevelContainer::LevelInfo wave;
        int total = 0;
        for (size_t j = 0; j < amounts.size(); ++j) {
            wave.spawnAmounts.push_back(ReadWhole(amounts[j], At(amountsField, j), 0));
            total += wave.spawnAmounts.back();
        }
        if (total == 0)
            throw DataError{amountsField, "places no enemy; a wave ends only when its last enemy dies"};
        out.levels.push_back(std::move(wave));
    }
}

SceneObject* Find(const char* name) {
    return platform::Engine::Current().GetScene().FindObject(name);
}

} // namespace

// Fills a local list first and moves it into `out` only after success, so a failed load leaves the
// caller's table as it was.
bool LoadWaveTable(const std::filesystem::path& file, int spawners, WaveTable& out, std::string& error) {
    std::vector<LevelContainer::LevelInfo> levels;
    auto read = [spawners](const json& root, std::vector<LevelContainer::LevelInfo>& into) {
        WaveTable table;
        Read(root, spawners, table);
        into = std::move(table.levels);
    };
    if (!LoadFile(file, levels, error, read)) return false;
    out.levels = std::move(levels);
    return true;
}

// The count check uses SPAWN_POINT_COUNT, the same constant that drives the spawner loop in
// BuildWaves. Nothing is registered when loading fails.
bool RegisterWaves(const std::filesystem::path& file, std::string& error) {
    auto table = std::make_shared<WaveTable>();
    if (!LoadWaveTable(file, SPAWN_POINT_COUNT, *table, error)) return false;
    platform::Resources::Register(WAVE_TABLE_PATH, table);
    return true;
}

void BuildWaves(LevelContainer& level) {
    if (auto table = platform::Resources::Load<WaveTable>(WAVE_TABLE_PATH))
        level.levels = table->levels;
    else
        platform::Log::Error("The wave table is not registered: the level has no waves", &level);

    // The living enemies hang here and nowhere else: the level counts them by its children.
    level.spawnParent = &SceneObject::Create(SPAWN_PARENT_NAME)->GetTransform();

    const auto balance = FindBalance();
    // Every spawner gets the first enemy in the balance data; without balance data or enemies the
    // path stays empty, and nothing is logged here.
    const std::string enemyPath = balance && !balance->enemies.empty() ? balance->enemies.front().name : "";
    SceneObject* area = Find(IslandNames::SPAWN_AREA);
    for (int n = 1; n <= SPAWN_POINT_COUNT; ++n) {
        const std::string name = IslandNames::SPAWN_POINT + std::to_string(n);
        Transform* point = area ? area->GetTransform().Find(name) : nullptr;
        if (!point) {
            platform::Log::Error("The island has no " + name + ": its spawner is missing", &level);
            continue;
        }
        SceneObject* object = SceneObject::Create("Spawner" + std::to_string(n), &level.GetTransform());
        auto* spawner = object->AddComponent<EnemySpawner>();
        spawner->enemyPath = enemyPath;
        spawner->spawnPoint = point;
        spawner->spawnRadius = SPAWN_RADIUS;
        level.spawners.push_back(spawner);
    }

    // Walkable floors and the walls and buildings that block them all lie under the island's root.
    if (SceneObject* island = Find(IslandNames::ROOT)) {
        auto* surface = island->AddComponent<platform::NavSurface>();
        // One bit per layer number, so the two shifts joined by OR select exactly these two
        // layers.
        surface->layerMask = (1 << GROUND_LAYER) | (1 << WALL_LAYER);
        surface->agentRadius = 0.5f; // the enemies'
        surface->agentHeight = 1.8f;
        surface->maxClimb = 0.3f;
        level.navSurface = surface;
    } else {
        platform::Log::Error("The island is missing: the level has no navigation surface", &level);
    }

    // May be null when the island has no pad; BuildWavePad has already logged that.
    level.levelStarter = BuildWavePad();
}

} // namespace content
