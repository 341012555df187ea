#pragma once
// UISystem: routes pointer input through the canvases of the running engine, headless or not.
// Pointer events are queued (screen pixels, lower-left origin) and delivered at the pointer-input step
// of the frame. A down goes to the topmost touch target under it (later siblings and children are on
// top; higher canvas sorting orders above lower ones); the nearest object from there up that handles
// pointer events receives the down, and the same object receives the up wherever it happens. A click
// follows when the up lands on that same object. The order that decides what is on top is the order
// the UI is drawn in: the system fills the renderer's screen list from the same walk over the canvases.
// One UISystem exists per engine, made when the engine starts.
#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector2.h"
#include "platform/render/ScreenDrawList.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/PointerEventData.h"

#include <memory>
#include <vector>

namespace platform {

class Button;
class Component;
class Font;
class Canvas;
class Graphic;
class SceneObject;
class Transform;

class UISystem final : public EngineSystem, public ScreenDrawSource {
public:
    static constexpr BuiltInSystem BUILT_IN = BuiltInSystem::UI;
    UISystem();
    ~UISystem() override;
    UISystem(const UISystem&) = delete;
    UISystem& operator=(const UISystem&) = delete;

    static UISystem& Get();  // the running engine's
    static UISystem* Find(); // none when no engine runs

    // Input, delivered at the next pointer-input step in the order queued.
    void QueuePointerDown(int pointerId, Vector2 screenPixels);
    void QueuePointerMove(int pointerId, Vector2 screenPixels);
    void QueuePointerUp(int pointerId, Vector2 screenPixels);
    size_t QueuedEvents() const { return queue.size(); }
    bool IsPointerPressed(int pointerId) const;

    // A scripted tap on a button, at once: false unless it is interactable in an active hierarchy.
    bool ClickButton(Button& button);

    // Touch targets under a screen point, topmost first.
    void RaycastAll(Vector2 screenPixels, std::vector<Graphic*>& out);
    Graphic* Raycast(Vector2 screenPixels); // the topmost, or none

    // Root canvases in draw order, and every active, enabled graphic in draw order (later on top).
    void GetCanvases(std::vector<Canvas*>& out) const;
    void CollectGraphics(std::vector<Graphic*>& out) const;
    // The frame's screen list, in that same order, canvas groups' fades applied.
    void BuildScreenDrawList(ScreenDrawList& out) override;

    // The faces texts are measured with: the renderer's files at its atlas size, so a size chosen here
    // is the size drawn, with or without a renderer. Loaded at the first ask; none when unreadable.
    Font* MeasuringFont(bool bold);

    // Canvases register themselves while enabled.
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);

    void DeliverPointerInput(); // the frame's pointer-input step
    void RunPhase(FramePhase, const Clock&) override { DeliverPointerInput(); }

private:
    enum class PointerAction { Down, Move, Up };
    struct QueuedPointer {
        PointerAction action;
        int pointerId;
        Vector2 position;
    };
    struct PointerState {
        int pointerId = 0;
        bool pressed = false;
        Ref<SceneObject> pressTarget;
        Ref<SceneObject> dragTarget;
        Vector2 pressPosition;
        Vector2 position;
    };

    void Enqueue(PointerAction action, int pointerId, Vector2 screenPixels);
    void Down(int pointerId, Vector2 position);
    void Move(int pointerId, Vector2 position);
    void Up(int pointerId, Vector2 position, bool allowClick);
    PointerState& StateOf(int pointerId);
    void SortedCanvases(std::vector<Canvas*>& out) const;
    // Every active, enabled graphic in draw order, with its canvas' scale and what its groups hand down.
    template <class Visit> void ForEachDrawn(Visit&& visit) const;
    template <class Visit>
    static void VisitDrawn(Transform& node, float scale, const CanvasGroup::Inherited& above, Visit& visit);
    template <class Handler>
    void Deliver(SceneObject& target, void (Handler::*method)(PointerEventData&), PointerEventData& data);

    std::vector<Ref<Canvas>> canvases;
    std::vector<QueuedPointer> queue;
    std::vector<QueuedPointer> delivering;
    std::vector<PointerState> pointers;
    std::vector<Graphic*> hits;
    std::vector<Ref<Component>> handlers;
    mutable std::vector<Canvas*> canvasScratch;
    std::unique_ptr<Font> measureRegular, measureBold;
    bool measureLoaded = false;
};

} // namespace platform
