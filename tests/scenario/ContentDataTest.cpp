/*
 * Exercises content loading at two levels: content::LoadIslandData on a single JSON file, and
 * content::RegisterContent on a whole content folder. The single-file tests write text into a
 * temporary directory, either a valid document or a broken variant, then check the parsed values
 * or the error string. The folder tests use the shipped data as it stands, or a copy in which one
 * file has been overwritten, and read the outcome from the return value and the captured log.
 */
#include "content/Content.h"
#include "content/IslandData.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/render/Material.h"
#include "tests/support/ShippedContent.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Replace searches this text for exact fragments, spaces included, so reformatting it breaks the
// cases derived from it.
const char* GOOD = R"({
  "floor": {"tileSize": 2, "groupTiles": [1, 3], "origin": [0, 0, 0]},
  "materials": {"greenMat": "00FF00FF", "whiteMat": "FFF", "floorEdge": "808080"},
  "bulletPool": {"placeholders": 2},
  "level": {"startWave": 1}
})";

class ContentDataTest : public ::testing::Test {
protected:
    // Declared before file, whose initialiser uses it; members are initialised in declaration
    // order.
    testing_support::TempDir dir{"island"};
    fs::path file = dir / "island.json";

    // Opening the stream truncates the file, so each call replaces the previous case. The stream
    // closes on return, which flushes the text before the loader opens the file.
    void Write(const std::string& text) {
        std::ofstream out(file);
        out << text;
    }
    // Changes the first match only: replacing "}" in GOOD drops just the brace that closes
    // "floor", which leaves the JSON unbalanced. A fragment that isn't found fails the test
    // instead of silently running the case on unbroken text.
    static std::string Replace(std::string text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    }
};

TEST_F(ContentDataTest, TheShippedIslandLoadsAndRegistersItsMaterials) {
    platform::Engine engine;
    ASSERT_TRUE(content::RegisterContent(testing_support::ShippedContent()));
    auto green = platform::Resources::Load<platform::Material>("materials/greenMat");
    ASSERT_TRUE(green);
    EXPECT_EQ(green->name, "greenMat");
}

TEST_F(ContentDataTest, AGoodFileIsReadCompletely) {
    Write(GOOD);
    content::IslandData data;
    std::string error;
    ASSERT_TRUE(content::LoadIslandData(file, data, error)) << error;
    EXPECT_EQ(data.groupTiles, (std::vector<int>{1, 3}));
    EXPECT_EQ(data.bulletPlaceholders, 2);
    EXPECT_EQ(data.startWave, 1);
    ASSERT_NE(data.FindMaterial("whiteMat"), nullptr);
    // The three-digit code "FFF" has to come out as full white.
    EXPECT_EQ(data.FindMaterial("whiteMat")->color, platform::Color::White());
}

TEST_F(ContentDataTest, ABadFileNamesTheFileTheFieldAndTheReason) {
    struct Case {
        std::string text;
        std::string field;
        std::string reason;
    };
    // Fields are dotted paths with an index for list entries. Faults without a field use a
    // bracketed name instead. The two oversized numbers fail at different stages: 1e400 exceeds a
    // double, so parsing itself fails, while 1e39 fits a double but exceeds the float limit of
    // about 3.4e38, so the error can name floor.tileSize.
    const Case cases[] = {
        {Replace(GOOD, R"("tileSize": 2, )", ""), "floor.tileSize", "is missing"},
        {Replace(GOOD, "[1, 3]", "[1, \"3\"]"), "floor.groupTiles[1]", "whole number"},
        {Replace(GOOD, "[1, 3]", "[1, 0]"), "floor.groupTiles[1]", "at least 1"},
        {Replace(GOOD, "[1, 3]", "[]"), "floor.groupTiles", "non-empty"},
        {Replace(GOOD, "\"FFF\"", "\"FFG\""), "materials.whiteMat", "not a colour code"},
        {Replace(GOOD, R"("whiteMat": "FFF", )", ""), "materials.whiteMat", "is missing"},
        {Replace(GOOD, "\"placeholders\": 2", "\"placeholders\": 2.5"), "bulletPool.placeholders",
         "whole number"},
        {Replace(GOOD, "[0, 0, 0]", "[0, 0]"), "floor.origin", "3 numbers"},
        {Replace(GOOD, "\"startWave\": 1", "\"startWave\": -1"), "level.startWave", "at least 0"},
        {"[1, 2]", "(top level)", "must be an object"},
        {Replace(GOOD, "}", ""), "(whole file)", "not valid JSON"},
        {Replace(GOOD, "\"tileSize\": 2", "\"tileSize\": 1e400"), "(whole file)",
         "number overflow parsing '1e400'"},
        {Replace(GOOD, "\"tileSize\": 2", "\"tileSize\": 1e39"), "floor.tileSize", "too large for a float"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field + ": " + c.reason);
        Write(c.text);
        content::IslandData data;
        // A marker that no case's text contains, so a loader that wrote startWave before finding
        // the fault would be noticed.
        data.startWave = 42;
        std::string error;
        EXPECT_FALSE(content::LoadIslandData(file, data, error));
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(data.startWave, 42) << "a failed read leaves the target as it was";
    }
}

TEST_F(ContentDataTest, AMissingFileIsReported) {
    content::IslandData data;
    std::string error;
    EXPECT_FALSE(content::LoadIslandData(file.string() + ".absent", data, error));
    EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
}

// One policy for every shipped data file: a bad one stops the game with the file, the field and the
// reason, and no number of the code's own stands in for it.
TEST_F(ContentDataTest, EveryDataFileStopsTheGameWhenItIsBad) {
    // Ends in "data", whereas RegisterContent takes the folder above it; hence parent_path() in
    // the last check.
    const fs::path shipped = fs::path(ISLEHOLD_SOURCE_DIR) / "content" / "data";
    // Each text is valid JSON, so the rejection has to come from the content checks and not from
    // the parser.
    const struct {
        const char* file;
        const char* text;
        const char* expected; // after "<file>: "
    } cases[] = {
        {"island.json", "{}", "floor: is missing"},
        {"shop.json", R"({"items": []})", "items: must list at least one entry"},
        {"guns.json", R"({"guns": 3})", "guns: must be"},
        {"waves.json", R"({"waves": [{"spawnAmounts": [1, 1]}]})", "waves[0].spawnAmounts: lists 2 counts"},
        {"balance.json", R"({"trees": {"maxHealth": 3}})", "trees.respawnTime: is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case gets its own folder, named after its file, so a file broken in one case can't
        // affect the next.
        const fs::path copy = dir / c.file / "content";
        fs::create_directories(copy);
        fs::copy(shipped, copy / "data");
        const fs::path bad = copy / "data" / c.file;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // registration reads it.
        std::ofstream(bad) << c.text;
        platform::Engine engine;
        platform::LogCapture log;
        // The error is expected, so echo is off around the call. The check between the two
        // switches is an EXPECT, which carries on after a failure and lets echo come back on.
        platform::Log::SetEcho(false);
        EXPECT_FALSE(content::RegisterContent(copy));
        platform::Log::SetEcho(true);
        EXPECT_TRUE(
            log.Contains(platform::LogLevel::Error, "Bad content file: " + bad.string() + ": " + c.expected))
            << (log.Entries().empty() ? "nothing logged" : log.Entries().back().message);
    }
    platform::Engine engine;
    // The control: the same data without an overwritten file must register, so the failures above
    // come from the replaced file.
    EXPECT_TRUE(content::RegisterContent(shipped.parent_path())) << "the shipped folder loads";
}

} // namespace
