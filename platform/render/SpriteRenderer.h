#pragma once
// SpriteRenderer: a sprite in the world on its object's x/y plane, facing -z, sized by the sprite's
// pixels per unit and the object's scale. Sprites are transparent: they draw after opaque meshes,
// by sorting order, then far to near. A billboard turns to face the camera.
#include "platform/core/Behaviour.h"
#include "platform/math/Color.h"

#include <memory>

namespace platform {

class Sprite;

class SpriteRenderer : public Behaviour {
public:
    std::shared_ptr<Sprite> sprite; // none draws nothing
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;
    int sortingOrder = 0; // higher draws later (on top)
    bool billboard = false;
};

} // namespace platform
