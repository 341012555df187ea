/*
 * Writes the state of the waves into a snapshot: the level's counters, the living enemies, the
 * bullet pool and the warning and goal markers. Most of it is looked up afresh at each dump, first
 * through the game's singletons and then by searching the scene. Enemies are the exception: they
 * come from the shared SceneReader, which has to be read before the writers run. Each writer
 * leaves one complete JSON value on its paths, with null or an empty list where its object is
 * missing.
 */
#include "app/WaveSnapshotFields.h"

#include "app/SceneReader.h"
#include "app/StateSnapshot.h"
#include "app/UiSnapshotFields.h"
#include "game/flow/LevelManager.h"
#include "game/services/PoolManager.h"
#include "game/ui/GamePanel.h"
#include "game/ui/UIManager.h"
#include "game/ui/WarningArrow.h"
#include "game/ui/WarningPanel.h"
#include "game/waves/LevelContainer.h"
#include "game/waves/LevelStarter.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/RectTransform.h"

using OrvoTemplate::LevelManager;
using OrvoTemplate::UIManager;
using platform::Transform;

namespace {

// The loop returns on its first pass, so this gives the first component in the scene's own order,
// or null when the scene has none.
template <class T> T* FindAny() {
    for (T* found : platform::Engine::Current().GetScene().ComponentsOf<T>())
        return found;
    return nullptr;
}

// The manager's own level wins. The scene search serves both a scene without a manager and a
// manager whose level is not set.
const LevelContainer* FindLevel() {
    if (const LevelManager* manager = LevelManager::instance.Get())
        if (const LevelContainer* level = manager->level.Get()) return level;
    return FindAny<LevelContainer>();
}

const WarningPanel* FindWarningPanel() {
    if (const UIManager* ui = UIManager::instance.Get())
        if (const GamePanel* game = ui->gamePanel.Get())
            if (const WarningPanel* panel = game->warningPanel.Get()) return panel;
    return FindAny<WarningPanel>();
}

void WriteWave(JsonWriter& json) {
    const LevelContainer* level = FindLevel();
    if (!level) {
        json.Null();
        return;
    }
    // These references may each be unset on a level that does exist: without a spawn parent
    // "alive" is 0, while without a pad or its text "padText" is null.
    const Transform* spawnParent = level->spawnParent.Get();
    const LevelStarter* pad = level->levelStarter.Get();
    const platform::TextMesh* padText = pad ? pad->waveText.Get() : nullptr;
    json.BeginObject();
    json.Key("currentLevel");
    json.Int(level->currentLevel);
    json.Key("totalEnemies");
    json.Int(level->totalEnemies);
    json.Key("isWaveActive");
    json.Bool(level->isWaveActive());
    json.Key("alive");
    json.Int(spawnParent ? static_cast<int64_t>(spawnParent->ChildCount()) : 0);
    json.Key("padText");
    if (padText)
        json.String(padText->text);
    else
        json.Null();
    json.Key("waves");
    json.Int(static_cast<int64_t>(level->levels.size()));
    json.EndObject();
}

void WriteEnemies(JsonWriter& json, const SceneReader& world) {
    json.BeginArray();
    for (const SceneReader::Enemy& enemy : world.enemies) {
        json.BeginObject();
        json.Key("position");
        json.Numbers({enemy.position.x, enemy.position.y, enemy.position.z});
        json.Key("health");
        json.Number(enemy.health);
        json.EndObject();
    }
    json.EndArray();
}

// Adds to the two counters instead of setting them, so one pair can total several parents; the
// caller must start them at 0. The conditional picks the counter itself, which the increment then
// changes.
void CountByFlag(const Transform& parent, size_t from, int64_t& active, int64_t& inactive) {
    for (size_t i = from; i < parent.ChildCount(); ++i)
        ++(parent.GetChild(i)->GetSceneObject().ActiveSelf() ? active : inactive);
}

void WriteBullets(JsonWriter& json) {
    const PoolManager* manager = PoolManager::instance.Get();
    if (!manager) manager = FindAny<PoolManager>();
    // Points into the manager's own table, so it is good only for this call. An empty table gives
    // null here and, through the stock below, a null field.
    const PoolManager::Pool* pool = manager && !manager->pools.empty() ? &manager->pools[0] : nullptr;
    const Transform* stock = pool ? pool->poolParent.Get() : nullptr;
    if (!stock) {
        json.Null();
        return;
    }
    // An unset active parent is taken as a pool that has not started: then child 0 of the stock
    // counts too. For a started pool with a stock of the master, 1 active and 4 inactive objects,
    // and 3 active and 1 inactive in use, the result is 4 active and 5 in stock.
    const Transform* inUse = pool->activePoolParent.Get();
    int64_t active = 0;
    int64_t inactive = 0;
    // Once the pool has started, child 0 of its stock is the master, which is never fired.
    CountByFlag(*stock, inUse && stock->ChildCount() > 0 ? 1 : 0, active, inactive);
    if (inUse) CountByFlag(*inUse, 0, active, inactive);
    json.BeginObject();
    json.Key("active");
    json.Int(active);
    json.Key("inStock");
    json.Int(inactive);
    json.EndObject();
}

// The marker's place and its icon's turn, each null where the marker lacks it.
void WriteMarkerPlace(JsonWriter& json, const WarningArrow* arrow) {
    const platform::RectTransform* rect =
        arrow ? arrow->GetSceneObject().GetComponent<platform::RectTransform>() : nullptr;
    // Both keys are written even for a null arrow, so entries have the same shape; the caller must
    // have an object open.
    json.Key("position");
    if (rect) {
        json.Numbers({rect->AnchoredPosition().x, rect->AnchoredPosition().y});
    } else {
        json.Null();
    }
    const Transform* icon = arrow ? arrow->warningIcon.Get() : nullptr;
    json.Key("angle");
    if (icon)
        json.Number(SignedDegrees(icon->EulerAngles().z));
    else
        json.Null();
}

void WriteWarnings(JsonWriter& json) {
    // The array opens before the panel is looked up, so a missing panel or marker parent gives []
    // and not null.
    json.BeginArray();
    const WarningPanel* panel = FindWarningPanel();
    if (const Transform* markers = panel ? panel->warningParent.Get() : nullptr)
        for (size_t i = 0; i < markers->ChildCount(); ++i) {
            const WarningArrow* arrow = markers->GetChild(i)->GetSceneObject().GetComponent<WarningArrow>();
            // A child without a WarningArrow gets no entry, so an index in the list can be lower
            // than the child's index.
            if (!arrow) continue;
            json.BeginObject();
            json.Key("shown");
            json.Bool(!arrow->willClose);
            WriteMarkerPlace(json, arrow);
            json.EndObject();
        }
    json.EndArray();
}

void WriteGoal(JsonWriter& json) {
    const WarningPanel* panel = FindWarningPanel();
    if (!panel) {
        json.Null();
        return;
    }
    const WarningArrow* arrow = panel->goalArrow.Get();
    json.BeginObject();
    json.Key("shown");
    // The arrow is tested before it is read: with a goal set but no marker this is false, and the
    // place below is null.
    json.Bool(panel->goal && arrow && !arrow->willClose);
    WriteMarkerPlace(json, arrow);
    json.EndObject();
}

} // namespace

void AddWaveSnapshotFields(StateSnapshot& snapshot, std::shared_ptr<const SceneReader> world) {
    snapshot.AddField("wave", &WriteWave);
    // The capture holds a share of the reader, so it lives as long as this field does. The other
    // writers need no state and are plain functions.
    snapshot.AddField("enemies", [world](JsonWriter& json) { WriteEnemies(json, *world); });
    snapshot.AddField("bullets", &WriteBullets);
    snapshot.AddField("warnings", &WriteWarnings);
    snapshot.AddField("goal", &WriteGoal);
}
