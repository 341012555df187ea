/*
 * Plays effects from per-effect lists of instances. By-name calls resolve to an index, the shorter
 * index forms fill in rotation and scale, and all of them end in the overload taking a quaternion
 * and a vector scale, which places the current instance and plays it. Each pool's particleInd is
 * the shared cursor: Play advances it and OnLateFrame rewinds it. A shape or scale call therefore
 * has to come before the play it is meant for, in the same frame.
 */
#include "game/services/ParticleManager.h"

#include "platform/core/Instance.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

#include <string>

using platform::ParticleSystem;
using platform::Quaternion;
using platform::Transform;
using platform::Vector3;

// Has to run before the first play, so that the authored system takes index 0.
void ParticleManager::ParticlePool::SetPool() {
    particles.push_back(particle);
}

ParticleSystem* ParticleManager::ParticlePool::GetAvailableParticle() {
    // With one instance and three plays in a frame, the first uses index 0 and the others add
    // clones at 1 and 2; the next frame starts with three instances and needs no clone for the
    // same load. Until Play moves the cursor, repeated calls return the same instance.
    if (particleInd >= static_cast<int>(particles.size())) {
        ParticleSystem* source = particle.Get();
        if (!source) return nullptr;
        const Transform& at = source->GetTransform();
        // The clone shares the source's parent, so a local scale set on it means the same as on
        // the original.
        platform::SceneObject* clone =
            platform::Instantiate(source->GetSceneObject(), at.Position(), at.Rotation(), at.Parent());
        if (!clone) return nullptr;
        particles.push_back(clone->GetComponent<ParticleSystem>());
    }
    return particles[static_cast<size_t>(particleInd)].Get();
}

Transform* ParticleManager::ParticlePool::GetAvailableParticleTransform() {
    ParticleSystem* system = GetAvailableParticle();
    return system ? &system->GetTransform() : nullptr;
}

void ParticleManager::ParticlePool::Play() {
    ParticleSystem* system = GetAvailableParticle();
    // Advanced only after the instance is fetched, because the fetch reads the cursor.
    ++particleInd;
    if (!system) return;
    // A system still emitting its last burst would ignore Play; a replay must burst again here.
    system->Stop(true, ParticleSystem::StopBehavior::StopEmitting);
    system->Play(true);
}

void ParticleManager::OnCreate() {
    platform::RegisterInstance(instance, *this);
}

void ParticleManager::OnStart() {
    for (ParticlePool& pool : particless)
        pool.SetPool();
}

// Rewinds the cursors only; the instances stay in their lists for later frames.
void ParticleManager::OnLateFrame() {
    for (ParticlePool& pool : particless)
        pool.ResetIndex();
}

ParticleManager::ParticlePool* ParticleManager::Effect(int i) {
    if (i < 0 || i >= static_cast<int>(particless.size())) {
        platform::Log::Error("ParticleManager has no effect " + std::to_string(i) + " (it has " +
                                 std::to_string(particless.size()) + ")",
                             &GetSceneObject());
        return nullptr;
    }
    return &particless[static_cast<size_t>(i)];
}

// The -1 fails the callers' i >= 0 test, so an unknown name is skipped silently, while a bad index
// passed directly is logged by Effect.
int ParticleManager::IndexOf(std::string_view s) const {
    for (size_t i = 0; i < particless.size(); ++i)
        if (particless[i].particleName == s) return static_cast<int>(i);
    return -1;
}

void ParticleManager::PlayParticle(int i, Vector3 worldPos, Quaternion rot, Vector3 scale) {
    ParticlePool* pool = Effect(i);
    if (!pool) return;
    // The pose is set before Play so the burst starts in the right place. Position, rotation and
    // scale are all rewritten, so a reused instance keeps nothing of its previous pose.
    if (Transform* t = pool->GetAvailableParticleTransform()) {
        t->SetPositionAndRotation(worldPos, rot);
        t->SetLocalScale(scale);
    }
    pool->Play();
}

void ParticleManager::PlayParticle(int i, Vector3 worldPos) {
    PlayParticle(i, worldPos, Quaternion::Identity(), Vector3::One());
}

void ParticleManager::PlayParticle(int i, Vector3 worldPos, Vector3 rot) {
    PlayParticle(i, worldPos, Quaternion::Euler(rot), Vector3::One());
}

void ParticleManager::PlayParticle(int i, Vector3 worldPos, Quaternion rot) {
    PlayParticle(i, worldPos, rot, Vector3::One());
}

// One factor for all three axes: a scale of 2 becomes (2, 2, 2).
void ParticleManager::PlayParticle(int i, Vector3 worldPos, Vector3 rot, float scale) {
    PlayParticle(i, worldPos, Quaternion::Euler(rot), Vector3{scale, scale, scale});
}

void ParticleManager::PlayParticle(std::string_view s, Vector3 worldPos) {
    if (int i = IndexOf(s); i >= 0) PlayParticle(i, worldPos);
}

void ParticleManager::PlayParticle(std::string_view s, Vector3 worldPos, Vector3 rot) {
    if (int i = IndexOf(s); i >= 0) PlayParticle(i, worldPos, rot);
}

void ParticleManager::PlayParticle(std::string_view s, Vector3 worldPos, Quaternion rot) {
    if (int i = IndexOf(s); i >= 0) PlayParticle(i, worldPos, rot);
}

void ParticleManager::PlayParticle(std::string_view s, Vector3 worldPos, Vector3 rot, float scale) {
    if (int i = IndexOf(s); i >= 0) PlayParticle(i, worldPos, rot, scale);
}

void ParticleManager::PlayParticle(std::string_view s, Vector3 worldPos, Quaternion rot, Vector3 scale) {
    if (int i = IndexOf(s); i >= 0) PlayParticle(i, worldPos, rot, scale);
}

// Nothing here restores the old shape, so the mesh stays on that one instance for later plays that
// reach it.
void ParticleManager::SetParticleShape(int i, std::shared_ptr<platform::Mesh> m) {
    ParticlePool* pool = Effect(i);
    if (!pool) return;
    if (ParticleSystem* system = pool->GetAvailableParticle()) {
        system->shape.type = ParticleSystem::ShapeType::Mesh;
        system->SetShapeMesh(std::move(m));
    }
}

void ParticleManager::SetParticleScale(int i, Vector3 s) {
    ParticlePool* pool = Effect(i);
    if (!pool) return;
    if (Transform* t = pool->GetAvailableParticleTransform()) t->SetLocalScale(s);
}
