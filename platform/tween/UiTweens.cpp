/*
 * Tweens UI components through one small tagged record. Each public shortcut picks a channel, an
 * axis and a value type, and UiTween packs them into a recipe whose accessor holds the record plus
 * the functions ReadUi and WriteUi. Those two switch on the channel to move floats between the
 * tween and the component, so a new channel needs a case in both.
 */
#include "platform/tween/UiTweens.h"

#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"

namespace platform {
namespace {

// The channel also fixes the target's concrete class, which the unchecked casts in ReadUi and
// WriteUi rely on: GroupAlpha, for example, must only be paired with a CanvasGroup.
enum class UiChannel : uint8_t {
    AnchoredPosition,
    SizeDelta,
    GroupAlpha,
    GraphicAlpha,
    GraphicColor,
    SliderValue
};

struct UiAccess {
    UiChannel channel;
    int axis; // -1: the whole value
};

// Fills only as many floats as the channel has: one for an axis, an alpha or a slider, two for a
// whole vector, four for a colour. The value type given to UiTween has to match that.
void ReadUi(Object* target, const void* storage, float* out) {
    const UiAccess& a = TweenAccessor::Slot<UiAccess>(storage);
    switch (a.channel) {
    case UiChannel::AnchoredPosition:
    case UiChannel::SizeDelta: {
        const auto& rect = *static_cast<RectTransform*>(target);
        const Vector2 v = a.channel == UiChannel::SizeDelta ? rect.SizeDelta() : rect.AnchoredPosition();
        if (a.axis >= 0) {
            out[0] = v[a.axis];
        } else {
            out[0] = v.x;
            out[1] = v.y;
        }
        return;
    }
    case UiChannel::GroupAlpha:
        out[0] = static_cast<CanvasGroup*>(target)->alpha;
        return;
    case UiChannel::GraphicAlpha:
        out[0] = static_cast<Graphic*>(target)->color.a;
        return;
    case UiChannel::GraphicColor: {
        const platform::Color c = static_cast<Graphic*>(target)->color;
        out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
        return;
    }
    case UiChannel::SliderValue:
        out[0] = static_cast<Slider*>(target)->Value();
        return;
    }
}

void WriteUi(Object* target, const void* storage, const float* in) {
    const UiAccess& a = TweenAccessor::Slot<UiAccess>(storage);
    switch (a.channel) {
    case UiChannel::AnchoredPosition:
    case UiChannel::SizeDelta: {
        auto& rect = *static_cast<RectTransform*>(target);
        const bool size = a.channel == UiChannel::SizeDelta;
        Vector2 v{in[0], in[1]};
        // An axis write starts from the rect's current value, so tweens on X and Y can run side by
        // side. With the rect at (10, 20), axis 0 and in[0] = 50, it sets (50, 20).
        if (a.axis >= 0) {
            v = size ? rect.SizeDelta() : rect.AnchoredPosition();
            v[a.axis] = in[0];
        }
        if (size)
            rect.SetSizeDelta(v);
        else
            rect.SetAnchoredPosition(v);
        return;
    }
    case UiChannel::GroupAlpha:
        static_cast<CanvasGroup*>(target)->alpha = in[0];
        return;
    case UiChannel::GraphicAlpha:
        // Touches alpha alone, so red, green and blue keep what others set; the GraphicColor
        // channel overwrites all four.
        static_cast<Graphic*>(target)->color.a = in[0];
        return;
    case UiChannel::GraphicColor:
        static_cast<Graphic*>(target)->color = {in[0], in[1], in[2], in[3]};
        return;
    case UiChannel::SliderValue:
        static_cast<Slider*>(target)->SetValue(in[0]);
        return;
    }
}

// Leaves startKnown false, so the recipe carries an end value but no start.
TweenHandle UiTween(const Object& target, UiChannel channel, int axis, TweenValueType type, TweenValue to,
                    float duration) {
    TweenSystem::Recipe recipe;
    // The record is built in place in the accessor's storage, so it has to fit there, and ReadUi
    // and WriteUi must fetch it as this same type.
    new (recipe.accessor.storage) UiAccess{channel, axis};
    recipe.accessor.read = &ReadUi;
    recipe.accessor.write = &WriteUi;
    recipe.type = type;
    recipe.target = &target;
    recipe.end = to;
    recipe.duration = duration;
    return detail::CreateTween(recipe);
}

TweenValue Scalar(float f) {
    return {{f, 0, 0, 0}};
}

} // namespace

namespace Tween {

TweenHandle AnchorPos(RectTransform& rect, Vector2 to, float duration) {
    return UiTween(rect, UiChannel::AnchoredPosition, -1, TweenValueType::Vector2, {{to.x, to.y, 0, 0}},
                   duration);
}
TweenHandle AnchorPosX(RectTransform& rect, float to, float duration) {
    return UiTween(rect, UiChannel::AnchoredPosition, 0, TweenValueType::Float, Scalar(to), duration);
}
TweenHandle AnchorPosY(RectTransform& rect, float to, float duration) {
    return UiTween(rect, UiChannel::AnchoredPosition, 1, TweenValueType::Float, Scalar(to), duration);
}
TweenHandle Size(RectTransform& rect, Vector2 to, float duration) {
    return UiTween(rect, UiChannel::SizeDelta, -1, TweenValueType::Vector2, {{to.x, to.y, 0, 0}}, duration);
}
TweenHandle Fade(CanvasGroup& group, float to, float duration) {
    return UiTween(group, UiChannel::GroupAlpha, -1, TweenValueType::Float, Scalar(to), duration);
}
TweenHandle Fade(Graphic& graphic, float to, float duration) {
    return UiTween(graphic, UiChannel::GraphicAlpha, -1, TweenValueType::Float, Scalar(to), duration);
}
TweenHandle Color(Graphic& graphic, platform::Color to, float duration) {
    return UiTween(graphic, UiChannel::GraphicColor, -1, TweenValueType::Color, {{to.r, to.g, to.b, to.a}},
                   duration);
}
TweenHandle SliderValue(Slider& slider, float to, float duration) {
    return UiTween(slider, UiChannel::SliderValue, -1, TweenValueType::Float, Scalar(to), duration);
}

} // namespace Tween
} // namespace platform
