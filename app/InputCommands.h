#pragma once
// The script's finger: `down X Y`, `move X Y`, `up` and `tap X Y`, in screen pixels from the lower-left
// corner. Each goes through the UI's pointer queue, as a real touch does, and plays the frame that
// delivers it; `tap` is a down, that frame, an up at the same place, and one more frame.
#include "app/Script.h"

#include <vector>

std::vector<Script::Command> InputCommands();
