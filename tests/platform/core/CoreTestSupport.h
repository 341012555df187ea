#pragma once
// Shared pieces of the engine core tests: one engine per test, a journal that behaviours write their
// hooks into, and a behaviour that records every hook it receives.
#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace coretest {

using Journal = std::vector<std::string>;

inline int Count(const Journal& journal, const std::string& entry) {
    return static_cast<int>(std::count(journal.begin(), journal.end(), entry));
}

// Position of the first `entry`, or -1.
inline int IndexOf(const Journal& journal, const std::string& entry) {
    auto it = std::find(journal.begin(), journal.end(), entry);
    return it == journal.end() ? -1 : static_cast<int>(it - journal.begin());
}

// Entries that start with `prefix`, in order.
inline Journal Only(const Journal& journal, const std::string& prefix) {
    Journal out;
    for (const auto& e : journal)
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}

// The journal without the physics steps, for tests about the other hooks (1/60 s frames step unevenly).
inline Journal WithoutSteps(Journal journal) {
    std::erase_if(journal, [](const std::string& e) { return e.ends_with(".OnPhysicsStep"); });
    return journal;
}

// Adds a component with its fields set before its creation hooks run, as a scene builder does.
template <class T, class Configure> T* AddConfigured(platform::SceneObject& object, Configure&& configure) {
    platform::Scene& scene = platform::Engine::Current().GetScene();
    scene.BeginBatch();
    platform::Ref<T> added = object.AddComponent<T>();
    if (added) configure(*added);
    scene.EndBatch();
    return added.Get();
}

// Writes "label.Hook" for every hook except the IK pass (only the frame-order test wants that one).
class Recorder : public platform::Behaviour {
public:
    std::string label;
    Journal* journal = nullptr;

    void Note(const std::string& what) {
        if (journal) journal->push_back(label + "." + what);
    }

protected:
    void OnCreate() override { Note("OnCreate"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnStart() override { Note("OnStart"); }
    void OnPhysicsStep() override { Note("OnPhysicsStep"); }
    void OnFrame() override { Note("OnFrame"); }
    void OnLateFrame() override { Note("OnLateFrame"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

template <int ORDER> class OrderedRecorder : public Recorder {
public:
    int ExecutionOrder() const override { return ORDER; }
};

class CoreTest : public ::testing::Test {
protected:
    static constexpr float FRAME = 1.0f / 60.0f;

    void RunFrames(int count, float deltaTime = FRAME) {
        for (int i = 0; i < count; ++i)
            engine.RunFrame(deltaTime);
    }

    // A new object carrying a Recorder that writes into this test's journal from its first hook on.
    template <class T = Recorder>
    T* MakeRecorder(const std::string& label, platform::Transform* parent = nullptr) {
        platform::SceneObject* object = platform::SceneObject::Create(label, parent);
        return AddConfigured<T>(*object, [&](T& r) {
            r.label = label;
            r.journal = &journal;
        });
    }

    Journal journal; // declared first: the engine's shutdown still writes into it
    platform::Engine engine;
};

} // namespace coretest
