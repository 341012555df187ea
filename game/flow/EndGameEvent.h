#pragma once
// EndGameEvent: raised once a run ends; the argument is true for a success, false for a failure.
#include "platform/core/Event.h"

namespace OrvoTemplate {

class EndGameEvent : public platform::Event<bool> {};

} // namespace OrvoTemplate
