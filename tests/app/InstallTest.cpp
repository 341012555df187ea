// `cmake --install` lays out a tree that runs wherever it is moved, and a game without its content says
// where it looked and starts nothing.
#include "tests/support/IsleholdRunFixture.h"
#include "tests/support/ShippedContent.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// Installs the built game with CMake into the test's own folder and runs the installed program
// from there. Install makes the tree and Run starts a program from a given path, so a test can
// move the tree or remove its content between the two. The tests check both sides: the game finds
// its content relative to itself, and without content it ends with exit code 2 and writes no save.
class InstallTest : public testing_support::IsleholdRunFixture {
protected:
    // The built game installed under root/PREFIX.
    fs::path Install(const std::string& prefix) {
        const fs::path to = root / prefix;
        // Runs the real install step as a separate process, so the build folder must already hold
        // a finished build.
        ProcessRunner cmake(ISLEHOLD_CMAKE, {"--install", ISLEHOLD_BINARY_DIR, "--prefix", to.string()});
        EXPECT_TRUE(cmake.Start());
        const ProcessResult r = cmake.Wait();
        EXPECT_TRUE(r.Exited(0)) << r.out << r.err;
        return to;
    }

    // Takes the program's path, as the copy to run is the installed one. The common options go in
    // front of the caller's, and args is a copy, so the caller's list stays as it was.
    ProcessResult Run(const fs::path& program, std::vector<std::string> args) {
        args.insert(args.begin(), {"--headless", "--data-dir", dataDir.string()});
        ProcessRunner runner(program.string(), args);
        EXPECT_TRUE(runner.Start());
        return runner.Wait();
    }
};

TEST_F(InstallTest, TheInstalledTreeRunsAfterItIsMovedAndNamesWhereItLookedOnceItsContentIsGone) {
    const fs::path installed = Install("first");
    EXPECT_TRUE(fs::is_regular_file(installed / "bin/islehold"));
    EXPECT_TRUE(fs::is_regular_file(installed / "share/islehold/data/island.json"));
    EXPECT_FALSE(fs::exists(installed / "share/islehold/data/BALANCE.md")) << "only the data files ship";

    // Nothing of the build tree may be needed: the tree is moved before it runs.
    const fs::path moved = root / "moved tree";
    // The new name has a space in it, so the run also covers a path that has to be handled as one
    // word.
    fs::rename(installed, moved);
    const ProcessResult played = Run(moved / "bin/islehold", {"--frames", "3", "--dump-state"});
    ASSERT_TRUE(played.Exited(0)) << played.err;
    const std::vector<nlohmann::json> snapshots = Snapshots<nlohmann::json>(played);
    ASSERT_EQ(snapshots.size(), 1u) << played.out;
    EXPECT_EQ(snapshots[0]["frame"], 3);
    EXPECT_EQ(snapshots[0]["scene"], "Island");
    EXPECT_FALSE(snapshots[0]["trees"].empty()) << "the island was built from the installed data";

    // The first run may have left a save here; it has to go, or the check below could not tell
    // whether the second run wrote one.
    fs::remove_all(dataDir);
    // Only the content goes; the program stays in bin and can still start.
    fs::remove_all(moved / "share");
    const ProcessResult lost = Run(moved / "bin/islehold", {"--frames", "3"});
    EXPECT_TRUE(lost.Exited(2)) << lost.exitCode << " " << lost.err;
    // The message must name the place next to the moved program, not the folder it was first
    // installed to.
    EXPECT_NE(lost.err.find((moved / "share/islehold").string()), std::string::npos) << lost.err;
    EXPECT_NE(lost.err.find("--content"), std::string::npos) << lost.err;
    EXPECT_EQ(lost.out, "");
    EXPECT_FALSE(fs::exists(dataDir)) << "a game without content wrote a save";

    // --content points the same program at content that lies elsewhere.
    const ProcessResult pointed = Run(
        moved / "bin/islehold", {"--frames", "3", "--content", testing_support::ShippedContent().string()});
    EXPECT_TRUE(pointed.Exited(0)) << pointed.err;
}

TEST_F(InstallTest, ContentThatIsNotThereIsAWrongCommandLine) {
    // One folder does not exist and the other is there but holds no game content; both must give
    // the same message and leave no save.
    for (const fs::path& folder : {root / "nowhere", root.Path()}) {
        SCOPED_TRACE(folder);
        const ProcessResult r = Game({"--frames", "3", "--content", folder.string()});
        EXPECT_TRUE(r.Exited(2)) << r.exitCode << " " << r.err;
        EXPECT_NE(r.err.find("--content " + folder.string() + ": no game content there"), std::string::npos)
            << r.err;
        EXPECT_FALSE(fs::exists(dataDir));
    }
}

} // namespace
