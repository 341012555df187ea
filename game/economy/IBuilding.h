#pragma once
// IBuilding: whatever the player uses by standing at it (trees, the processing, disposal and gun
// buildings, the wave pad). The player's building search tells it when the player came to rest
// within reach and when they moved off again; OnPlayerEnterCall announces the moment its interaction
// really starts (the tutorial listens to it).
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"

class PlayerController;

namespace platform {
class Object;
}

// The arguments of a building's event: always empty.
struct BuildingEventArgs {
    static const BuildingEventArgs Empty;
};
inline const BuildingEventArgs BuildingEventArgs::Empty{};

// The standard (sender, arguments) event; the sender is the building's component.
using OnPlayerEnterCallEvent = platform::Event<platform::Object*, const BuildingEventArgs&>;

class IBuilding {
public:
    using EnterCallHandler = OnPlayerEnterCallEvent::Handler;

    virtual ~IBuilding() = default;
    virtual void AddOnPlayerEnterCall(const EnterCallHandler& handler) = 0;
    virtual void RemoveOnPlayerEnterCall(const EnterCallHandler& handler) = 0; // absent: nothing
    virtual void OnPlayerEntered(PlayerController& pc) = 0;                    // came to rest within reach
    virtual void OnPlayerExited(PlayerController& pc) = 0;                     // started to move again
};

// The usual way to be a building: a behaviour with its own OnPlayerEnterCall list behind the two
// subscription operations. Implementers raise it with RaiseOnPlayerEnterCall.
class BuildingBehaviour : public platform::Behaviour, public IBuilding {
public:
    OnPlayerEnterCallEvent OnPlayerEnterCall;

    void AddOnPlayerEnterCall(const EnterCallHandler& handler) override { OnPlayerEnterCall.Add(handler); }
    void RemoveOnPlayerEnterCall(const EnterCallHandler& handler) override {
        OnPlayerEnterCall.Remove(handler);
    }

protected:
    void RaiseOnPlayerEnterCall() { OnPlayerEnterCall.Invoke(this, BuildingEventArgs::Empty); }
};
