/*
 * Finds the folder the game reads its data from by testing candidates for one marker file. A
 * folder named by the caller is the only candidate when given; otherwise two places relative to
 * the running program are tried in order and the first match wins. Nothing is created or changed.
 */
#include "app/ContentFolder.h"

#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The first data file the game reads; a folder without it is no content folder.
constexpr const char* MARK = "data/island.json";

// The error_code overload does not throw, so a folder that is absent or cannot be read simply
// counts as having no content.
bool HoldsContent(const fs::path& folder) {
    std::error_code ec;
    return fs::is_regular_file(folder / MARK, ec);
}

// The running program's folder; empty where the system does not say.
fs::path ProgramFolder() {
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : program.parent_path();
}

} // namespace

std::optional<fs::path> FindContentFolder(const std::optional<fs::path>& asked, std::string* error) {
    if (asked) {
        // No fallback for a folder asked for by name: a typo is reported instead of starting with
        // other content.
        if (HoldsContent(*asked)) return *asked;
        *error = "--content " + asked->string() + ": no game content there (" + MARK + " is missing)";
        return std::nullopt;
    }
    const fs::path program = ProgramFolder();
    std::vector<fs::path> tried;
    if (!program.empty())
        for (const char* relative : {"../share/islehold", "share/islehold"}) {
            // Tidies the path as text, without touching the disk: /opt/bin with ../share/islehold
            // becomes /opt/share/islehold, which also reads better in the message below.
            const fs::path folder = (program / relative).lexically_normal();
            if (HoldsContent(folder)) return folder;
            tried.push_back(folder);
        }
    std::string places;
    for (const fs::path& folder : tried)
        places += (places.empty() ? "" : ", ") + folder.string();
    *error = "the game's content was not found (looked for " + std::string(MARK) + " in " +
             (places.empty() ? "no place: the program's folder is unknown" : places) +
             "); --content DIR names the folder that holds it";
    return std::nullopt;
}
