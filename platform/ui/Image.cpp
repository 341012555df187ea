/*
 * Turns an image's sprite, colour and fill settings into one entry of the frame's screen list, or
 * none when nothing would show. Positions stay in canvas units until Draw multiplies them by the
 * scale. Placement comes from the RectTransform, while the turn comes from the Transform, because
 * layout has no rotation.
 */
#include "platform/ui/Image.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/ScreenDrawList.h"
#include "platform/render/Sprite.h"
#include "platform/ui/RectTransform.h"

#include <cmath>

namespace platform {

float Image::ClampedFill() const {
    if (type != Type::Filled) return 1;
    // NaN is caught first, since every ordered comparison with it is false and a clamp cannot be
    // relied on to bring it into range.
    return std::isnan(fillAmount) ? 0 : Mathf::Clamp01(fillAmount);
}

platform::Rect Image::DrawRect() const {
    platform::Rect rect = WorldRect();
    // Checking all four sides also keeps the divisions below away from zero.
    if (!preserveAspect || !sprite || sprite->rect.width <= 0 || sprite->rect.height <= 0 ||
        rect.width <= 0 || rect.height <= 0)
        return rect;
    float spriteAspect = sprite->rect.width / sprite->rect.height;
    float rectAspect = rect.width / rect.height;
    // A sprite wider than the rect keeps the width and is centred vertically: 200x100 in a 100x100
    // rect has aspect 2 against 1, so it gets height 50 and moves up by 25.
    if (spriteAspect > rectAspect) {
        float height = rect.width / spriteAspect;
        return {rect.x, rect.y + (rect.height - height) * 0.5f, rect.width, height};
    }
    float width = rect.height * spriteAspect;
    return {rect.x + (rect.width - width) * 0.5f, rect.y, width, rect.height};
}

void Image::SetNativeSize() {
    RectTransform* rect = GetRectTransform();
    if (!sprite || !rect) {
        Log::Warning("SetNativeSize needs a sprite and a RectTransform", &GetSceneObject());
        return;
    }
    // The size delta is the whole size only when the anchors coincide; with stretched anchors the
    // parent's span would be added to it.
    rect->anchorMax = rect->anchorMin;
    rect->SetSizeDelta({sprite->rect.width, sprite->rect.height});
}

void Image::Draw(ScreenDrawList& list, float scale, Color tint) const {
    const Color drawn = color * tint;
    const float fill = ClampedFill();
    if (drawn.a <= 0 || fill <= 0) return;
    const platform::Rect r = DrawRect();
    ScreenImage& image = list.AddImage();
    image.x0 = r.x * scale;
    image.y0 = r.y * scale;
    image.x1 = (r.x + r.width) * scale;
    image.y1 = (r.y + r.height) * scale;
    image.color = drawn;
    if (sprite && sprite->texture && sprite->texture->Width() > 0 && sprite->texture->Height() > 0) {
        image.texture = sprite->texture;
        float tw = static_cast<float>(image.texture->Width()),
              th = static_cast<float>(image.texture->Height());
        const SpriteRect& sr = sprite->rect;
        // Sprite pixels become fractions of the texture: x 32 and width 64 in a 128-pixel texture
        // run from 0.25 to 0.75.
        image.uvMin = {sr.x / tw, sr.y / th};
        image.uvMax = {(sr.x + sr.width) / tw, (sr.y + sr.height) / th};
    }
    image.fill = fillMethod == FillMethod::Vertical    ? ScreenImage::Fill::Vertical
                 : fillMethod == FillMethod::Radial360 ? ScreenImage::Fill::Radial360
                                                       : ScreenImage::Fill::Horizontal;
    image.fillAmount = fill;
    image.clockwise = fillClockwise;
    // Only the turn in the screen's plane shows; markers point this way.
    const Vector3 right = GetTransform().Rotation() * Vector3::Right();
    const Vector2 axis{right.x, right.y};
    const float length = axis.Magnitude();
    // An axis that already points right, or one seen end-on with almost no length to divide by,
    // leaves the entry's axis and pivot untouched.
    if (length > 1e-6f && axis.x < length * (1 - 1e-6f)) {
        image.axis = axis / length;
        const RectTransform* rect = GetRectTransform();
        image.pivot = (rect ? rect->WorldPosition() : Vector2{r.x, r.y}) * scale;
    }
}

} // namespace platform
