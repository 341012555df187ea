#include "platform/ui/Image.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Sprite.h"
#include "platform/ui/RectTransform.h"

#include <cmath>

namespace platform {

float Image::ClampedFill() const {
    if (type != Type::Filled) return 1;
    return std::isnan(fillAmount) ? 0 : Mathf::Clamp01(fillAmount);
}

platform::Rect Image::DrawRect() const {
    platform::Rect rect = WorldRect();
    if (!preserveAspect || !sprite || sprite->rect.width <= 0 || sprite->rect.height <= 0 ||
        rect.width <= 0 || rect.height <= 0)
        return rect;
    float spriteAspect = sprite->rect.width / sprite->rect.height;
    float rectAspect = rect.width / rect.height;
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
    rect->anchorMax = rect->anchorMin;
    rect->SetSizeDelta({sprite->rect.width, sprite->rect.height});
}

} // namespace platform
