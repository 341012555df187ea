#pragma once
// FeedbackPanel: what the HUD says back at once: a red flash at the screen's edges (with a small camera
// shake) when the player is hit, and a "+1" that pops up from a counter when something is picked up.
// The pops come from a small fixed set of labels, reused oldest first, so a shower of coins allocates
// nothing. Belongs to its scene; the first live one registers as `instance`.
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector2.h"

#include <vector>

namespace platform {
class Image;
class RectTransform;
class Text;
} // namespace platform

class FeedbackPanel : public platform::Behaviour {
public:
    static constexpr float FLASH_ALPHA = 0.75f;
    static constexpr float FLASH_TIME = 0.35f; // seconds to fade out
    static constexpr float SHAKE_TIME = 0.25f; // seconds
    static constexpr float SHAKE_SIZE = 0.18f; // world units at the start
    static constexpr float POP_RISE = 90;      // canvas units
    static constexpr float POP_TIME = 0.6f;    // seconds

    static inline platform::Ref<FeedbackPanel> instance;

    platform::Ref<platform::Image> hurtFlash;        // covers the screen, clear in the middle
    std::vector<platform::Ref<platform::Text>> pops; // anchored at the canvas' lower-left corner

    void FlashHurt();
    // "+amount" rising from the right edge of `counter`.
    void Pop(const platform::RectTransform& counter, int amount);

    static void PlayerHurt(); // on the running panel; nothing without one

protected:
    void OnCreate() override;

private:
    size_t nextPop = 0;
};
