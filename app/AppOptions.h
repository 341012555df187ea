#pragma once
// What the `islehold` command line asks for, and the parser that turns words into it.
#include "platform/device/Device.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct AppOptions {
    bool headless = false;
    std::optional<int64_t> frames; // frames to run after the script
    std::optional<double> seconds; // game seconds to run after the script
    std::optional<std::filesystem::path> script;
    std::optional<std::filesystem::path> screenshot; // a PNG of the run's last frame
    std::optional<std::filesystem::path> dataDir;    // DefaultDataDirectory() when absent
    std::optional<std::filesystem::path> content; // FindContentFolder() looks beside the program when absent
    std::optional<uint32_t> seed;
    std::optional<platform::RuntimePlatform> platform;
    int screenWidth = DEFAULT_SCREEN_WIDTH; // pixels of the headless screen
    int screenHeight = DEFAULT_SCREEN_HEIGHT;
    bool dumpState = false;       // one more snapshot when the run ends
    bool autoplay = false;        // the machine player plays
    std::optional<int> untilWave; // with autoplay: stop once this many waves are cleared
    bool help = false;

    // Nothing says how long to play: the run is the default length.
    bool HasRunLength() const { return frames || seconds || script; }

    static constexpr int64_t DEFAULT_FRAMES = 600; // a headless run's default: 10 s at its frame time
    static constexpr int DEFAULT_SCREEN_WIDTH = 540;
    static constexpr int DEFAULT_SCREEN_HEIGHT = 960;
    static constexpr int MAX_SCREEN_SIDE = 16384;
    static constexpr int MAX_UNTIL_WAVE = 1000000;
    // A run longer than a year of game time is a typo, not a plan.
    static constexpr double MAX_RUN_SECONDS = 365.0 * 24 * 3600;
    static constexpr int64_t MAX_RUN_FRAMES = static_cast<int64_t>(MAX_RUN_SECONDS) * 60;

    // args exclude the program name. Returns nullopt with a one-line reason in *error for a wrong line.
    static std::optional<AppOptions> Parse(const std::vector<std::string>& args, std::string* error);
    static const char* Usage();
};
