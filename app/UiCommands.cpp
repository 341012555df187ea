/*
 * Implements the script command that presses a UI button by its name or the end of its path. Click
 * finds the object, then checks in turn that it has a button, is active and can be touched at its
 * middle, and only then asks the UI system to click. The first check that fails is reported
 * through session.Fail with the script line, and the button is not pressed.
 */
#include "app/UiCommands.h"

#include "app/GameSession.h"
#include "app/UiSnapshotFields.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

#include <string>
#include <string_view>

namespace {

using platform::SceneObject;

// Whether the object's path ends with `path`, name by name.
bool PathEndsWith(const SceneObject& object, std::string_view path) {
    const platform::Transform* at = &object.GetTransform();
    // Takes names from the right while climbing the parents: for "GamePanel/RestartButton" the
    // object must be named RestartButton and its parent GamePanel. Whole names are compared, so
    // "Button" does not match RestartButton.
    while (!path.empty()) {
        if (!at) return false;
        const size_t slash = path.rfind('/');
        const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (at->GetSceneObject().name != last) return false;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
        at = at->Parent();
    }
    return true;
}

// Depth first from the roots; the first match with a button wins, else the first match.
void Search(SceneObject& object, std::string_view path, SceneObject*& first, SceneObject*& withButton) {
    // Once a button is found, the rest of the walk returns at once, in this tree and in later
    // roots. Whether an object is active plays no part in the choice; Click checks that
    // afterwards.
    if (withButton) return;
    if (PathEndsWith(object, path)) {
        if (!first) first = &object;
        if (object.GetComponent<platform::Button>()) {
            withButton = &object;
            return;
        }
    }
    const platform::Transform& transform = object.GetTransform();
    for (size_t i = 0; i < transform.ChildCount(); ++i)
        Search(transform.GetChild(i)->GetSceneObject(), path, first, withButton);
}

SceneObject* FindForClick(std::string_view path) {
    std::vector<SceneObject*> roots;
    platform::Engine::Current().GetScene().RootObjects(roots);
    SceneObject* first = nullptr;
    SceneObject* withButton = nullptr;
    for (SceneObject* root : roots)
        Search(*root, path, first, withButton);
    // Falling back to a match without a button lets Click say that the object has no button,
    // rather than that there is no such object.
    return withButton ? withButton : first;
}

// Why a finger could not press the button at its middle, or empty when it could: a script may press
// only what a player can.
std::string Unreachable(SceneObject& object) {
    const auto* rect = object.GetComponent<platform::RectTransform>();
    const platform::Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
    if (!canvas) return "is not on a canvas";
    const platform::Rect area = rect->WorldRect();
    if (area.width <= 0 || area.height <= 0) return "has no size on screen";
    // The rect's middle is converted from canvas to screen coordinates, which the raycast works
    // in.
    const platform::Graphic* top = platform::UISystem::Get().Raycast(canvas->CanvasToScreen(area.Center()));
    if (!top) return "has nothing under its middle that takes a touch";
    // A graphic below the button in the hierarchy, such as its label, counts as the button itself.
    if (!top->GetTransform().IsChildOf(object.GetTransform()))
        return "is covered by '" + ObjectPath(top->GetSceneObject()) + "'";
    return {};
}

void Click(GameSession& session, const Script::Line& line) {
    // After the session has stopped, a click is ignored and not reported as an error.
    if (session.Stopped()) return;
    const std::string& name = line.Text(0);
    const std::string where = "script line " + std::to_string(line.number) + ": click " + name + ": ";
    SceneObject* object = FindForClick(name);
    if (!object) return session.Fail(where + "no object named '" + name + "'");
    const std::string path = ObjectPath(*object);
    platform::Button* button = object->GetComponent<platform::Button>();
    if (!button) return session.Fail(where + "'" + path + "' has no button");
    if (!object->ActiveInHierarchy()) return session.Fail(where + "the button '" + path + "' is not active");
    if (const std::string why = Unreachable(*object); !why.empty())
        return session.Fail(where + "the button '" + path + "' cannot be reached by a finger: it " + why);
    if (!platform::UISystem::Get().ClickButton(*button))
        session.Fail(where + "the button '" + path + "' is not interactable");
}

} // namespace

std::vector<Script::Command> UiCommands() {
    return {{"click", {{Script::ArgKind::Text, "NAME"}}, &Click}};
}
