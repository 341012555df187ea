/*
 * Turns queued pointer events into calls on scene components, and walks the canvases for both hit
 * testing and drawing. DeliverPointerInput drains the queue into Down, Move and Up, which keep a
 * PointerState for each pointer and reach components through Deliver. Raycast reads the
 * ForEachDrawn walk backwards, so what is drawn last is touched first. Press and drag targets are
 * held as Ref and checked again before use, because a handler may destroy or deactivate them
 * between events.
 */
#include "platform/ui/UISystem.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace platform {
namespace {

// A component that is no Behaviour has no enabled state to ask about, so implementing the
// interface is enough for it.
template <class Handler> bool HandlesEvents(const Component& component) {
    if (!ComponentCast<Handler>::From(&component)) return false;
    auto* behaviour = ComponentCast<Behaviour>::From(&component);
    return !behaviour || behaviour->IsActiveAndEnabled();
}

// One matching interface is enough: an object that handles only the up event still counts when
// asked for down, up or click.
template <class... Handlers> bool HasHandler(const SceneObject& object) {
    for (size_t i = 0, n = object.ComponentCount(); i < n; ++i)
        if ((HandlesEvents<Handlers>(*object.ComponentAt(i)) || ...)) return true;
    return false;
}

// The nearest object from `start` up with a component handling any of these events.
template <class... Handlers> SceneObject* HandlerAbove(SceneObject& start) {
    for (Transform* t = &start.GetTransform(); t; t = t->Parent()) {
        SceneObject& object = t->GetSceneObject();
        if (object.ActiveInHierarchy() && HasHandler<Handlers...>(object)) return &object;
    }
    return nullptr;
}

} // namespace

// The phase is registered before the move, since `system` is null afterwards.
const BuiltInSystemMaker uiMaker(BuiltInSystem::UI, [] {
    auto system = std::make_unique<UISystem>();
    Engine::Current().RegisterPhase(*system, FramePhase::PointerInput);
    return std::unique_ptr<EngineSystem>(std::move(system));
});

UISystem::UISystem() = default;
// Defined here because the header only forward-declares Font, and destroying a unique_ptr needs
// the complete type.
UISystem::~UISystem() = default;

Font* UISystem::MeasuringFont(bool bold) {
    if (!measureLoaded) {
        // Set before loading, so a font that cannot be read is tried and logged once, not at each
        // measurement.
        measureLoaded = true;
        std::string error;
        measureRegular = Font::Load(Font::REGULAR_PATH, Font::DRAW_PIXEL_SIZE, &error);
        if (!measureRegular) Log::Error(error + "; texts keep their sizes unfitted");
        measureBold = Font::Load(Font::BOLD_PATH, Font::DRAW_PIXEL_SIZE, nullptr);
    }
    // Without a bold face, bold text is measured with the regular one. The result is null when the
    // regular face is missing too, so callers must check it.
    return bold && measureBold ? measureBold.get() : measureRegular.get();
}

UISystem* UISystem::Find() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->BuiltIn<UISystem>() : nullptr;
}

// Needs a running engine that already has its UI system; code that may run without one uses Find
// and checks for null.
UISystem& UISystem::Get() {
    return *Engine::Current().BuiltIn<UISystem>();
}

// Queue.

void UISystem::Enqueue(PointerAction action, int pointerId, Vector2 screenPixels) {
    // A NaN stored as a pointer's position would make its next delta NaN as well, so such events
    // never enter the queue.
    if (!std::isfinite(screenPixels.x) || !std::isfinite(screenPixels.y)) {
        Log::Warning("Pointer " + std::to_string(pointerId) +
                     " event at a position that is not a number ignored");
        return;
    }
    queue.push_back({action, pointerId, screenPixels});
}

void UISystem::QueuePointerDown(int pointerId, Vector2 screenPixels) {
    Enqueue(PointerAction::Down, pointerId, screenPixels);
}

