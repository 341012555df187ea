#pragma once
// Where the game keeps its saves when nothing else is given.
#include <filesystem>

namespace platform {

// $XDG_DATA_HOME/islehold, else $HOME/.local/share/islehold; empty when neither is set.
std::filesystem::path DefaultDataDirectory();

} // namespace platform
