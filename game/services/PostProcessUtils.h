#pragma once
// PostProcessUtils: sets the depth-of-field focus distance and the vignette intensity of a volume's
// profile, or of the volume on a camera's object.
#include "platform/core/Component.h"
#include "platform/render/PostProcessVolume.h"

namespace OrvoUtils::PostProcess {

class PostProcessUtils {
public:
    static void SetDepthOfField(platform::PostProcessVolume& ppv, float val);
    static void SetDepthOfField(const platform::Component& cam, float val); // the volume on cam's object
    static void SetVignette(platform::PostProcessVolume& ppv, float val);
    static void SetVignette(const platform::Component& cam, float val);
};

} // namespace OrvoUtils::PostProcess
