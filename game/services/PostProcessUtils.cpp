/*
 * Writes single effect values into a volume's profile; the camera overloads find the volume and
 * forward to the others.
 */
#include "game/services/PostProcessUtils.h"

#include "platform/core/SceneObject.h"

namespace OrvoUtils::PostProcess {

using platform::PostProcessVolume;

// A missing profile or effect leaves everything as it was; no effect is added. The value goes into
// the profile object, so other holders of that profile see it too.
void PostProcessUtils::SetDepthOfField(PostProcessVolume& ppv, float val) {
    if (!ppv.profile) return;
    if (platform::DepthOfField* depthOfField = ppv.profile->GetDepthOfField())
        depthOfField->focusDistance = val;
}

void PostProcessUtils::SetDepthOfField(const platform::Component& cam, float val) {
    if (auto* ppv = cam.GetComponent<PostProcessVolume>()) SetDepthOfField(*ppv, val);
}

void PostProcessUtils::SetVignette(PostProcessVolume& ppv, float val) {
    if (!ppv.profile) return;
    if (platform::Vignette* vignette = ppv.profile->GetVignette()) vignette->intensity = val;
}

void PostProcessUtils::SetVignette(const platform::Component& cam, float val) {
    if (auto* ppv = cam.GetComponent<PostProcessVolume>()) SetVignette(*ppv, val);
}

} // namespace OrvoUtils::PostProcess
