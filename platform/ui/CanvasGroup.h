#pragma once
// CanvasGroup: fades, disables and hides from touches a whole UI subtree. Effects multiply (alpha) or
// combine (interactable, blocksRaycasts) with the enabled groups above, up to a group that ignores its
// parents.
#include "platform/core/Behaviour.h"

namespace platform {

class SceneObject;

class CanvasGroup : public Behaviour {
public:
    float alpha = 1;            // 0..1
    bool interactable = true;   // false turns buttons and sliders below into plain pictures
    bool blocksRaycasts = true; // false lets touches pass through everything below
    bool ignoreParentGroups = false;

    // For any object: the product of the alphas of its groups, and whether they allow these things.
    // Each walks up the tree; a walk down the tree carries Inherited instead.
    static float EffectiveAlpha(const SceneObject& object);
    static bool AllowsInteraction(const SceneObject& object);
    static bool AllowsRaycasts(const SceneObject& object);

    // What the groups of an object and those above it hand down to its graphics.
    struct Inherited {
        float alpha = 1;
        bool raycasts = true;
    };
    static Inherited At(const SceneObject& object); // walking up from the object
    // At(object) from what its parent inherits, reading only the object's own groups.
    static Inherited Below(const SceneObject& object, const Inherited& parent);
};

} // namespace platform
