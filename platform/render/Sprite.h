#pragma once
// Sprite: a rectangle of a texture with a pivot, as images and sprite renderers show it.
#include "platform/core/Asset.h"
#include "platform/math/Vector2.h"
#include "platform/render/Texture.h"

#include <memory>
#include <string_view>

namespace platform {

struct SpriteRect {
    float x = 0, y = 0, width = 0, height = 0; // pixels of the texture
};

class Sprite : public Asset {
public:
    Sprite() = default;
    Sprite(std::string_view spriteName, std::shared_ptr<Texture> texture);                   // the whole texture
    Sprite(std::string_view spriteName, std::shared_ptr<Texture> texture, SpriteRect rect); // a part of it

    std::shared_ptr<Texture> texture;
    SpriteRect rect;
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
};

} // namespace platform