void UISystem::QueuePointerMove(int pointerId, Vector2 screenPixels) {
    Enqueue(PointerAction::Move, pointerId, screenPixels);
}

void UISystem::QueuePointerUp(int pointerId, Vector2 screenPixels) {
    Enqueue(PointerAction::Up, pointerId, screenPixels);
}

// Tells the state after the events delivered so far; a queued down does not count yet, and an
// unknown pointer is not pressed.
bool UISystem::IsPointerPressed(int pointerId) const {
    for (const PointerState& state : pointers)
        if (state.pointerId == pointerId) return state.pressed;
    return false;
}

void UISystem::DeliverPointerInput() {
    if (queue.empty()) return;
    // Events queued by handlers wait for the next frame.
    delivering.swap(queue);
    for (const QueuedPointer& event : delivering) {
        switch (event.action) {
        case PointerAction::Down:
            Down(event.pointerId, event.position);
            break;
        case PointerAction::Move:
            Move(event.pointerId, event.position);
            break;
        case PointerAction::Up:
            Up(event.pointerId, event.position, true);
            break;
        }
    }
    // Must be empty before the next swap, or these events would become the new queue and be
    // delivered again. Clearing keeps the capacity for reuse.
    delivering.clear();
}

// Finds or makes the pointer's slot. The reference lasts only until `pointers` grows, so don't use
// it after running handlers. With pointer 1 pressed and pointer 2 released, a new pointer 7 takes
// over 2's slot; the vector grows only when each slot is pressed.
UISystem::PointerState& UISystem::StateOf(int pointerId) {
    for (PointerState& state : pointers)
        if (state.pointerId == pointerId) return state;
    // Finger ids may never repeat; a released pointer's slot serves the next one.
    for (PointerState& state : pointers) {
        if (!state.pressed) {
            state = PointerState{};
            state.pointerId = pointerId;
            return state;
        }
    }
    PointerState& state = pointers.emplace_back();
    state.pointerId = pointerId;
    return state;
}

template <class Handler>
void UISystem::Deliver(SceneObject& target, void (Handler::*method)(PointerEventData&),
                       PointerEventData& data) {
    // Handlers may add or destroy components, or deliver more events, while this runs.
    size_t first = handlers.size();
    for (size_t i = 0, n = target.ComponentCount(); i < n; ++i) {
        Component* component = target.ComponentAt(i);
        if (HandlesEvents<Handler>(*component)) handlers.emplace_back(component);
    }
    for (size_t i = first; i < handlers.size(); ++i) {
        Component* component = handlers[i].Get();
        // Checked again because an earlier handler may have destroyed or disabled this one.
        // Components added meanwhile were not collected and do not hear this event.
        if (!component || !HandlesEvents<Handler>(*component)) continue;
        (ComponentCast<Handler>::From(component)->*method)(data);
    }
    handlers.resize(first);
}

void UISystem::Down(int pointerId, Vector2 position) {
    PointerState* state = &StateOf(pointerId);
    if (state->pressed) {
        Log::Warning("Pointer " + std::to_string(pointerId) + " went down twice; ending its first press");
        // The first press ends at its last known position with an up but no click, so the pressed
        // object is not left waiting for a release.
        Up(pointerId, state->position, false);
        // Up ran handlers, so the slot is looked up afresh.
        state = &StateOf(pointerId);
    }
    Graphic* hit = Raycast(position);
    // The state is complete before the down handler runs, so IsPointerPressed is already true
    // inside it. A press over nothing is recorded too, without targets.
    state->pressed = true;
    state->pressPosition = position;
    state->position = position;
    state->pressTarget = nullptr;
    state->dragTarget = nullptr;
    if (!hit) return;
    SceneObject* press =
        HandlerAbove<IPointerDownHandler, IPointerUpHandler, IPointerClickHandler>(hit->GetSceneObject());
    state->pressTarget = press;
    // Looked up apart from the press target: for a button inside a draggable panel, the button
    // gets the down and the panel the drags.
    state->dragTarget = HandlerAbove<IDragHandler>(hit->GetSceneObject());
    if (!press) return;
    PointerEventData data{pointerId, position, position, Vector2::Zero(), hit};
    Deliver(*press, &IPointerDownHandler::OnPointerDown, data);
}

