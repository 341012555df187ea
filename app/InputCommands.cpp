/*
 * Supplies the script commands that move one simulated finger. Each helper stores or reuses the
 * finger's position in the session, queues a pointer event and then runs one frame, so the event
 * is already waiting when that frame starts.
 */
#include "app/InputCommands.h"

#include "app/GameSession.h"
#include "platform/ui/UISystem.h"

namespace {

using ArgKind = Script::ArgKind;
using Line = Script::Line;

// The script has one finger.
constexpr int SCRIPT_POINTER = 0;

platform::Vector2 At(const Line& line) {
    return {static_cast<float>(line.Number(0)), static_cast<float>(line.Number(1))};
}

void Down(GameSession& session, platform::Vector2 at) {
    if (session.Stopped()) return;
    session.ScriptPointer() = at;
    platform::UISystem::Get().QueuePointerDown(SCRIPT_POINTER, at);
    session.RunFrames(1);
}

void Move(GameSession& session, platform::Vector2 at) {
    if (session.Stopped()) return;
    session.ScriptPointer() = at;
    platform::UISystem::Get().QueuePointerMove(SCRIPT_POINTER, at);
    session.RunFrames(1);
}

// Takes no position: the release is queued where the last down or move left the pointer.
void Up(GameSession& session) {
    if (session.Stopped()) return;
    platform::UISystem::Get().QueuePointerUp(SCRIPT_POINTER, session.ScriptPointer());
    session.RunFrames(1);
}

} // namespace

std::vector<Script::Command> InputCommands() {
    const std::vector<Script::Arg> point = {{ArgKind::Number, "X"}, {ArgKind::Number, "Y"}};
    return {
        {"down", point, [](GameSession& s, const Line& l) { Down(s, At(l)); }},
        {"move", point, [](GameSession& s, const Line& l) { Move(s, At(l)); }},
        {"up", {}, [](GameSession& s, const Line&) { Up(s); }},
        {"tap", point,
         [](GameSession& s, const Line& l) {
             Down(s, At(l));
             // Up tests Stopped again, so if the frame of the press ends the session, no release
             // is queued.
             Up(s);
         }},
    };
}
