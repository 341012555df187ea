#pragma once
// BlinkText: makes the text on its object pulse forever, by its alpha (fadeOut) or by its scale.
#include "platform/core/Behaviour.h"

namespace OrvoTemplate {

class BlinkText : public platform::Behaviour {
public:
    bool fadeOut = false; // pulse the alpha down to 0.3 instead of the scale up to 1.2

protected:
    void OnStart() override;
};

} // namespace OrvoTemplate
