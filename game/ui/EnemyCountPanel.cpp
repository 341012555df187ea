/*
 * Writes both counts into the label as given, and does nothing without a label.
 */
#include "game/ui/EnemyCountPanel.h"

#include "platform/ui/Text.h"

#include <string>

void EnemyCountPanel::UpdateText(int remaining, int total) {
    if (platform::Text* text = counterText.Get())
        text->text = std::to_string(remaining) + "/" + std::to_string(total);
}
