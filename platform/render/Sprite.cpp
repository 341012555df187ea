/*
 * Sets up a sprite over a whole texture or a given part of it.
 */
#include "platform/render/Sprite.h"

namespace platform {

Sprite::Sprite(std::string_view spriteName, std::shared_ptr<Texture> tex) : texture(std::move(tex)) {
    name = spriteName;
    // Reads the member, as tex has been moved from; without a texture the rectangle stays zero.
    if (texture) rect = {0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
}

Sprite::Sprite(std::string_view spriteName, std::shared_ptr<Texture> tex, SpriteRect r)
    : texture(std::move(tex)), rect(r) {
    name = spriteName;
}

} // namespace platform
