#pragma once
// Scenes by build index and name. A load requested during a frame happens at the start of the next one:
// every object not kept across loads is destroyed, then the scene's builder runs.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Engine;

class SceneLoader {
public:
    using Builder = std::function<void()>;

    explicit SceneLoader(Engine& engine) : engine(engine) {}

    void Register(int buildIndex, std::string_view name, Builder builder);
    bool RequestLoad(int buildIndex);        // false (and an error) for an unknown index
    bool RequestLoad(std::string_view name); // false (and an error) for an unknown name
    bool LoadPending() const { return pending >= 0; }
    void CarryOutPendingLoad();

    int ActiveIndex() const { return active; }
    std::string_view ActiveName() const;
    int LoadCount() const { return loads; } // scenes built so far

private:
    struct Entry {
        int buildIndex;
        std::string name;
        Builder builder;
    };
    const Entry* FindIndex(int buildIndex) const;

    Engine& engine;
    std::vector<Entry> scenes;
    int pending = -1;
    int active = -1;
    int loads = 0;
};

// What game code calls.
class SceneManager {
public:
    static void LoadScene(int buildIndex);
    static void LoadScene(std::string_view name);
    static int ActiveSceneIndex();
    static std::string ActiveSceneName();
};

} // namespace platform
