/*
 * Formats a wave number as the HUD label and writes it when the text exists.
 */
#include "game/ui/WaveNumberPanel.h"

#include "platform/ui/Text.h"

std::string WaveNumberPanel::Label(int waveNumber) {
    return "WAVE " + std::to_string(waveNumber);
}

void WaveNumberPanel::Show(int waveNumber) {
    if (platform::Text* text = waveText.Get()) text->text = Label(waveNumber);
}
