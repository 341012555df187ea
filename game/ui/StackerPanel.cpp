/*
 * Keeps one count per carried kind and mirrors it in a row of holder objects made at the start.
 * The kind's value indexes both compoundTypes and the panel's children, so the holders must stay
 * the panel's first children, in kind order. Add and Remove look up the holder through HolderOf,
 * change the count, and pick the tween by whether the count leaves or reaches 0.
 */
#include "game/ui/StackerPanel.h"

#include "game/shop/CompoundHolder.h"
#include "game/ui/FeedbackPanel.h"
#include "platform/core/Objects.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace Tween = platform::Tween;
using platform::Vector3;

namespace {
constexpr float POP_TIME = 0.5f;
}

void StackerPanel::OnStart() {
    platform::SceneObject* holderTemplate = platform::Resources::Load(HOLDER_TEMPLATE);
    // Sized before the template check, so the counts exist even when no holder can be made.
    compoundTypes.assign(CARRIED_KINDS, 0);
    if (!holderTemplate) return;
    for (int kind = 0; kind < CARRIED_KINDS; ++kind) {
        platform::SceneObject* holder = platform::Instantiate(*holderTemplate, &GetTransform());
        if (!holder) continue;
        holder->name = CompoundBase::NameOf(static_cast<CompoundBase::CompoundType>(kind)); // "wood", "iron"
        platform::RectTransform& rect = platform::RectTransform::Ensure(*holder);
        rect.SetSizeDelta({HOLDER_WIDTH, 70}); // the icon and its digits, with room
        // With the default spacing of -80, kind 0 stays at the template's place and kind 1 sits 80
        // units below it.
        rect.SetAnchoredPosition(rect.AnchoredPosition() + holderSpacing * static_cast<float>(kind));
        if (auto* background = holder->GetComponent<platform::Image>()) background->SetEnabled(true);
        // Hidden at scale 0, so the first piece has something to grow from.
        holder->GetTransform().SetLocalScale(Vector3::Zero());
        holder->SetActive(false);
        if (auto* counter = holder->GetComponent<CompoundHolder>())
            counter->Initialize(static_cast<CompoundBase::CompoundType>(kind), 0);
    }
}

// Before OnStart has run compoundTypes is empty, so every kind gives null here and Add and Remove
// do nothing. A non-null result also means the kind is a valid index into compoundTypes, which
// both callers rely on.
platform::Transform* StackerPanel::HolderOf(CompoundBase::CompoundType cType) const {
    const int kind = static_cast<int>(cType);
    if (kind < 0 || kind >= static_cast<int>(compoundTypes.size())) return nullptr;
    if (static_cast<size_t>(kind) >= GetTransform().ChildCount()) return nullptr;
    return GetTransform().GetChild(static_cast<size_t>(kind));
}

void StackerPanel::Add(CompoundBase::CompoundType cType) {
    platform::Transform* holder = HolderOf(cType);
    if (!holder) return;
    int& count = compoundTypes[static_cast<size_t>(cType)];
    if (count != 0) {
        // Finishes a pop-in or an earlier punch first, so the new punch swings around the full
        // scale.
        Tween::Complete(*holder);
        Tween::PunchScale(*holder, {0.2f, 0.2f, 0.2f}, POP_TIME, 7, 0);
    } else {
        // The shrink started by the last Remove may still be running; left alone, its end would
        // deactivate the holder that this piece brings back.
        Tween::Kill(*holder);
        holder->GetSceneObject().SetActive(true);
        Tween::Scale(*holder, 1, POP_TIME).SetEase(platform::Ease::OutBack);
    }
    ++count;
    if (auto* counter = holder->GetSceneObject().GetComponent<CompoundHolder>()) counter->SetText(count);
    if (FeedbackPanel* feedback = FeedbackPanel::instance.Get())
        if (const auto* rect = holder->GetSceneObject().GetComponent<platform::RectTransform>())
            feedback->Pop(*rect, 1);
}

void StackerPanel::Remove(CompoundBase::CompoundType cType) {
    platform::Transform* holder = HolderOf(cType);
    if (!holder) return;
    int& count = compoundTypes[static_cast<size_t>(cType)];
    --count;
    if (auto* counter = holder->GetSceneObject().GetComponent<CompoundHolder>()) counter->SetText(count);
    if (count > 0) return;
    // Removing with nothing held takes the count to -1. Reset to 0, the next Add takes the pop-in
    // branch and shows the holder again, where -1 would only punch a hidden one.
    count = 0;
    Tween::Kill(*holder);
    platform::SceneObject* object = &holder->GetSceneObject();
    // Bound to the holder, so a holder destroyed meanwhile silences it.
    Tween::Scale(*holder, 0, POP_TIME)
        .SetEase(platform::Ease::InBack)
        .OnComplete(platform::Callback(object, [object] { object->SetActive(false); }));
}
