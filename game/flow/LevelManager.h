#pragma once
// LevelManager: builds the level when the game scene starts (restores the wave, starts play, paints the
// floor) and owns the events that announce the start of play, wave start and end, and the run's end.
// Belongs to its scene; the manager of a reloaded scene takes over.
#include "game/flow/EndGameEvent.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"

#include <memory>

class LevelContainer;
class PlayerController;
class TutorialObject;

namespace OrvoTemplate {

class LevelManager : public platform::Behaviour {
public:
    static inline platform::Ref<LevelManager> instance;

    platform::Event<> startEvent;
    platform::Event<> waveStartEvent;
    platform::Event<> waveEndEvent;
    EndGameEvent endGameEvent;

    platform::Ref<LevelContainer> level;
    platform::Ref<PlayerController> pc; // the one character
    platform::Ref<TutorialObject> startTutorial;
    platform::Ref<platform::Transform> floors; // each direct child is one group of tiles
    std::shared_ptr<platform::Material> greenMat;
    std::shared_ptr<platform::Material> whiteMat;

    void StartGame(); // raises startEvent, then starts or removes the tutorial; repeats on every call
    void Success();
    void Fail();

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    void ConstructLevel();
};

} // namespace OrvoTemplate
