#pragma once
// LevelContainer: the island level with its wave table. For now it keeps the wave number that the pad
// offers, restored from the saved data when the level is built.
#include "platform/core/Behaviour.h"

class LevelContainer : public platform::Behaviour {
public:
    static constexpr const char* CURRENT_LEVEL = "current_level";

    bool isWaveActive = false; // a wave is being fought
    int currentLevel = 0; // index of the wave offered next; the authored value is the first run's wave

    void Load(); // called once per scene when the level is built
};
