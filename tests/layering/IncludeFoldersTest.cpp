// What the build offers: only the platform library is compiled with the folders of the third-party
// libraries (SDL, Bullet, FreeType, ...), so nothing else can include their headers through our targets.
// Read from the compile commands the build exports.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Splits a compile command the way a shell would (quotes and backslash escapes).
std::vector<std::string> Words(const std::string& command) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < command.size(); ++i) {
        const char c = command[i];
        if (c == '\\' && i + 1 < command.size()) {
            word += command[++i];
            inWord = true;
        } else if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

bool Inside(const fs::path& folder, const fs::path& root) {
    const std::string f = fs::weakly_canonical(folder).generic_string() + "/";
    const std::string r = fs::weakly_canonical(root).generic_string() + "/";
    return f.starts_with(r);
}

TEST(IncludeFoldersTest, OnlyThePlatformLibrarySeesTheThirdPartyFolders) {
    const fs::path source = ISLEHOLD_SOURCE_DIR, binary = ISLEHOLD_BINARY_DIR;
    const fs::path commandsFile = binary / "compile_commands.json";
    std::ifstream in(commandsFile);
    ASSERT_TRUE(in) << commandsFile << " is missing; the top CMakeLists.txt exports it";
    const nlohmann::json commands = nlohmann::json::parse(in);

    std::map<std::string, std::set<std::string>> outsideFolders; // target → folders outside the tree
    for (const nlohmann::json& entry : commands) {
        std::vector<std::string> args;
        if (entry.contains("arguments"))
            args = entry["arguments"].get<std::vector<std::string>>();
        else
            args = Words(entry["command"].get<std::string>());
        std::string output, target;
        std::vector<std::string> folders;
        for (size_t i = 0; i < args.size(); ++i) {
            for (const char* flag : {"-I", "-isystem", "-iquote", "-idirafter"}) {
                const std::string f = flag;
                if (args[i] == f && i + 1 < args.size())
                    folders.push_back(args[i + 1]);
                else if (args[i].size() > f.size() && args[i].starts_with(f) && f == "-I")
                    folders.push_back(args[i].substr(f.size()));
            }
            if (args[i] == "-o" && i + 1 < args.size()) output = args[i + 1];
        }
        // Objects are written to ".../CMakeFiles/<target>.dir/...".
        const size_t from = output.find("CMakeFiles/"), to = output.find(".dir/", from);
        if (from != std::string::npos && to != std::string::npos)
            target = output.substr(from + 11, to - from - 11);
        ASSERT_FALSE(target.empty()) << "no target in the output of " << entry["file"];
        for (const std::string& folder : folders) {
            const fs::path absolute = fs::path(folder).is_absolute()
                                          ? fs::path(folder)
                                          : fs::path(entry["directory"].get<std::string>()) / folder;
            if (!Inside(absolute, source) && !Inside(absolute, binary))
                outsideFolders[target].insert(absolute.generic_string());
            else
                outsideFolders[target]; // seen, with nothing from outside
        }
    }

    // The platform library's own folders prove the flags are read at all.
    ASSERT_TRUE(outsideFolders.count("islehold_platform"));
    EXPECT_FALSE(outsideFolders["islehold_platform"].empty()) << "the platform library lost its SDL folders?";
    // The layers above get what the platform offers them and nothing more. (Test and bench targets
    // build on islehold_app, so a folder leaking through our targets shows there first.)
    for (const char* target : {"islehold_game", "islehold_content", "islehold_app", "islehold"}) {
        ASSERT_TRUE(outsideFolders.count(target)) << target << " is not among the compile commands";
        for (const std::string& folder : outsideFolders[target])
            ADD_FAILURE() << target << " is compiled with " << folder
                          << ": third-party include folders stay private to islehold_platform";
    }
}

} // namespace
