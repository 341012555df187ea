#pragma once
// The guided first run, authored on the island: a chain of steps, each one scene object with its
// TutorialObject and actions, from "drag to run" through wood, iron and the first gun to the first
// wave; and the text zones on the island that explain a place while the player stands in it.
// The chain's later steps are children of the first, so removing the first (a finished tutorial)
// removes them all.
#include <optional>
#include <string>

class TutorialObject;

namespace platform {
class Scene;
}

namespace content {

namespace TutorialNames {
constexpr const char* FIRST_STEP = "StartTutorial";
constexpr const char* CHOP_WOOD = "TutorialChopWood";
constexpr const char* PROCESSING = "TutorialProcessing";
constexpr const char* GRAB_IRON = "TutorialGrabIron";
constexpr const char* GUN_SHOP = "TutorialGunShop";
constexpr const char* BUY_GUN = "TutorialBuyGun";
constexpr const char* CLOSE_SHOP = "TutorialCloseShop";
constexpr const char* WAVE_PAD = "TutorialWavePad";
constexpr const char* END = "TutorialEnd";
constexpr const char* DONE = "TutorialDone";
constexpr const char* ZONES = "TutorialZones"; // children BinZone, PadZone
constexpr const char* BIN_ZONE = "BinZone";    // always there: what the bin is for
constexpr const char* PAD_ZONE = "PadZone";    // switched on for the pad step only
} // namespace TutorialNames

// Builds the chain and the text zones; needs the island, the HUD and the waves built. Returns the
// first step, or none (logged) when a piece of the island the chain points at is missing.
TutorialObject* BuildTutorialChain();

// What is wrong with an authored chain: the step (the scene object's name) and why.
struct TutorialFault {
    std::string step;
    std::string reason;
};

// Looks the chain over once before it may run: every step reachable from `first` and every tutorial
// action in `scene`. A fault means the chain must not start: its steps would wait forever or crash.
std::optional<TutorialFault> CheckTutorialChain(const TutorialObject* first, const platform::Scene& scene);

} // namespace content
