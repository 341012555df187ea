#pragma once
// FindContentFolder: where the game's content lies (the folder holding data/island.json and the other
// data files). The one place that decides it, so another build (an installed tree, the build tree, a
// web page's preloaded files) changes only this.
#include <filesystem>
#include <optional>
#include <string>

// `asked` is --content DIR. Without it the folder is looked for beside the program: ../share/islehold
// (an installed tree: bin/islehold) and share/islehold (the build tree, whose data links to the
// checkout's). nullopt with a one-line reason naming every place looked in when none holds the data.
std::optional<std::filesystem::path> FindContentFolder(const std::optional<std::filesystem::path>& asked,
                                                       std::string* error);
