#pragma once
// Image: a sprite (or a flat colour when there is none) drawn over the rect, tinted by `color`.
// A filled image shows only `fillAmount` of itself, for progress bars and radial timers.
#include "platform/ui/Graphic.h"

#include <memory>

namespace platform {

class Sprite;

class Image : public Graphic {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    std::shared_ptr<Sprite> sprite; // none: a flat rectangle of `color`
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;      // 0..1, used when filled
    bool fillClockwise = true; // radial fills start at the top
    bool preserveAspect = false;

    float ClampedFill() const; // the fill as drawn: 1 for simple images
    // Where the sprite is drawn: the rect, or the largest centred part of it with the sprite's aspect.
    platform::Rect DrawRect() const;
    void SetNativeSize(); // size delta from the sprite's pixels

protected:
    void Draw(ScreenDrawList& list, float scale, Color tint) const override;
};

} // namespace platform