void UISystem::Move(int pointerId, Vector2 position) {
    PointerState& state = StateOf(pointerId);
    Vector2 delta = position - state.position;
    // Stored before the early returns, so each delta covers one event: a down at (10, 10) and a
    // move to (13, 14) give (3, 4).
    state.position = position;
    if (!state.pressed || delta == Vector2::Zero()) return;
    SceneObject* drag = state.dragTarget.Get();
    // The drag target is kept, so drags resume if the object becomes active again before the up.
    if (!drag || !drag->ActiveInHierarchy()) return;
    PointerEventData data{pointerId, position, state.pressPosition, delta, nullptr};
    Deliver(*drag, &IDragHandler::OnDrag, data);
}

void UISystem::Up(int pointerId, Vector2 position, bool allowClick) {
    PointerState& state = StateOf(pointerId);
    if (!state.pressed) return;
    Vector2 delta = position - state.position;
    Vector2 pressPosition = state.pressPosition;
    state.pressed = false;
    state.position = position;
    // Everything needed later is copied out and the slot released first: handlers then see the
    // pointer as up, and `state` is not touched after they run.
    Ref<SceneObject> pressRef = state.pressTarget;
    state.pressTarget = nullptr;
    state.dragTarget = nullptr;
    SceneObject* press = pressRef.Get();
    if (!press || !press->ActiveInHierarchy()) return;
    Graphic* hit = allowClick ? Raycast(position) : nullptr;
    PointerEventData data{pointerId, position, pressPosition, delta, hit};
    Deliver(*press, &IPointerUpHandler::OnPointerUp, data);
    if (!hit) return;
    // The up handlers may have changed the scene; look again at what is under the pointer.
    press = pressRef.Get();
    if (!press || !press->ActiveInHierarchy()) return;
    hit = Raycast(position);
    // The nearest click handler must be the very object that was pressed. If a child handling only
    // the down took the press, a click handler on its parent gets no click.
    if (!hit || HandlerAbove<IPointerClickHandler>(hit->GetSceneObject()) != press) return;
    data.hit = hit;
    Deliver(*press, &IPointerClickHandler::OnPointerClick, data);
}

// Skips the queue and the hit test, so a graphic lying over the button does not block it.
bool UISystem::ClickButton(Button& button) {
    if (!button.GetSceneObject().ActiveInHierarchy()) return false;
    return button.Press();
}

// Hit testing.

void UISystem::AddCanvas(Canvas& canvas) {
    // A canvas listed twice would be walked, and so drawn, twice.
    for (const Ref<Canvas>& known : canvases)
        if (known.Get() == &canvas) return;
    canvases.emplace_back(canvas);
}

void UISystem::RemoveCanvas(Canvas& canvas) {
    std::erase_if(canvases, [&](const Ref<Canvas>& known) { return !known || known.Get() == &canvas; });
}

void UISystem::SortedCanvases(std::vector<Canvas*>& out) const {
    out.clear();
    for (const Ref<Canvas>& ref : canvases) {
        Canvas* canvas = ref.Get();
        // Nested canvases are left out because the walk from their root reaches them through the
        // hierarchy.
        if (canvas && canvas->IsActiveAndEnabled() && canvas->IsRootCanvas()) out.push_back(canvas);
    }
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        // std::sort is not stable, so without this tie-break canvases of equal sorting order could
        // change places.
        return a->CreationIndex() < b->CreationIndex();
    });
}

void UISystem::GetCanvases(std::vector<Canvas*>& out) const {
    SortedCanvases(out);
}

