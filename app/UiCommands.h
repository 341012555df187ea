#pragma once
// The script command `click NAME`: presses the button on the UI object with that name, or at that path
// ("GamePanel/RestartButton": the last names of its path), as a tap would, at once. Unlike a player's
// tap, a click that finds no object, or a button that is not interactable in an active hierarchy, is a
// script error: the run stops there and the program exits with status 2.
#include "app/Script.h"

#include <vector>

std::vector<Script::Command> UiCommands();
