#pragma once
// ParticleManager: plays the scene's short effects (bursts, flashes) at given places. Each effect is
// authored once; within a frame its instances are handed out in order, and a clone is made only when one
// frame asks for more plays than there are instances. After every frame the next play starts again from
// the first instance, whatever its previous play is still doing. Instances are never destroyed.
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/render/ParticleSystem.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Mesh;
class Transform;
} // namespace platform

class ParticleManager : public platform::Behaviour {
public:
    class ParticlePool {
    public:
        std::string particleName;                                       // for the by-name plays
        platform::Ref<platform::ParticleSystem> particle;               // the authored first instance
        std::vector<platform::Ref<platform::ParticleSystem>> particles; // instances in hand-out order
        int particleInd = 0; // the instance the next play of this frame uses

        void SetPool();
        // The current instance, cloned from `particle` when the frame has used every one; none without it.
        platform::Transform* GetAvailableParticleTransform();
        platform::ParticleSystem* GetAvailableParticle();
        void Play(); // plays the current instance and moves on to the next
        void ResetIndex() { particleInd = 0; }
    };

    static inline platform::Ref<ParticleManager> instance;

    std::vector<ParticlePool> particless; // an effect's index is its place here

    // By index.
    void PlayParticle(int i, platform::Vector3 worldPos);
    void PlayParticle(int i, platform::Vector3 worldPos, platform::Vector3 rot); // Euler degrees
    void PlayParticle(int i, platform::Vector3 worldPos, platform::Quaternion rot);
    void PlayParticle(int i, platform::Vector3 worldPos, platform::Vector3 rot, float scale);
    void PlayParticle(int i, platform::Vector3 worldPos, platform::Quaternion rot, platform::Vector3 scale);
    // By name: the first effect whose name matches exactly; none matching plays nothing.
    void PlayParticle(std::string_view s, platform::Vector3 worldPos);
    void PlayParticle(std::string_view s, platform::Vector3 worldPos, platform::Vector3 rot);
    void PlayParticle(std::string_view s, platform::Vector3 worldPos, platform::Quaternion rot);
    void PlayParticle(std::string_view s, platform::Vector3 worldPos, platform::Vector3 rot, float scale);
    void PlayParticle(std::string_view s, platform::Vector3 worldPos, platform::Quaternion rot,
                      platform::Vector3 scale);

    // On the instance the next play of effect i in this frame will use.
    void SetParticleShape(int i, std::shared_ptr<platform::Mesh> m);
    void SetParticleScale(int i, platform::Vector3 s); // lasts until that instance is played

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnLateFrame() override;
    // The reset comes after every other late-frame hook, so late plays still share this frame's pass.
    int ExecutionOrder() const override { return 10000; }

private:
    ParticlePool* Effect(int i); // none, with an error, outside the table
    int IndexOf(std::string_view s) const;
};
