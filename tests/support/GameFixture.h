#pragma once
// GameFixture: an Engine with a real preference store in a fresh temporary directory and recording
// device fakes. Tests either build small scenes by hand or start the real island scene.
#include "tests/support/DeviceFakes.h"
#include "tests/support/TempDir.h"

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PrefStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace testing_support {

class GameFixture : public ::testing::Test {
protected:
    static constexpr float FRAME = 1.0f / 60.0f;

    void SetUp() override;
    void TearDown() override;

    // Replaces the engine (and its fakes) with a fresh one on the same store, as a new application run.
    void NewEngine();

    // Registers the content and loads the island scene, then runs one frame so every start hook ran.
    // Returns false (the test has already failed) when the content does not load.
    bool StartIsland();
    void RunFrames(int count, float deltaTime = FRAME);
    // Until `steps` physics steps have run (physics runs in fixed steps inside frames).
    void RunPhysicsSteps(int64_t steps);
    // Asks the game to restart the scene and runs the frame that rebuilds it.
    void RestartIsland();

    // The store as the next application run would find it: closes the game's store and opens it again
    // (the game keeps running on the reopened one).
    platform::PrefStore& ReopenStore();
    // What survives a crash right now: a copy of what has reached the disk, opened on its own.
    std::unique_ptr<platform::PrefStore> CrashSnapshot();

    // Every live (non-template) component of type T in the scene.
    template <class T> std::vector<T*> FindAll() const {
        std::vector<T*> found;
        engine->GetScene().ForEachObject(
            [&](platform::SceneObject& object) { object.GetComponents<T>(found); });
        return found;
    }

    TempDir tempDir{"game"};
    std::filesystem::path dataDir = tempDir / "data"; // the store's folder
    std::unique_ptr<platform::PrefStore> store;
    std::unique_ptr<platform::Engine> engine;
    RecordingVibration* vibration = nullptr;
    RecordingAnalytics* analytics = nullptr;

private:
    int crashCopies = 0;
};

} // namespace testing_support
