/*
 * Starts one endless back-and-forth tween when the object starts, on the text's alpha or on the
 * transform's scale, and keeps no handle to it.
 */
#include "game/ui/BlinkText.h"

#include "platform/core/SceneObject.h"
#include "platform/tween/Tween.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace OrvoTemplate {

namespace Tween = platform::Tween;

void BlinkText::OnStart() {
    if (fadeOut) {
        if (platform::Text* text = GetComponent<platform::Text>())
            Tween::Fade(*text, 0.3f, 1)
                .SetLoops(-1, platform::LoopType::Yoyo)
                .SetEase(platform::Ease::Linear);
        return;
    }
    // Pulse about the centre.
    if (platform::RectTransform* rect = GetComponent<platform::RectTransform>()) rect->pivot = {0.5f, 0.5f};
    // Each linear leg lasts one second, so the scale is back where it began every two seconds.
    Tween::Scale(GetTransform(), 1.2f, 1)
        .SetLoops(-1, platform::LoopType::Yoyo)
        .SetEase(platform::Ease::Linear);
}

} // namespace OrvoTemplate
