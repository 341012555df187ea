#pragma once
// TutorialComponent: one action of a tutorial step, on the step's own scene object. The step starts
// every action at once; each does its job and reports its end to the step. A bare one does nothing but
// wait for its delay. Actions are switched off when created, so one that checks every frame does so
// only after it switches itself on.
#include "platform/core/Behaviour.h"

#include <string>
#include <string_view>

namespace platform {
class Button;
}

class TutorialObject;
class TutorialPanel;

class TutorialComponent : public platform::Behaviour {
public:
    float delay = 0; // seconds between the step's start and this action's start

    // Starts the action: at once, or after `delay` on the timer service.
    void StartTutorial();
    // The action's job; this one ends the action at once.
    virtual void StartInnerTutorial();
    // Reports the end to the step on the same object. Overrides clean up, then call this.
    virtual void EndTutorial();

    // The hint overlay of the UI manager, or none (reported against `context`).
    static TutorialPanel* Overlay(const platform::Object& context);

protected:
    void OnCreate() override;
    TutorialObject* Step() const; // the step on the same scene object, or none (reported)
    void ShowTap(const platform::Button& target, const std::string& text) const; // the overlay's tap hint
    // An error naming this action's step; ReportOnce says it only the first time for this action, for
    // checks that run every frame.
    void Report(std::string_view problem) const;
    void ReportOnce(std::string_view problem);

private:
    bool reported = false;
};
