#include "content/Waves.h"

#include "content/DataFile.h"

#include "content/Balance.h"
#include "content/Figure.h"
#include "content/Island.h"
#include "content/IslandMeshes.h"
#include "content/Layers.h"
#include "content/PartMesh.h"
#include "content/WavePad.h"
#include "game/waves/EnemySpawner.h"
#include "game/waves/LevelStarter.h"
#include "game/waves/SpawnPortal.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/geometry/Mesh.h"
#include "platform/math/Mathf.h"
#include "platform/navigation/NavSurface.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace content {
namespace {

using namespace data;
using platform::SceneObject;
using platform::Transform;
using platform::Vector3;

std::vector<int> ReadAmounts(const json& value, const std::string& field, int spawners, int& total) {
    const json& amounts = ReadList(value, field);
    if (amounts.size() != static_cast<size_t>(spawners))
        throw DataError{field, "lists " + std::to_string(amounts.size()) + " counts; the island has " +
                                   std::to_string(spawners) + " spawn points, one count each"};
    std::vector<int> read;
    for (size_t j = 0; j < amounts.size(); ++j) {
        read.push_back(ReadWhole(amounts[j], At(field, j), 0));
        total += read.back();
    }
    return read;
}

// `kinds` are the enemies' names, the default kind first: spawnAmounts place it, "enemies" the others.
void Read(const json& root, int spawners, const std::vector<std::string>& kinds, WaveTable& out) {
    const json& waves = ReadList(Member(root, "", "waves"), "waves");
    for (size_t w = 0; w < waves.size(); ++w) {
        const std::string field = At("waves", w);
        const std::string amountsField = Join(field, "spawnAmounts");
        LevelContainer::LevelInfo wave;
        int total = 0;
        wave.spawnAmounts =
            ReadAmounts(Member(waves[w], field, "spawnAmounts"), amountsField, spawners, total);
        if (waves[w].is_object() && waves[w].contains("enemies")) {
            const std::string othersField = Join(field, "enemies");
            const json& others = waves[w]["enemies"];
            if (!others.is_object())
                throw DataError{othersField, "must be an object of enemy names and their counts"};
            for (const auto& [name, amounts] : others.items()) {
                const std::string kindField = othersField + "." + name;
                const auto known = std::find(kinds.begin(), kinds.end(), name);
                if (known == kinds.end())
                    throw DataError{kindField, "\"" + name + "\" is not a kind of enemy in balance.json"};
                if (known == kinds.begin())
                    throw DataError{kindField, "\"" + name + "\" is the default kind: spawnAmounts count it"};
                wave.otherKinds.push_back({name, ReadAmounts(amounts, kindField, spawners, total)});
            }
        }
        if (total == 0)
            throw DataError{amountsField, "places no enemy; a wave ends only when its last enemy dies"};
        out.levels.push_back(std::move(wave));
    }
}

// A spawn point reads as a portal, not a pad to step on: a stone ring round a dark core and a glowing
// rim of shards that turns, flaring while enemies rise out of it. Each is two meshes shared by all
// three portals, so they draw together.
struct PortalKit {
    using MeshPtr = std::shared_ptr<platform::Mesh>;
    static constexpr int SHARDS = 8;
    static MeshPtr Disc(float radius, float height) { return platform::Mesh::Cylinder(radius, height, 18); }
    static MeshPtr Base() {
        PartMesh base;
        base.Add(*Disc(0.5f, 0.06f), {0.32f, 0.3f, 0.36f, 1}, {0, 0.03f, 0});
        base.Add(*Disc(0.42f, 0.04f), {0.08f, 0.03f, 0.14f, 1}, {0, 0.06f, 0});
        return base.Build();
    }
    static MeshPtr Rim() {
        PartMesh rim;
        rim.Add(*Disc(0.36f, 0.03f), platform::Color::White(), {0, 0.015f, 0});
        const auto shard = platform::Mesh::Box({0.07f, 0.22f, 0.07f});
        for (int i = 0; i < SHARDS; ++i) {
            const float a = platform::Mathf::PI * 2 * static_cast<float>(i) / SHARDS;
            rim.Add(*shard, platform::Color::White(), {0.47f * std::cos(a), 0.11f, 0.47f * std::sin(a)});
        }
        return rim.Build();
    }
    MeshPtr base = Base();
    MeshPtr rim = Rim();
    std::shared_ptr<platform::Material> white =
        std::make_shared<platform::Material>("portalBase", platform::Color::White());
    std::shared_ptr<platform::Material> glow =
        std::make_shared<platform::Material>("portalGlow", platform::Color{0.3f, 0.12f, 0.48f, 1});
};

void BuildPortal(Transform& point, const PortalKit& kit) {
    if (auto* renderer = point.GetSceneObject().GetComponent<platform::MeshRenderer>()) {
        renderer->SetMesh(kit.base);
        renderer->SetMaterial(kit.white);
    }
    auto* portal = point.GetSceneObject().AddComponent<SpawnPortal>();
    SceneObject* rim = Part("Rim", &point, {0, 0.07f, 0}, kit.rim, kit.glow, Vector3::One(), false);
    portal->rim = &rim->GetTransform();
    portal->glow.push_back(rim->GetComponent<platform::MeshRenderer>());
}

// The registered enemies' names; none before the balance is registered.
std::vector<std::string> RegisteredKinds() {
    std::vector<std::string> kinds;
    if (auto balance = platform::Resources::Load<Balance>(BALANCE_PATH))
        for (const EnemyDef& kind : balance->enemies)
            kinds.push_back(kind.name);
    return kinds;
}

SceneObject* Find(const char* name) {
    return platform::Engine::Current().GetScene().FindObject(name);
}

} // namespace

