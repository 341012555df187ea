/*
 * Combines the enabled groups on an object and its ancestors. Queries for a single object climb
 * the parents through ForEachGroup, while Below takes the parent's result and adds one object's
 * groups, which spares a top-down traversal the repeated climb. Both routes must apply the same
 * rules for disabled groups, clamping and ignoreParentGroups, or their answers would differ.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/core/SceneObject.h"

namespace platform {
namespace {

// Visits the enabled groups from the object up; stops early when visit returns false or a group ignores
// its parents.
template <class Visit> void ForEachGroup(const SceneObject& object, Visit visit) {
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        const SceneObject& owner = t->GetSceneObject();
        bool stop = false;
        for (size_t i = 0, n = owner.ComponentCount(); i < n; ++i) {
            auto* group = ComponentCast<CanvasGroup>::From(owner.ComponentAt(i));
            if (!group || !group->Enabled()) continue;
            if (!visit(*group)) return;
            // Only noted here, so the remaining groups on this same object still count before the
            // climb ends.
            stop = stop || group->ignoreParentGroups;
        }
        if (stop) return;
    }
}

} // namespace

float CanvasGroup::EffectiveAlpha(const SceneObject& object) {
    float alpha = 1;
    ForEachGroup(object, [&](const CanvasGroup& group) {
        alpha *= Mathf::Clamp01(group.alpha);
        return true;
    });
    return alpha;
}

bool CanvasGroup::AllowsInteraction(const SceneObject& object) {
    bool allowed = true;
    // The lambda assigns and returns the flag in one go, so the first group that refuses ends the
    // walk with allowed false.
    ForEachGroup(object, [&](const CanvasGroup& group) { return allowed = group.interactable; });
    return allowed;
}

bool CanvasGroup::AllowsRaycasts(const SceneObject& object) {
    bool allowed = true;
    ForEachGroup(object, [&](const CanvasGroup& group) { return allowed = group.blocksRaycasts; });
    return allowed;
}

CanvasGroup::Inherited CanvasGroup::At(const SceneObject& object) {
    return {EffectiveAlpha(object), AllowsRaycasts(object)};
}

CanvasGroup::Inherited CanvasGroup::Below(const SceneObject& object, const Inherited& parent) {
    Inherited own;
    bool ignoresParents = false;
    for (size_t i = 0, n = object.ComponentCount(); i < n; ++i) {
        auto* group = ComponentCast<CanvasGroup>::From(object.ComponentAt(i));
        if (!group || !group->Enabled()) continue;
        own.alpha *= Mathf::Clamp01(group->alpha);
        own.raycasts = own.raycasts && group->blocksRaycasts;
        ignoresParents = ignoresParents || group->ignoreParentGroups;
    }
    // With a parent alpha of 0.5 and an own alpha of 0.5 the result is 0.25, but 0.5 if a group
    // here ignores its parents.
    if (ignoresParents) return own;
    return {parent.alpha * own.alpha, parent.raycasts && own.raycasts};
}

} // namespace platform
