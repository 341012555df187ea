// The README is where a newcomer starts: it must not fall behind the options the game takes.
#include "tests/support/IsleholdRunFixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>

namespace {

class ReadmeTest : public testing_support::IsleholdRunFixture {
protected:
    // `--screen` must not pass as the front of `--screenshot`.
    static bool Names(const std::string& text, const std::string& option) {
        const std::string quoted = "`" + option;
        for (size_t at = text.find(quoted); at != std::string::npos; at = text.find(quoted, at + 1)) {
            const char next = at + quoted.size() < text.size() ? text[at + quoted.size()] : ' ';
            if (!std::islower(static_cast<unsigned char>(next)) && next != '-') return true;
        }
        return false;
    }
};

TEST_F(ReadmeTest, NamesEveryOptionThatHelpLists) {
    const ProcessResult help = ProcessRunner::RunIslehold({"--help"});
    ASSERT_TRUE(help.Exited(0)) << help.err;
    std::ifstream file(std::string(ISLEHOLD_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(file);
    std::ostringstream readme;
    readme << file.rdbuf();

    // An option's line in --help starts with two spaces and its name.
    int options = 0;
    for (const std::string& line : Lines(help.out)) {
        if (!line.starts_with("  --")) continue;
        const std::string option = line.substr(2, line.find(' ', 2) - 2);
        ++options;
        EXPECT_TRUE(Names(readme.str(), option)) << "README.md does not name " << option;
    }
    EXPECT_GE(options, 10) << "--help's option lines were not recognised:\n" << help.out;
}

} // namespace
