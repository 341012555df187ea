// The README is where a newcomer starts: it must not fall behind the options the game takes.
#include "tests/support/IsleholdRunFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace {

class ReadmeTest : public testing_support::IsleholdRunFixture {};

TEST_F(ReadmeTest, NamesEveryOptionThatHelpLists) {
    const ProcessResult help = ProcessRunner::RunIslehold({"--help"});
    ASSERT_TRUE(help.Exited(0)) << help.err;
    std::ifstream file(std::string(ISLEHOLD_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(file);
    std::ostringstream readme;
    readme << file.rdbuf();

    // An option's line in --help starts with two spaces and its name.
    const std::regex optionLine(R"(^  (--[a-z-]+))");
    int options = 0;
    for (const std::string& line : Lines(help.out)) {
        std::smatch match;
        if (!std::regex_search(line, match, optionLine)) continue;
        ++options;
        // `--screen` must not pass as the front of `--screenshot`.
        const std::regex named("`" + match[1].str() + "(?![a-z-])");
        EXPECT_TRUE(std::regex_search(readme.str(), named)) << "README.md does not name " << match[1];
    }
    EXPECT_GE(options, 10) << "--help's option lines were not recognised:\n" << help.out;
}

} // namespace
