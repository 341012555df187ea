#pragma once
// A test that runs the real `islehold` binary headless, with its saves in a fresh temporary directory.
#include "tests/support/ProcessRunner.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

class IsleholdRunFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path WriteScript(const std::string& text, const std::string& name = "play.txt");
    // `islehold --headless --data-dir <this test's> ARGS`.
    ProcessResult Game(std::vector<std::string> args, const std::vector<std::string>& environment = {});
    // The same with the script written to a file first and passed with --script.
    ProcessResult Play(const std::string& script, std::vector<std::string> args = {},
                       const std::vector<std::string>& environment = {});
    // `islehold prefs set KEY KIND VALUE` on this test's data directory.
    void SetPref(const std::string& key, const std::string& kind, const std::string& value);
    static std::vector<std::string> Lines(const std::string& text);
    // Every stdout line of the run parsed as one JSON snapshot (Json: nlohmann::json or ordered_json).
    template <class Json> static std::vector<Json> Snapshots(const ProcessResult& r) {
        std::vector<Json> snapshots;
        for (const std::string& line : Lines(r.out)) {
            Json parsed = Json::parse(line, nullptr, false);
            EXPECT_FALSE(parsed.is_discarded()) << "not a JSON line on stdout: " << line;
            snapshots.push_back(parsed);
        }
        return snapshots;
    }

    TempDir root{"run"};                           // removed after the test
    std::filesystem::path dataDir = root / "data"; // not created until the game creates it
};

} // namespace testing_support
