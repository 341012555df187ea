/*
 * Gives tutorial actions their common course: start, optional wait, job, end. StartTutorial runs
 * StartInnerTutorial directly or through a timer; the job, or whatever it waits for, calls
 * EndTutorial, which passes the end to the TutorialObject on the same scene object. The rest
 * serves the actions: access to the hint overlay, and error reports that name the step.
 */
#include "game/tutorial/TutorialComponent.h"

#include "game/services/TimerManager.h"
#include "game/tutorial/TutorialObject.h"
#include "game/tutorial/TutorialPanel.h"
#include "game/ui/UIManager.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"

#include <string>

void TutorialComponent::OnCreate() {
    // A checking action must not check before its step starts it.
    SetEnabled(false);
}

void TutorialComponent::StartTutorial() {
    // Without a delay the action runs inside this call, so it may end its step before
    // StartTutorial returns.
    if (delay <= 0) {
        StartInnerTutorial();
        return;
    }
    // Bound to this action: a step destroyed meanwhile never starts it.
    const platform::Callback start = platform::Callback::Of<&TutorialComponent::StartInnerTutorial>(this);
    if (TimerManager* timers = TimerManager::instance.Get()) {
        timers->SetTimer(delay, start, false);
        return;
    }
    Report("no timer service; the delayed action waits on game time instead");
    Invoke(start, delay);
}

void TutorialComponent::StartInnerTutorial() {
    EndTutorial();
}

void TutorialComponent::EndTutorial() {
    if (TutorialObject* step = Step()) step->EndTutorial();
}

TutorialObject* TutorialComponent::Step() const {
    TutorialObject* step = GetSceneObject().GetComponent<TutorialObject>();
    if (!step) Report("no TutorialObject on this object, so the end of this action goes nowhere");
    return step;
}

void TutorialComponent::ShowTap(const platform::Button& target, const std::string& text) const {
    if (TutorialPanel* overlay = Overlay(*this))
        if (const platform::RectTransform* rect =
                target.GetSceneObject().GetComponent<platform::RectTransform>())
            overlay->StartTutorialTap(*rect, text);
}

// The callers check for null and go on, so a missing overlay costs the hint but not the action.
TutorialPanel* TutorialComponent::Overlay(const platform::Object& context) {
    const OrvoTemplate::UIManager* ui = OrvoTemplate::UIManager::instance.Get();
    TutorialPanel* panel = ui ? ui->tutorialPanel.Get() : nullptr;
    if (!panel) platform::Log::Error("The tutorial has no hint overlay (UIManager.tutorialPanel)", &context);
    return panel;
}

void TutorialComponent::Report(std::string_view problem) const {
    platform::Log::Error("Tutorial step \"" + GetSceneObject().name + "\": " + std::string(problem), this);
}

// There is one flag per action, so after the first report a different problem stays silent too.
void TutorialComponent::ReportOnce(std::string_view problem) {
    if (reported) return;
    reported = true;
    Report(problem);
}
