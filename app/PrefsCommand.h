#pragma once
// `islehold prefs ...`: lists, reads and edits the saved preferences from the command line.
#include <ostream>
#include <string>
#include <vector>

// args are the words after `islehold prefs`. Returns 0 on success, 1 when the key is absent or the store
// cannot be opened, 2 for a wrong command line.
int RunPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
