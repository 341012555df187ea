#pragma once
// TextMesh: text in the world (labels on pads, prices) on its object's x/y plane, facing -z so that a
// camera looking along +z reads it. `characterSize` is the height of a line in world units before the
// object's scale. Drawn with the shared glyph atlas, transparent, after opaque meshes.
#include "platform/core/Behaviour.h"
#include "platform/math/Color.h"

#include <string>

namespace platform {

class TextMesh : public Behaviour {
public:
    enum class Alignment { Left, Center, Right };
    enum class Anchor { Top, Middle, Bottom }; // which part of the text sits on the object's origin

    std::string text; // UTF-8; '\n' starts a new line
    float characterSize = 1;
    Color color = Color::White();
    Alignment alignment = Alignment::Center;
    Anchor anchor = Anchor::Middle;
    bool bold = false;
    bool billboard = false;
    bool overlay = false; // drawn over the world, so nothing standing in front of it cuts it
    int sortingOrder = 0;
};

} // namespace platform