bool LoadWaveTable(const std::filesystem::path& file, int spawners, WaveTable& out, std::string& error) {
    std::vector<LevelContainer::LevelInfo> levels;
    auto read = [spawners, kinds = RegisteredKinds()](const json& root,
                                                      std::vector<LevelContainer::LevelInfo>& into) {
        WaveTable table;
        Read(root, spawners, kinds, table);
        into = std::move(table.levels);
    };
    if (!LoadFile(file, levels, error, read)) return false;
    out.levels = std::move(levels);
    return true;
}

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
    const std::string enemyPath = balance && !balance->enemies.empty() ? balance->enemies.front().name : "";
    if (balance) {
        const Balance::Difficulty& grow = balance->difficulty;
        level.perCycle = {grow.health, grow.speed, grow.damage, grow.count};
    }
    SceneObject* area = Find(IslandNames::SPAWN_AREA);
    const PortalKit portals;
    for (int n = 1; n <= SPAWN_POINT_COUNT; ++n) {
        const std::string name = IslandNames::SPAWN_POINT + std::to_string(n);
        Transform* point = area ? area->GetTransform().Find(name) : nullptr;
        if (!point) {
            platform::Log::Error("The island has no " + name + ": its spawner is missing", &level);
            continue;
        }
        BuildPortal(*point, portals);
        SceneObject* object = SceneObject::Create("Spawner" + std::to_string(n), &level.GetTransform());
        auto* spawner = object->AddComponent<EnemySpawner>();
        spawner->enemyPath = enemyPath;
        spawner->spawnPoint = point;
        spawner->riseChild = FigureBones::BODY;
        spawner->spawnRadius = SPAWN_RADIUS;
        level.spawners.push_back(spawner);
    }

    // Walkable floors and the walls and buildings that block them all lie under the island's root.
    if (SceneObject* island = Find(IslandNames::ROOT)) {
        auto* surface = island->AddComponent<platform::NavSurface>();
        surface->layerMask = (1 << GROUND_LAYER) | (1 << WALL_LAYER);
        surface->agentRadius = 0.5f; // the enemies'
        surface->agentHeight = 1.8f;
        surface->maxClimb = 0.3f;
        level.navSurface = surface;
    } else {
        platform::Log::Error("The island is missing: the level has no navigation surface", &level);
    }

    level.levelStarter = BuildWavePad();
}

} // namespace content
