/*
 * Looks up a profile's optional effects, logging a warning and returning null for an absent one.
 */
#include "platform/render/PostProcessVolume.h"

#include "platform/core/Log.h"

#include <string>

namespace platform {
namespace {
std::string Describe(const std::string& name) {
    return name.empty() ? "An unnamed post-processing profile" : "Post-processing profile " + name;
}
} // namespace

DepthOfField* PostProcessProfile::GetDepthOfField() {
    // Points into the profile itself, so changes made through it reach every volume sharing the
    // profile.
    if (depthOfField) return &*depthOfField;
    Log::Warning(Describe(name) + " has no depth of field");
    return nullptr;
}

Vignette* PostProcessProfile::GetVignette() {
    if (vignette) return &*vignette;
    Log::Warning(Describe(name) + " has no vignette");
    return nullptr;
}

} // namespace platform
