#pragma once
// NonDrawingGraphic: an invisible touch area. A graphic that never draws anything but, like every
// graphic, stops the touches that land on it.
#include "platform/ui/Graphic.h"

namespace OrvoTemplate {

class NonDrawingGraphic : public platform::Graphic {};

} // namespace OrvoTemplate