// The one definition of what is drawn and in which order, for drawing and hit testing alike: root
// canvases by sorting order, then creation; in each, an active object's enabled graphics in component
// order, then its children in order.
template <class Visit> void UISystem::ForEachDrawn(Visit&& visit) const {
    // The scratch list is shared, so a visitor must not start another walk: it would refill the
    // vector being iterated here.
    SortedCanvases(canvasScratch);
    for (Canvas* canvas : canvasScratch) {
        const Transform* parent = canvas->GetTransform().Parent();
        // Starts from the parent's groups because VisitDrawn applies the canvas object's own group
        // itself.
        CanvasGroup::Inherited above =
            parent ? CanvasGroup::At(parent->GetSceneObject()) : CanvasGroup::Inherited{};
        VisitDrawn(canvas->GetTransform(), canvas->ScaleFactor(), above, visit);
    }
}

template <class Visit>
void UISystem::VisitDrawn(Transform& node, float scale, const CanvasGroup::Inherited& above, Visit& visit) {
    SceneObject& object = node.GetSceneObject();
    // An inactive object hides its whole subtree.
    if (!object.ActiveInHierarchy()) return;
    const CanvasGroup::Inherited here = CanvasGroup::Below(object, above);
    for (size_t i = 0, n = object.ComponentCount(); i < n; ++i)
        if (Graphic* graphic = ComponentCast<Graphic>::From(object.ComponentAt(i));
            graphic && graphic->Enabled())
            visit(*graphic, scale, here);
    for (size_t i = 0; i < node.ChildCount(); ++i)
        VisitDrawn(*node.GetChild(i), scale, here, visit);
}

void UISystem::RaycastAll(Vector2 screenPixels, std::vector<Graphic*>& out) {
    out.clear();
    // Hit tests work in canvas units: at scale 2, the pixel (200, 100) is tested as (100, 50).
    ForEachDrawn([&](Graphic& graphic, float scale, const CanvasGroup::Inherited& groups) {
        if (graphic.raycastTarget && groups.raycasts && graphic.HitTest(screenPixels / scale))
            out.push_back(&graphic);
    });
    // Collected in draw order; the last drawn is on top.
    std::reverse(out.begin(), out.end());
}

// Overwrites `hits` on each call, so the graphic is returned rather than the list.
Graphic* UISystem::Raycast(Vector2 screenPixels) {
    RaycastAll(screenPixels, hits);
    return hits.empty() ? nullptr : hits.front();
}

void UISystem::CollectGraphics(std::vector<Graphic*>& out) const {
    out.clear();
    ForEachDrawn([&](Graphic& graphic, float, const CanvasGroup::Inherited&) { out.push_back(&graphic); });
}

void UISystem::BuildScreenDrawList(ScreenDrawList& out) {
    out.Clear();
    // Buttons lend their state colour to their graphics for this walk only; the graphics' own colours
    // stay as the game set them.
    Engine* engine = Engine::CurrentOrNull();
    // Tints multiply, so two buttons sharing a target graphic both show on it.
    if (engine)
        for (Button* button : engine->GetScene().ComponentsOf<Button>())
            if (Graphic* target = button->targetGraphic.Get())
                target->buttonTint = target->buttonTint * button->StateColor();
    ForEachDrawn([&](Graphic& graphic, float scale, const CanvasGroup::Inherited& groups) {
        const Color tint = graphic.buttonTint;
        // Group fades multiply into the tint's alpha: 0.5 under a group alpha of 0.5 draws at
        // 0.25.
        graphic.Draw(out, scale, tint.WithAlpha(tint.a * groups.alpha));
    });
    // Back to white, or the next frame would multiply onto this one's tint and a 0.5 shade would
    // become 0.25.
    if (engine)
        for (Button* button : engine->GetScene().ComponentsOf<Button>())
            if (Graphic* target = button->targetGraphic.Get()) target->buttonTint = Color::White();
}

} // namespace platform
