/*
 * Keeps a table of scene builders and swaps scenes in two steps. A load request only checks that
 * the scene is known and stores its build index; CarryOutPendingLoad later unloads the old
 * objects, runs the builder and notifies the engine's systems before and after. The static
 * SceneManager calls forward to the current engine's loader.
 */
#include "platform/core/SceneLoader.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace platform {

// The first registration wins: a clash on either the index or the name drops the new entry, so
// both kinds of lookup stay unambiguous.
void SceneLoader::Register(int buildIndex, std::string_view name, Builder builder) {
    for (auto& entry : scenes) {
        if (entry.buildIndex == buildIndex || entry.name == name) {
            Log::Error("Scene " + std::string(name) + " (" + std::to_string(buildIndex) +
                       ") registered twice");
            return;
        }
    }
    scenes.push_back({buildIndex, std::string(name), std::move(builder)});
}

const SceneLoader::Entry* SceneLoader::FindIndex(int buildIndex) const {
    for (const auto& entry : scenes)
        if (entry.buildIndex == buildIndex) return &entry;
    return nullptr;
}

bool SceneLoader::RequestLoad(int buildIndex) {
    if (!FindIndex(buildIndex)) {
        Log::Error("No scene with build index " + std::to_string(buildIndex));
        return false;
    }
    // Replaces an earlier request that has not been carried out yet, so the last one wins.
    pending = buildIndex;
    return true;
}

bool SceneLoader::RequestLoad(std::string_view name) {
    for (const auto& entry : scenes) {
        if (entry.name == name) {
            pending = entry.buildIndex;
            return true;
        }
    }
    Log::Error("No scene named " + std::string(name));
    return false;
}

std::string_view SceneLoader::ActiveName() const {
    const Entry* entry = FindIndex(active);
    return entry ? std::string_view(entry->name) : std::string_view();
}

void SceneLoader::CarryOutPendingLoad() {
    if (pending < 0) return;
    const Entry* entry = FindIndex(pending);
    // Cleared before the hooks and the builder run, so a load they request stays pending for the
    // next call.
    pending = -1;
    if (!entry) return;
    for (size_t i = 0; i < engine.Systems().size(); ++i)
        engine.Systems()[i]->BeforeSceneUnload();
    Scene& scene = engine.GetScene();
    scene.UnloadAllExceptKept();
    active = entry->buildIndex;
    ++loads;
    Builder builder = entry->builder; // a builder may register more scenes
    // Creation hooks wait for EndBatch, so they run when the builder has already made the whole
    // scene.
    scene.BeginBatch();
    builder();
    scene.EndBatch();
    for (size_t i = 0; i < engine.Systems().size(); ++i)
        engine.Systems()[i]->AfterSceneLoad();
}

void SceneManager::LoadScene(int buildIndex) {
    Engine::Current().GetSceneLoader().RequestLoad(buildIndex);
}
void SceneManager::LoadScene(std::string_view name) {
    Engine::Current().GetSceneLoader().RequestLoad(name);
}
int SceneManager::ActiveSceneIndex() {
    return Engine::Current().GetSceneLoader().ActiveIndex();
}
std::string SceneManager::ActiveSceneName() {
    return std::string(Engine::Current().GetSceneLoader().ActiveName());
}

} // namespace platform
