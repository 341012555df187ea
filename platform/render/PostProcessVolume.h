#pragma once
// PostProcessVolume: screen effects applied to what a camera sees, as a profile of optional effect
// settings. Only the values the game adjusts are modelled: depth-of-field focus and vignette strength.
#include "platform/core/Asset.h"
#include "platform/core/Behaviour.h"
#include "platform/math/Color.h"

#include <memory>
#include <optional>

namespace platform {

struct DepthOfField {
    float focusDistance = 10; // world units from the camera
    float aperture = 5.6f;    // f-stop
    float focalLength = 50;   // millimetres
};

struct Vignette {
    float intensity = 0; // 0 (none) to 1
    float smoothness = 0.2f;
    Color color = Color::Black();
};

// Effects a volume applies; an effect that is absent is not applied.
class PostProcessProfile : public Asset {
public:
    std::optional<DepthOfField> depthOfField;
    std::optional<Vignette> vignette;

    DepthOfField* GetDepthOfField(); // none (and a warning) when the profile has no such effect
    Vignette* GetVignette();
};

class PostProcessVolume : public Behaviour {
public:
    std::shared_ptr<PostProcessProfile> profile; // may be shared between volumes
    bool isGlobal = true;
    float weight = 1; // 0 to 1
};

} // namespace platform
