/*
 * Simulates particles on the CPU: the late-frame hook feeds a time step to Simulate, which ages
 * and moves the living particles and then walks the emission clock, firing bursts and the steady
 * rate. Births go through EmitOne, which samples the shape and start values and appends to
 * run.particles. Play, Stop, Clear and IsAlive can cover the whole tree below the object, while
 * each system keeps its own playback state. EnsureCapacity has to run before emission, because
 * EmitOne refuses to grow the store. Mesh emission picks triangles from a table that is rebuilt
 * when the mesh's version changes.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/geometry/Mesh.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace platform {
namespace {

// A cycle shorter than this would spin the emission loop for nothing.
constexpr float MIN_DURATION = 0.01f;
// Bounds the work of one huge step (a long Simulate call over a short looping cycle).
constexpr int MAX_CYCLES_PER_STEP = 1000;

float Sample(const ParticleSystem::MinMax& value) {
    // Constants draw nothing, so adding a fixed-value emitter leaves the game's random sequence alone.
    return value.min == value.max ? value.min : Random::Range(value.min, value.max);
}

Color Sample(const ParticleSystem::MinMaxColor& value) {
    return value.min == value.max ? value.min : Color::Lerp(value.min, value.max, Random::Value());
}

// Equal times pass, since two keys at one time are a valid way to make a sudden jump.
template <class Keys> bool Sorted(const Keys& keys) {
    for (size_t i = 1; i < keys.size(); ++i)
        if (keys[i].time < keys[i - 1].time) return false;
    return true;
}

// Depth first, each child before its own children. The starting transform is left out, and the
// walk goes on through objects that have no ParticleSystem.
template <class F> void VisitTree(Transform& transform, F& visit) {
    for (size_t i = 0; i < transform.ChildCount(); ++i) {
        Transform& child = *transform.GetChild(i);
        if (auto* system = child.GetSceneObject().GetComponent<ParticleSystem>()) visit(*system);
        VisitTree(child, visit);
    }
}

} // namespace

// Holds the end values outside the keyed range and interpolates inside it: keys (0, 1) and (1, 0)
// give 0.75 at t = 0.25. With two keys at the same time, t exactly there reads the first and
// anything later starts from the second.
float ParticleSystem::Curve::Evaluate(float t) const {
    if (keys.empty()) return 1;
    if (t <= keys.front().time) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const Key& b = keys[i];
        if (t <= b.time) {
            const Key& a = keys[i - 1];
            float span = b.time - a.time;
            return span > 0 ? Mathf::LerpUnclamped(a.value, b.value, (t - a.time) / span) : b.value;
        }
    }
    return keys.back().value;
}

Color ParticleSystem::Gradient::Evaluate(float t) const {
    if (keys.empty()) return Color::White();
    if (t <= keys.front().time) return keys.front().color;
    for (size_t i = 1; i < keys.size(); ++i) {
        const Key& b = keys[i];
        if (t <= b.time) {
            const Key& a = keys[i - 1];
            float span = b.time - a.time;
            return span > 0 ? Color::LerpUnclamped(a.color, b.color, (t - a.time) / span) : b.color;
        }
    }
    return keys.back().color;
}

template <class F> void ParticleSystem::ForEachInTree(bool withChildren, F&& visit) {
    visit(*this);
    if (withChildren) VisitTree(GetTransform(), visit);
}

void ParticleSystem::OnCreate() {
    EnsureCapacity();
}

void ParticleSystem::OnEnable() {
    // Reaches children too. A child that is already emitting is left alone by PlaySelf, so several
    // systems enabled in one tree do not restart each other.
    if (playOnAwake) Play(true);
}

void ParticleSystem::OnDisable() {
    StopSelf(StopBehavior::StopEmittingAndClear);
}

void ParticleSystem::OnLateFrame() {
    Simulate(useUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime());
}

void ParticleSystem::Play(bool withChildren) {
    ForEachInTree(withChildren, [](ParticleSystem& system) { system.PlaySelf(); });
}

void ParticleSystem::Stop(bool withChildren, StopBehavior behavior) {
    ForEachInTree(withChildren, [behavior](ParticleSystem& system) { system.StopSelf(behavior); });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEachInTree(withChildren, [](ParticleSystem& system) { system.run.particles.clear(); });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    bool alive = false;
    auto check = [&alive](const ParticleSystem& system) {
        alive = alive || system.run.emitting || !system.run.particles.empty();
    };
    check(*this);
    if (withChildren && !alive) VisitTree(GetTransform(), check);
    return alive;
}

// Particles left from an earlier run stay alive. A one-shot that has stopped emitting but still
// has particles counts as playing, yet it does start a new cycle here.
void ParticleSystem::PlaySelf() {
    ValidateSettings();
    EnsureCapacity();
    // Playing an emitting system changes nothing; otherwise a new cycle starts.
    if (run.playing && run.emitting) return;
    run.playing = true;
    run.emitting = true;
    run.time = 0;
    run.rateRemainder = 0;
}

void ParticleSystem::StopSelf(StopBehavior behavior) {
    run.playing = false;
    run.emitting = false;
    if (behavior == StopBehavior::StopEmittingAndClear) run.particles.clear();
}

// Leaves the playing and emitting flags alone, so particles emitted on a stopped system still age
// and move through Simulate.
void ParticleSystem::Emit(int count) {
    ValidateSettings();
    EnsureCapacity();
    for (int i = 0; i < count && ParticleCount() < maxParticles; ++i)
        EmitOne();
}

// Reserving up front lets EmitOne append without reallocating. Lowering maxParticles cuts the end
// of the list, which holds the newest particles; the reserved memory is not given back.
void ParticleSystem::EnsureCapacity() {
    const size_t wanted = static_cast<size_t>(std::max(0, maxParticles));
    if (run.particles.capacity() < wanted) run.particles.reserve(wanted);
    if (run.particles.size() > wanted) run.particles.resize(wanted);
}

void ParticleSystem::ValidateSettings() {
    // Warns once per component. Settings without problems are checked again on the next Play or
    // Emit, so a later bad edit is still reported.
    if (warnedSettings) return;
    std::string problems;
    if (maxParticles < 0) problems += " maxParticles is negative (no particles will be emitted);";
    // Written as a negated comparison so that a NaN duration is reported as well.
    if (!(duration >= MIN_DURATION)) problems += " duration is below 0.01 s (0.01 s is used);";
    if (startLifetime.min < 0 || startLifetime.max < 0) problems += " startLifetime is negative;";
    if (rateOverTime < 0) problems += " rateOverTime is negative (treated as 0);";
    if (!Sorted(colorOverLifetime.keys) || !Sorted(sizeOverLifetime.keys) || !Sorted(speedOverLifetime.keys))
        problems += " an over-lifetime curve has keys out of time order;";
    if (!problems.empty()) {
        warnedSettings = true;
        problems.pop_back();
        Log::Warning("ParticleSystem '" + std::string(ObjectName()) + "':" + problems, this);
    }
}

void ParticleSystem::Simulate(float deltaTime) {
    // Zero, negative, NaN and infinite steps are ignored, so a paused clock freezes the particles
    // and one bad value cannot spoil their positions.
    if (!(deltaTime > 0) || !std::isfinite(deltaTime)) return;
    EnsureCapacity();
    Advance(deltaTime);
}

void ParticleSystem::Advance(float deltaTime) {
    // Move the living first, so that what is born this step starts at age 0 where it was emitted.
    if (!run.particles.empty()) {
        Vector3 down = Vector3::Down();
        // Gravity pulls along world down, but local particles keep their velocity in the emitter's
        // space, so the direction is converted first.
        if (simulationSpace == SimulationSpace::Local) down = GetTransform().InverseTransformDirection(down);
        const Vector3 gravityStep = down * (GRAVITY * gravityModifier * deltaTime);
        size_t kept = 0;
        for (size_t i = 0; i < run.particles.size(); ++i) {
            Particle& p = run.particles[i];
            p.age += deltaTime;
            // Past this test the age is above zero and below the lifetime, so the division is
            // never by zero. A particle with no lifetime goes on its first step.
            if (!(p.age < p.lifetime)) continue;
            const float t = p.age / p.lifetime;
            p.velocity += gravityStep;
            // The curve scales only the distance moved. Storing the scaled velocity would compound
            // the multiplier with every step.
            p.position += p.velocity * (speedOverLifetime.Evaluate(t) * deltaTime);
            p.color = p.startColor * colorOverLifetime.Evaluate(t);
            p.size = p.startSize * sizeOverLifetime.Evaluate(t);
            // Survivors slide down over the dead in place, which keeps the list oldest first.
            if (kept != i) run.particles[kept] = p;
            ++kept;
        }
        run.particles.resize(kept);
    }

    const float cycle = std::max(duration, MIN_DURATION);
    float remaining = deltaTime;
    // Splits the step at cycle ends. With a 1 s looping cycle at 0.9, a step of 0.25 emits for 0.9
    // to 1.0, wraps, then emits for 0 to 0.15. Time left once the cycle limit is reached is
    // dropped.
    for (int cycles = 0; run.emitting && remaining > 0 && cycles < MAX_CYCLES_PER_STEP;) {
        const float step = std::min(remaining, cycle - run.time);
        RunEmission(run.time, run.time + step, step);
        run.time += step;
        remaining -= step;
        if (run.time >= cycle) {
            ++cycles;
            if (looping) {
                run.time = 0;
            } else {
                // The clock rests at the end of the cycle, and clearing emitting is what ends this
                // loop for a one-shot.
                run.time = cycle;
                run.emitting = false;
            }
        }
    }
    // A finished one-shot counts as playing until its last particle is gone.
    if (run.playing && !run.emitting && run.particles.empty()) run.playing = false;
}

// Handles one stretch of a single cycle; Advance makes sure it does not cross the wrap. Bursts
// come before the steady rate, so they get the first claim on room under maxParticles.
void ParticleSystem::RunEmission(float from, float to, float step) {
    for (const Burst& burst : bursts) {
        const int repeats = std::max(1, burst.cycles);
        for (int k = 0; k < repeats; ++k) {
            // Time 1, interval 0.5 and three cycles fire at 1, 1.5 and 2. A negative interval
            // counts as 0, so the repeats fire together.
            const float at = burst.time + static_cast<float>(k) * std::max(0.0f, burst.interval);
            // The start is included and the end is not, so a burst on the seam between two steps
            // fires once, and one at time 0 fires in the first step.
            if (at < from || at >= to) continue;
            // Drawn anew for each repeat. Halves round away from zero, so 2.5 gives 3 particles.
            const int count = static_cast<int>(std::lround(Sample(burst.count)));
            for (int i = 0; i < count && ParticleCount() < maxParticles; ++i)
                EmitOne();
        }
    }
    if (rateOverTime > 0) {
        // Fractions carry over between steps: at 10 per second and steps of 0.016 s, each adds
        // 0.16, and the seventh reaches 1.12, emits one and keeps 0.12.
        run.rateRemainder += rateOverTime * step;
        // The slack absorbs rounding in the step lengths, which would otherwise lose a particle now and then.
        const int count = static_cast<int>(run.rateRemainder + 1e-3f);
        // The whole count is taken off even when the store is full, so particles that found no
        // room are lost rather than released later in a rush.
        run.rateRemainder -= static_cast<float>(count);
        for (int i = 0; i < count && ParticleCount() < maxParticles; ++i)
            EmitOne();
    }
}

void ParticleSystem::EmitOne() {
    // The capacity test keeps push_back from ever reallocating the store, even if maxParticles was
    // raised after the last EnsureCapacity.
    if (ParticleCount() >= maxParticles || run.particles.size() >= run.particles.capacity()) return;
    Vector3 position, direction;
    SampleShape(position, direction);
    position += shape.offset;

    Particle p;
    // The order of these draws is part of what a seeded run repeats; swapping them changes the
    // results for the same seed.
    p.lifetime = Sample(startLifetime);
    const float speed = Sample(startSpeed);
    p.startSize = Sample(startSize);
    p.startColor = Sample(startColor);
    p.age = 0;
    p.color = p.startColor * colorOverLifetime.Evaluate(0);
    p.size = p.startSize * sizeOverLifetime.Evaluate(0);
    // World particles are placed once, at birth, and do not follow the emitter afterwards. Local
    // ones stay in its space and move along with it.
    if (simulationSpace == SimulationSpace::World) {
        const Transform& transform = GetTransform();
        p.position = transform.TransformPoint(position);
        p.velocity = transform.TransformDirection(direction) * speed;
    } else {
        p.position = position;
        p.velocity = direction * speed;
    }
    run.particles.push_back(p);
}

void ParticleSystem::SampleShape(Vector3& position, Vector3& direction) {
    switch (shape.type) {
    case ShapeType::Sphere:
    case ShapeType::Hemisphere: {
        direction = Random::OnUnitSphere();
        // Mirrors the lower half up instead of drawing again, so both shapes use the same number
        // of random values.
        if (shape.type == ShapeType::Hemisphere) direction.z = std::abs(direction.z);
        // The cube root spreads points evenly through the volume rather than crowding the centre.
        const float r = shape.fromShell ? shape.radius : shape.radius * std::cbrt(Random::Value());
        position = direction * r;
        return;
    }
    case ShapeType::Cone: {
        // Points on the base disc fly out at an angle that grows towards the rim.
        const Vector2 disc = Random::InsideUnitCircle();
        const float along = disc.Magnitude();
        // At the very centre there is no outward direction to normalise; any axis will do, because
        // the tilt there is almost zero.
        const Vector2 radial = along > 1e-6f ? disc / along : Vector2{1, 0};
        // With an angle of 25, a point halfway to the rim tilts by 12.5 degrees and one on the rim
        // by the full 25.
        const float tilt = along * Mathf::Clamp(shape.angle, 0.0f, 90.0f) * Mathf::Deg2Rad;
        position = Vector3{disc.x * shape.radius, disc.y * shape.radius, 0};
        direction = Vector3{radial.x * std::sin(tilt), radial.y * std::sin(tilt), std::cos(tilt)};
        return;
    }
    case ShapeType::Box:
        position = Vector3{Random::Range(-0.5f, 0.5f) * shape.boxSize.x,
                           Random::Range(-0.5f, 0.5f) * shape.boxSize.y,
                           Random::Range(-0.5f, 0.5f) * shape.boxSize.z};
        direction = Vector3::Forward();
        return;
    case ShapeType::Mesh:
        SampleMesh(position, direction);
        return;
    }
    position = Vector3::Zero();
    direction = Vector3::Forward();
}

void ParticleSystem::SetShapeMesh(std::shared_ptr<Mesh> mesh) {
    shapeMesh = std::move(mesh);
    shape.type = ShapeType::Mesh;
    BuildMeshTable();
}

// Builds running area sums so that one random number can pick a triangle by size: areas 1 and 3
// give sums 1 and 4, and the second triangle is hit three times as often.
void ParticleSystem::BuildMeshTable() {
    meshAreaSums.clear();
    meshTriangles.clear();
    // Recorded before any early return, so a mesh that yields no usable triangles is not scanned
    // again for each particle until its version changes.
    meshVersion = shapeMesh ? shapeMesh->Version() : 0;
    if (!shapeMesh) {
        Log::Warning("ParticleSystem '" + std::string(ObjectName()) +
                         "' was given no emitter mesh; particles start at the emitter",
                     this);
        return;
    }
    const auto& vertices = shapeMesh->vertices;
    const auto& indices = shapeMesh->indices;
    if (indices.size() % 3 != 0)
        Log::Warning("Emitter mesh '" + shapeMesh->name + "' has " + std::to_string(indices.size()) +
                         " indices, not a whole number of triangles; the rest is ignored",
                     this);
    size_t badTriangles = 0;
    float total = 0;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) {
            ++badTriangles;
            continue;
        }
        const float area =
            Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]).Magnitude() * 0.5f;
        if (!(area > 0)) continue; // degenerate: nothing to land on
        total += area;
        meshAreaSums.push_back(total);
        // Skipped triangles leave gaps, so the table keeps the offset into the index list rather
        // than a triangle number.
        meshTriangles.push_back(static_cast<uint32_t>(i));
    }
    if (badTriangles > 0)
        Log::Error("Emitter mesh '" + shapeMesh->name + "' has " + std::to_string(badTriangles) +
                       " triangle(s) with indices past its " + std::to_string(vertices.size()) +
                       " vertices; they are skipped",
                   this);
    if (meshTriangles.empty())
        Log::Warning("Emitter mesh '" + shapeMesh->name +
                         "' has no triangle with an area; particles start at the emitter",
                     this);
}

void ParticleSystem::SampleMesh(Vector3& position, Vector3& direction) {
    // Set first so that each early return below still leaves a usable start at the emitter, flying
    // forward.
    position = Vector3::Zero();
    direction = Vector3::Forward();
    if (!shapeMesh) return;
    if (shapeMesh->Version() != meshVersion) BuildMeshTable();
    if (meshTriangles.empty()) return;
    const float pick = Random::Value() * meshAreaSums.back();
    // Finds the first sum above the pick: with sums 1 and 4, a pick of 2.5 gives entry 1. A pick
    // equal to the total would land past the end, hence the clamp.
    const size_t triangle = std::min<size_t>(
        static_cast<size_t>(std::upper_bound(meshAreaSums.begin(), meshAreaSums.end(), pick) -
                            meshAreaSums.begin()),
        meshTriangles.size() - 1);
    const auto& vertices = shapeMesh->vertices;
    const auto& indices = shapeMesh->indices;
    const size_t first = meshTriangles[triangle];
    // The mesh may have been edited since SetShapeMesh; never read past it.
    if (first + 2 >= indices.size()) return;
    const uint32_t ia = indices[first], ib = indices[first + 1], ic = indices[first + 2];
    if (ia >= vertices.size() || ib >= vertices.size() || ic >= vertices.size()) return;
    const Vector3 a = vertices[ia], ab = vertices[ib] - a, ac = vertices[ic] - a;
    float u = Random::Value(), v = Random::Value();
    // Folding the far half of the square back keeps the point inside the triangle, evenly spread.
    if (u + v > 1) {
        u = 1 - u;
        v = 1 - v;
    }
    position = a + ab * u + ac * v;
    const Vector3 normal = Vector3::Cross(ab, ac).Normalized();
    // A triangle flattened since the table was built has no normal, so the forward default stays.
    if (normal.SqrMagnitude() > 0) direction = normal;
}

Vector3 ParticleSystem::WorldPosition(const Particle& particle) const {
    return simulationSpace == SimulationSpace::World ? particle.position
                                                     : GetTransform().TransformPoint(particle.position);
}

} // namespace platform
