/*
 * Builds the scene's particle effects and hands them to a ParticleManager. BuildEffects creates
 * the manager's object, then runs one maker function per effect in table order. Each maker gets a
 * one-shot system from Burst, parented to the manager, and sets its own shape, speeds, colours and
 * curves on it. The finished system goes into a pool entry, and its place in the manager's list is
 * the index the game uses for it.
 */
#include "content/Effects.h"

#include "game/services/ParticleManager.h"
#include "platform/core/SceneObject.h"
#include "platform/render/ParticleSystem.h"

namespace content {
namespace {

using platform::Color;
using platform::ParticleSystem;
using platform::SceneObject;

// A one-shot burst that waits to be played, in world space so a moved instance leaves its last play
// where it happened.
ParticleSystem* Burst(platform::Transform& parent, const char* name, int count, int maxParticles) {
    SceneObject* object = SceneObject::Create(name, &parent);
    auto* system = object->AddComponent<ParticleSystem>();
    system->looping = false;
    system->playOnAwake = false;
    system->duration = 0.05f;
    // With no continuous emission, the single burst below is the only source of particles.
    system->rateOverTime = 0;
    system->bursts = {{0, static_cast<float>(count), 1, 0}};
    // Each effect here passes a cap larger than one burst, so that plays can overlap: GunShot's 28
    // has room for four bursts of 7, EnemyDeath's 48 for two of 24.
    system->maxParticles = maxParticles;
    system->simulationSpace = ParticleSystem::SimulationSpace::World;
    return system;
}

// Blends from one colour to the other by 0.6 of the lifetime, then only the alpha drops to 0. The
// last key copies the second colour, so the hue holds still while the particle fades.
ParticleSystem::Gradient FadeOut(Color from, Color to) {
    Color end = to;
    end.a = 0;
    return {{{0, from}, {0.6f, to}, {1, end}}};
}

// Ends at a fifth rather than at nothing; the makers that use it pair it with FadeOut, which hides
// what remains.
ParticleSystem::Curve Shrink() {
    return {{{0, 1}, {1, 0.2f}}};
}

// A puff of dark red shreds where an enemy falls.
ParticleSystem* EnemyDeath(platform::Transform& parent) {
    ParticleSystem* p = Burst(parent, EffectNames::ENEMY_DEATH, 24, 48);
    p->shape.type = ParticleSystem::ShapeType::Sphere;
    p->shape.radius = 0.35f;
    p->startLifetime = {0.45f, 0.8f};
    p->startSpeed = {2.5f, 5.0f};
    p->startSize = {0.18f, 0.34f};
    p->startColor = {Color{0.85f, 0.16f, 0.18f, 1}, Color{0.45f, 0.10f, 0.30f, 1}};
    p->gravityModifier = 0.6f;
    // The same numbers as Shrink but applied to speed, so the shreds burst out fast and then slow
    // down. It is written out separately, so a change to Shrink does not reach it.
    p->speedOverLifetime = {{{0, 1}, {1, 0.2f}}};
    p->sizeOverLifetime = Shrink();
    // White at both ends leaves the alpha as the only thing this gradient changes.
    p->colorOverLifetime = FadeOut(Color::White(), Color::White());
    return p;
}

// A short, bright muzzle flash along the gun's fire point.
ParticleSystem* GunShot(platform::Transform& parent) {
    ParticleSystem* p = Burst(parent, EffectNames::GUN_SHOT, 7, 28);
    p->shape.type = ParticleSystem::ShapeType::Cone;
    p->shape.angle = 14;
    p->shape.radius = 0.03f;
    p->startLifetime = {0.06f, 0.11f};
    p->startSpeed = {5.0f, 9.0f};
    p->startSize = {0.12f, 0.26f};
    p->startColor = {Color{1.0f, 0.95f, 0.6f, 1}, Color{1.0f, 0.7f, 0.25f, 1}};
    p->sizeOverLifetime = Shrink();
    p->colorOverLifetime = FadeOut(Color::White(), Color{1, 0.8f, 0.5f, 1});
    return p;
}

// Wood chips and a few leaves knocked off the trunk, falling back down.
ParticleSystem* TreeHit(platform::Transform& parent) {
    ParticleSystem* p = Burst(parent, EffectNames::TREE_HIT, 12, 36);
    p->shape.type = ParticleSystem::ShapeType::Sphere;
    p->shape.radius = 0.25f;
    p->startLifetime = {0.4f, 0.7f};
    p->startSpeed = {1.8f, 3.6f};
    p->startSize = {0.1f, 0.2f};
    p->startColor = {Color{0.72f, 0.50f, 0.28f, 1}, Color{0.30f, 0.62f, 0.26f, 1}};
    p->gravityModifier = 1.2f;
    // No size curve is set here, so the chips go by fading alone.
    p->colorOverLifetime = FadeOut(Color::White(), Color::White());
    return p;
}

// Sparks bouncing back towards the shooter.
ParticleSystem* BulletHit(platform::Transform& parent) {
    ParticleSystem* p = Burst(parent, EffectNames::BULLET_HIT, 9, 36);
    p->shape.type = ParticleSystem::ShapeType::Cone;
    // Much wider than GunShot's 14, so the sparks scatter where the flash stays narrow.
    p->shape.angle = 40;
    p->shape.radius = 0.05f;
    p->startLifetime = {0.15f, 0.3f};
    p->startSpeed = {3.0f, 6.0f};
    p->startSize = {0.07f, 0.14f};
    p->startColor = {Color{1.0f, 0.85f, 0.35f, 1}, Color{1.0f, 0.5f, 0.15f, 1}};
    p->gravityModifier = 0.8f;
    p->sizeOverLifetime = Shrink();
    p->colorOverLifetime = FadeOut(Color::White(), Color{1, 0.6f, 0.3f, 1});
    return p;
}

// A grey puff rising out of the disposal building.
ParticleSystem* Dispose(platform::Transform& parent) {
    ParticleSystem* p = Burst(parent, EffectNames::DISPOSE, 10, 40);
    p->shape.type = ParticleSystem::ShapeType::Sphere;
    p->shape.radius = 0.3f;
    p->startLifetime = {0.5f, 0.9f};
    p->startSpeed = {0.4f, 1.2f};
    p->startSize = {0.25f, 0.45f};
    p->startColor = {Color{0.82f, 0.82f, 0.80f, 0.9f}, Color{0.60f, 0.60f, 0.62f, 0.9f}};
    p->gravityModifier = -0.15f; // warm air: it drifts up
    // Grows instead of using Shrink, from 0.6 to 1.4, so the puff spreads as it fades.
    p->sizeOverLifetime = {{{0, 0.6f}, {1, 1.4f}}};
    p->colorOverLifetime = FadeOut(Color::White(), Color::White());
    return p;
}

} // namespace

void BuildEffects() {
    SceneObject* object = SceneObject::Create(EffectNames::MANAGER);
    auto* manager = object->AddComponent<ParticleManager>();
    platform::Transform& parent = object->GetTransform();
    // Add new effects at the end: one inserted before TreeHit would move it from index 2 to 3, and
    // the later ones with it.
    ParticleSystem* (*const effects[])(platform::Transform&) = {EnemyDeath, GunShot, TreeHit, BulletHit,
                                                                Dispose};
    for (auto make : effects) {
        ParticleSystem* system = make(parent);
        ParticleManager::ParticlePool pool;
        // Taken from the object, which Burst named from EffectNames, so the pool and its system
        // carry the same name.
        pool.particleName = system->GetSceneObject().name;
        pool.particle = system;
        manager->particless.push_back(pool);
    }
}

} // namespace content
