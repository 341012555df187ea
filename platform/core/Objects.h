#pragma once
// Creating and destroying scene objects, as game code says it.
#include "platform/core/SceneObject.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace platform {

// Clones an object tree (a template or a live object): every component and field; references inside
// the tree point into the clone, those outside stay.
SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr);
SceneObject* Instantiate(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                         Transform* parent = nullptr);
// The component of the clone that corresponds to `original`.
template <class T> T* Instantiate(const T& original, Transform* parent = nullptr);

void Destroy(Object* target, float delay = 0); // at the end of the frame, or after delay seconds
void DestroyImmediate(Object* target);
void KeepAcrossLoads(SceneObject& object);

template <class T> T* Instantiate(const T& original, Transform* parent) {
    const SceneObject& source = original.GetSceneObject();
    size_t index = 0;
    for (; index < source.ComponentCount(); ++index)
        if (source.ComponentAt(index) == &original) break;
    SceneObject* clone = Instantiate(source, parent);
    return clone ? ComponentCast<T>::From(clone->ComponentAt(index)) : nullptr;
}

} // namespace platform
