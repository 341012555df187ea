#pragma once
// A small walkable world for navigation tests: a slab whose top is at y = 0, box obstacles standing on
// it, agents, and frames at 60 per second.
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/geometry/Mesh.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/NavSurface.h"
#include "platform/navigation/NavigationSystem.h"
#include "tests/support/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace nav_test {

using namespace platform;

constexpr float FRAME = 1.0f / 60.0f;

inline float Flat(const Vector3& a, const Vector3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

class NavScene : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    SceneObject* world = nullptr;
    NavSurface* surface = nullptr;

    void SetUp() override {
        Log::SetEcho(false);
        world = SceneObject::Create("World");
        surface = world->AddComponent<NavSurface>();
    }
    void TearDown() override {
        engine.reset();
        Log::SetEcho(true);
    }

    NavigationSystem& Navigation() { return *NavigationSystem::Find(); }

    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            engine->RunFrame(FRAME);
    }
    void Seconds(float seconds) { Frames(static_cast<int>(std::lround(seconds / FRAME))); }

    // A slab of width × depth whose top is at y = 0, centred on the origin.
    SceneObject* Ground(float width, float depth, SceneObject* parent = nullptr) {
        SceneObject* ground =
            SceneObject::Create("Ground", parent ? &parent->GetTransform() : &world->GetTransform());
        ground->GetTransform().SetLocalPosition({0, -0.5f, 0});
        ground->AddComponent<NavMeshSource>()->mesh = Mesh::Box({width, 1, depth});
        return ground;
    }
    // A box standing on the ground, centred at (x, size.y / 2, z).
    SceneObject* Obstacle(float x, float z, Vector3 size, bool walkable = false) {
        SceneObject* box = SceneObject::Create("Obstacle", &world->GetTransform());
        box->GetTransform().SetPosition({x, size.y / 2, z});
        auto* source = box->AddComponent<NavMeshSource>();
        source->mesh = Mesh::Box(size);
        source->walkable = walkable;
        return box;
    }
    static NavAgent* Agent(const char* name, Vector3 position, float stoppingDistance = 0) {
        SceneObject* object = SceneObject::Create(name);
        object->GetTransform().SetPosition(position);
        auto* agent = object->AddComponent<NavAgent>();
        agent->stoppingDistance = stoppingDistance;
        return agent;
    }
    static Vector3 At(const Component* c) { return c->GetTransform().Position(); }
};

} // namespace nav_test
