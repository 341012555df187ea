/*
 * Turns each test step into a full run of the game binary through ProcessRunner, which blocks
 * until the process ends and hands back its output. Play writes its script under root, then goes
 * through Game, so both share one way of naming the data directory. SetPref is a separate run on
 * that directory, so a later run finds the value.
 */
#include "tests/support/IsleholdRunFixture.h"

#include "platform/core/Log.h"

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace testing_support {

void IsleholdRunFixture::SetUp() {
    platform::Log::SetEcho(false);
}

void IsleholdRunFixture::TearDown() {
    platform::Log::SetEcho(true);
}

fs::path IsleholdRunFixture::WriteScript(const std::string& text, const std::string& name) {
    fs::path file = root / name;
    // The temporary stream closes at the end of this statement, so the text is on file before a
    // child opens it.
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

ProcessResult IsleholdRunFixture::Game(std::vector<std::string> args,
                                       const std::vector<std::string>& environment) {
    args.insert(args.begin(), {"--headless", "--data-dir", dataDir.string()});
    return ProcessRunner::RunIslehold(args, "", environment);
}

ProcessResult IsleholdRunFixture::Play(const std::string& script, std::vector<std::string> args,
                                       const std::vector<std::string>& environment) {
    args.push_back("--script");
    args.push_back(WriteScript(script).string());
    return Game(std::move(args), environment);
}

void IsleholdRunFixture::SetPref(const std::string& key, const std::string& kind, const std::string& value) {
    ProcessResult r =
        ProcessRunner::RunIslehold({"prefs", "--data-dir", dataDir.string(), "set", key, kind, value});
    ASSERT_TRUE(r.Exited(0)) << r.err;
}

std::vector<std::string> IsleholdRunFixture::Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // "a\n\nb\n" gives "a", "", "b": blank lines stay, and the final newline adds none.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace testing_support
