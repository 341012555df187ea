#pragma once
// IncludeRules: reads every #include of the source tree and names the ones that break its layering.
// Layers: app → content → game → platform → third-party; tests and benches may include anything.
// Inside platform, modules stack (math < core < geometry < device, prefs, audio, physics, navigation
// < animation < render < ui < tween) and one on a level may not include another on the same level.
// Third-party headers (anything that is neither ours nor the standard library) belong in platform
// .cpp files only; content and app may use nlohmann-json in .cpp files and in headers that only their
// own layer includes. Exceptions come from an allow-list, each with its reason.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace layering {

struct Source {
    std::string path; // from the source root, '/' separated
    std::string text;
};

enum class Rule {
    LayerOrder,    // includes from a higher layer (or from tests/bench)
    ModuleOrder,   // a platform module includes one above it
    SameLevel,     // two platform modules on one level
    UnknownModule, // a platform folder the module order does not place
    ThirdParty,    // a third-party header where only the standard library may be used
    JsonLeaks,     // a header carrying nlohmann-json is included from outside its layer
};
const char* ToString(Rule rule);

struct Violation {
    std::string file;
    int line = 0;
    std::string include; // as written
    Rule rule;
    std::string message;
};

// One line of the allow-list: `<file> <include> # why`; a trailing '*' in either field matches any rest.
struct AllowEntry {
    std::string file;
    std::string include;
    std::string reason;
    int line = 0; // in the allow-list
};

struct Report {
    std::vector<Violation> violations;     // not covered by the allow-list
    std::vector<AllowEntry> unusedEntries; // allow-list lines that excuse nothing any more
    int filesRead = 0;
    int includesRead = 0;
};

// Every source and header under platform/, game/, content/, app/, tests/ and bench/.
std::vector<Source> ReadTree(const std::filesystem::path& root);

// Lines that cannot be read (or give no reason) are described in `errors`.
std::vector<AllowEntry> ParseAllowList(std::string_view text, std::vector<std::string>& errors);

Report Check(const std::vector<Source>& tree, const std::vector<AllowEntry>& allowed = {});

} // namespace layering
