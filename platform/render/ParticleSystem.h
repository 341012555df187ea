#pragma once
// ParticleSystem: CPU simulation of short-lived particles (bursts, sparks, dust). Each system owns a
// preallocated store of up to `maxParticles` particles and simulates itself once per frame, in its own
// late-frame hook, so it sees where the frame left its transform. The renderer draws Particles().
// Randomness comes from the engine's Random, so seeded runs repeat.
#include "platform/core/Behaviour.h"
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class Mesh;

struct Particle {
    Vector3 position; // in world space, or in the emitter's local space for SimulationSpace::Local
    Vector3 velocity; // units per second before the speed-over-lifetime multiplier, same space
    Color color;      // start colour times colour over lifetime
    float size = 1;   // start size times size over lifetime
    float age = 0;    // seconds since emission
    float lifetime = 1;
    Color startColor;
    float startSize = 1;
};

class ParticleSystem : public Behaviour {
public:
    // A value that is either constant (min == max) or random between two constants at emission.
    struct MinMax {
        float min = 0, max = 0;
        constexpr MinMax() = default;
        constexpr MinMax(float constant) : min(constant), max(constant) {}
        constexpr MinMax(float lo, float hi) : min(lo), max(hi) {}
    };
    struct MinMaxColor {
        Color min = Color::White(), max = Color::White();
        constexpr MinMaxColor() = default;
        constexpr MinMaxColor(Color constant) : min(constant), max(constant) {}
        constexpr MinMaxColor(Color a, Color b) : min(a), max(b) {}
    };

    // Piecewise-linear curve over normalised lifetime [0, 1]; keys sorted by time. Empty reads as 1.
    struct Curve {
        struct Key {
            float time = 0, value = 1;
        };
        std::vector<Key> keys;
        float Evaluate(float t) const;
    };
    // Colour (with alpha) over normalised lifetime; keys sorted by time. Empty reads as white.
    struct Gradient {
        struct Key {
            float time = 0;
            Color color = Color::White();
        };
        std::vector<Key> keys;
        Color Evaluate(float t) const;
    };

    struct Burst {
        float time = 0;     // seconds into the cycle
        MinMax count = 10;  // particles per burst (rounded)
        int cycles = 1;     // how many times it fires within one cycle
        float interval = 0; // seconds between those repeats
    };

    enum class ShapeType { Sphere, Hemisphere, Cone, Box, Mesh };
    // Where particles start and which way they fly, in the emitter's local space. Hemisphere and cone
    // open along local +z (forward); box emits along +z; mesh emits along each triangle's normal.
    struct Shape {
        ShapeType type = ShapeType::Cone;
        float radius = 1;         // sphere, hemisphere, cone base
        float angle = 25;         // cone half-angle in degrees, 0..90
        bool fromShell = false;   // sphere/hemisphere: on the surface rather than inside
        Vector3 boxSize{1, 1, 1}; // box
        Vector3 offset;           // added to every start position
    };

    enum class SimulationSpace { Local, World };
    enum class StopBehavior { StopEmitting, StopEmittingAndClear };

    static constexpr float GRAVITY = 9.81f; // units per second squared, down, times gravityModifier

    // Main settings.
    float duration = 5; // seconds per cycle
    bool looping = true;
    bool playOnAwake = true;  // plays whenever the object becomes active and enabled
    int maxParticles = 1000;  // storage is reserved for this many; more are not emitted
    MinMax startLifetime = 5; // seconds
    MinMax startSpeed = 5;    // units per second along the shape's direction
    MinMax startSize = 1;
    MinMaxColor startColor;
    float gravityModifier = 0;
    SimulationSpace simulationSpace = SimulationSpace::Local;
    bool useUnscaledTime = false;

    // Emission.
    float rateOverTime = 10; // particles per second while emitting
    std::vector<Burst> bursts;

    // Over lifetime.
    Gradient colorOverLifetime;
    Curve sizeOverLifetime;
    Curve speedOverLifetime; // multiplies the velocity when moving

    Shape shape;
    // Emits from random points on the mesh's triangles (area-weighted), in the emitter's local space,
    // along each triangle's outward normal. Edits to the mesh count once it is MarkModified().
    void SetShapeMesh(std::shared_ptr<Mesh> mesh);
    const std::shared_ptr<Mesh>& ShapeMesh() const { return shapeMesh; }

    // Playback. withChildren reaches every ParticleSystem below this object too (inactive ones
    // included). Play on an emitting system changes nothing; otherwise a new cycle starts. Stop ends
    // playing at once; a one-shot that ran its duration counts as playing until its last particle dies.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
    void Clear(bool withChildren = true); // removes live particles; playback goes on
    void Emit(int count);                 // right now, whatever the playback state
    bool IsPlaying() const { return run.playing; }
    bool IsEmitting() const { return run.emitting; }
    bool IsAlive(bool withChildren = true) const;   // emitting or holding live particles
    float PlaybackTime() const { return run.time; } // seconds into the current cycle

    // Moves the simulation on by deltaTime seconds, as the frame hook does.
    void Simulate(float deltaTime);

    int ParticleCount() const { return static_cast<int>(run.particles.size()); }
    // Live particles, oldest first. In SimulationSpace::Local draw them through the transform's
    // LocalToWorldMatrix; in World they are already placed.
    const std::vector<Particle>& Particles() const { return run.particles; }
    Vector3 WorldPosition(const Particle& particle) const; // whatever the simulation space

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnLateFrame() override;

private:
    void PlaySelf();
    void StopSelf(StopBehavior behavior);
    void EnsureCapacity();
    void ValidateSettings();
    void Advance(float deltaTime);
    void RunEmission(float from, float to, float step);
    void EmitOne();
    void SampleShape(Vector3& localPosition, Vector3& localDirection);
    void SampleMesh(Vector3& localPosition, Vector3& localDirection);
    void BuildMeshTable();
    template <class F> void ForEachInTree(bool withChildren, F&& visit);

    std::shared_ptr<Mesh> shapeMesh;
    std::vector<float> meshAreaSums;     // running triangle areas, for area-weighted picks
    std::vector<uint32_t> meshTriangles; // first index of each usable triangle
    uint64_t meshVersion = 0;            // of the mesh when the table was built
    // What a running system has done so far. A copy (a clone of a live object) starts idle and empty
    // rather than replaying the original's particles where the original was.
    struct Playback {
        std::vector<Particle> particles;
        float time = 0;
        float rateRemainder = 0;
        bool playing = false;
        bool emitting = false;
        Playback() = default;
        Playback(const Playback&) {}
        Playback& operator=(const Playback&) = delete;
    };
    Playback run;
    bool warnedSettings = false;
};

} // namespace platform
