// The tree keeps its layers: every include of every source and header is read and held to the rules
// of IncludeRules.h. The exceptions live in AllowedIncludes.txt beside this file, each with its reason.
#include "IncludeRules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using layering::AllowEntry;
using layering::Report;
using layering::Rule;
using layering::Source;
using layering::Violation;

namespace {

// Must stay above ALLOW_LIST: objects in one source file are initialized in order of declaration,
// and the path below is built from this one.
const fs::path ROOT = ISLEHOLD_SOURCE_DIR;
const fs::path ALLOW_LIST = ROOT / "tests/layering/AllowedIncludes.txt";

// A file that cannot be opened yields an empty string, so the caller checks that it exists first.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the rules over the real source tree. The asserts come first because a tree that was not
// read has no violations and would pass; after them, problems are added as separate failures so
// that one run shows them all.
TEST(LayeringTest, EveryIncludeInTheTreeKeepsToTheLayers) {
    const std::vector<Source> tree = layering::ReadTree(ROOT);
    // One prefix for each place that must have yielded a file. ReadTree skips absent folders
    // without a word, so this is where a wrong root shows.
    for (const char* layer : {"platform/core/", "game/", "content/", "app/", "tests/"}) {
        const bool found =
            std::any_of(tree.begin(), tree.end(), [&](const Source& s) { return s.path.starts_with(layer); });
        ASSERT_TRUE(found) << "nothing read under " << (ROOT / layer) << ": is ISLEHOLD_SOURCE_DIR right?";
    }
    // A missing list would read as empty text, and excused includes would then turn up as
    // violations, hiding the real cause.
    ASSERT_TRUE(fs::exists(ALLOW_LIST)) << ALLOW_LIST;
    std::vector<std::string> errors;
    // Lines that fail to parse are reported below, and the check still runs with the entries that
    // were accepted.
    const std::vector<AllowEntry> allowed = layering::ParseAllowList(ReadFile(ALLOW_LIST), errors);
    for (const std::string& error : errors)
        ADD_FAILURE() << ALLOW_LIST.string() << ": " << error;

    const Report report = layering::Check(tree, allowed);
    // The failure is placed at the offending include, not at this test, so tools that follow file
    // and line lead to it. ToString needs no prefix because its argument's type lives in namespace
    // layering.
    for (const Violation& v : report.violations)
        ADD_FAILURE_AT(v.file.c_str(), v.line)
            << ToString(v.rule) << ": #include " << v.include << ": " << v.message;
    // Keeps the list from outliving its need: once the last include an entry excuses is gone, the
    // test fails at that entry's line until it is deleted.
    for (const AllowEntry& e : report.unusedEntries)
        ADD_FAILURE_AT(ALLOW_LIST.c_str(), e.line) << "the exception for " << e.file << " including "
                                                   << e.include << " excuses nothing any more; remove it";
}

// Each case is a small tree; every violation it holds is listed (file, line, rule).
struct Expected {
    // The includer's path, as given to File.
    std::string file;
    int line;
    Rule rule;
    // Lets EXPECT_EQ compare whole vectors. The message is not part of it, so its wording can
    // change without touching the cases.
    bool operator==(const Expected&) const = default;
};

// One parameter of the suite below. The name ends up in the test's name, so it must be unique and
// made of letters and digits.
struct Case {
    const char* name;
    // In any order, since Check sorts its violations.
    std::vector<Source> files;
    // Must be sorted by file and then line, as the report is; empty means that nothing in the tree
    // breaks a rule.
    std::vector<Expected> expected;
};

// GoogleTest uses this to print a mismatch as "app/Run.cpp:2 (json leaks)".
std::ostream& operator<<(std::ostream& os, const Expected& e) {
    return os << e.file << ":" << e.line << " (" << ToString(e.rule) << ")";
}

// GoogleTest calls this to show a parameter; without it the struct would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Only ties the parameter type to the suite. The instances run as Cases/IncludeRulesTest, apart
// from the plain tests further down that use the bare name.
class IncludeRulesTest : public testing::TestWithParam<Case> {};

// Compares the complete list, so an extra violation fails a case just as a missing one does.
TEST_P(IncludeRulesTest, FindsExactlyTheBrokenIncludes) {
    const Case& c = GetParam();
    // Without an allow-list, so nothing is excused and the bare rules are seen.
    const Report report = layering::Check(c.files);
    std::vector<Expected> found;
    for (const Violation& v : report.violations)
        found.push_back({v.file, v.line, v.rule});
    EXPECT_EQ(found, c.expected);
    // Asks only that some text is there.
    for (const Violation& v : report.violations)
        EXPECT_FALSE(v.message.empty()) << v.file << ":" << v.line;
}

// The first line of every file is a comment, so included lines are numbered from 2.
Source File(std::string path, std::string includes = "") {
    // With no includes given, the file holds just the comment line, enough for Resolve to find its
    // path.
    return {std::move(path), "// fixture\n" + std::move(includes)};
}

// Headers shared by several cases, with no includes of their own, so they add no violation.
const Source LOG = File("platform/core/Log.h");
// RelativeIncludesAreResolved needs this file in its tree: "../ui/Canvas.h" is recognized as ours
// only when the joined path exists there. Without it the include would count as one from outside,
// which a platform .cpp may have, and no violation would appear.
const Source CANVAS = File("platform/ui/Canvas.h");

INSTANTIATE_TEST_SUITE_P(
    Cases, IncludeRulesTest,
    testing::Values(
        // Layers point one way: app → content → game → platform.
        Case{"GameOnPlatform", {File("game/shop/Shop.cpp", "#include \"platform/core/Log.h\"\n"), LOG}, {}},
        Case{"GameOnContent",
             {File("game/shop/Shop.cpp", "#include \"content/Island.h\"\n"), File("content/Island.h")},
             {{"game/shop/Shop.cpp", 2, Rule::LayerOrder}}},
        Case{"PlatformOnGame",
             {File("platform/core/Engine.cpp",
                   "#include \"platform/core/Log.h\"\n#include \"game/flow/Gm.h\"\n"),
              LOG, File("game/flow/Gm.h")},
             {{"platform/core/Engine.cpp", 3, Rule::LayerOrder}}},
        Case{"ContentOnApp",
             {File("content/Island.cpp", "#include \"app/Run.h\"\n"), File("app/Run.h")},
             {{"content/Island.cpp", 2, Rule::LayerOrder}}},
        Case{"AppOnEveryLayer",
             {File("app/Run.cpp", "#include \"content/Island.h\"\n#include \"game/flow/Gm.h\"\n"),
              File("content/Island.h"), File("game/flow/Gm.h")},
             {}},
        Case{"NoLayerIncludesTests",
             {File("game/flow/Gm.cpp", "#include \"tests/support/GameFixture.h\"\n"),
              File("tests/support/GameFixture.h")},
             {{"game/flow/Gm.cpp", 2, Rule::LayerOrder}}},
        Case{"TestsAndBenchesIncludeWhatTheyCheck",
             {File("tests/platform/WindowTest.cpp", "#include <SDL.h>\n#include \"app/Run.h\"\n"),
              File("bench/io_bench.cpp", "#include <sqlite3.h>\n#include \"tests/support/Fx.h\"\n"),
              File("app/Run.h"), File("tests/support/Fx.h")},
             {}},
        Case{"AMissingHeaderOfAHigherLayerStillCounts",
             {File("game/flow/Gm.cpp", "#include \"app/Gone.h\"\n")},
             {{"game/flow/Gm.cpp", 2, Rule::LayerOrder}}},

        // Modules inside platform stack; one level does not reach across.
        Case{"MathOnCore",
             {File("platform/math/Vector2.cpp", "#include \"platform/core/Log.h\"\n"), LOG},
             {{"platform/math/Vector2.cpp", 2, Rule::ModuleOrder}}},
        Case{"CoreOnDevice",
             {File("platform/core/Engine.cpp", "#include \"platform/device/Device.h\"\n"),
              File("platform/device/Device.h", "#include \"platform/core/Log.h\"\n"), LOG},
             {{"platform/core/Engine.cpp", 2, Rule::ModuleOrder}}},
        Case{"RenderOnUi",
             {File("platform/render/RenderSystem.cpp", "#include \"platform/ui/Canvas.h\"\n"), CANVAS},
             {{"platform/render/RenderSystem.cpp", 2, Rule::ModuleOrder}}},
        Case{"UiOnRenderAndTweenOnUi",
             {File("platform/ui/Image.cpp", "#include \"platform/render/Sprite.h\"\n"),
              File("platform/tween/UiTweens.cpp", "#include \"platform/ui/Canvas.h\"\n"),
              File("platform/render/Sprite.h"), CANVAS},
             {}},
        Case{"PhysicsOnGeometryOnCoreOnMath",
             {File("platform/physics/MeshCollider.cpp", "#include \"platform/geometry/Mesh.h\"\n"),
              File("platform/geometry/Mesh.h", "#include \"platform/core/Log.h\"\n"),
              File("platform/core/Log.h", "#include \"platform/math/Vector3.h\"\n"),
              File("platform/math/Vector3.h")},
             {}},
        Case{"GeometryOnRender",
             {File("platform/geometry/Mesh.cpp", "#include \"platform/render/Material.h\"\n"),
              File("platform/render/Material.h")},
             {{"platform/geometry/Mesh.cpp", 2, Rule::ModuleOrder}}},
        Case{"PhysicsOnNavigationAndDeviceOnPrefs",
             {File("platform/physics/Physics.cpp", "#include \"platform/navigation/NavSurface.h\"\n"),
              File("platform/device/Device.cpp", "\n#include \"platform/prefs/Prefs.h\"\n"),
              File("platform/navigation/NavSurface.h"), File("platform/prefs/Prefs.h")},
             {{"platform/device/Device.cpp", 3, Rule::SameLevel},
              {"platform/physics/Physics.cpp", 2, Rule::SameLevel}}},
        Case{"AModuleOutsideTheOrder",
             {File("platform/netcode/Sync.cpp", "#include \"platform/core/Log.h\"\n"), LOG},
             {{"platform/netcode/Sync.cpp", 2, Rule::UnknownModule}}},
        Case{"RelativeIncludesAreResolved",
             {File("platform/render/Mesh.cpp", "#include \"../ui/Canvas.h\"\n#include \"Mesh.h\"\n"),
              File("platform/render/Mesh.h"), CANVAS},
             {{"platform/render/Mesh.cpp", 2, Rule::ModuleOrder}}},

        // Third-party headers: platform .cpp files only; json in content and app.
        Case{"SdlInAPlatformSource", {File("platform/device/Window.cpp", "#include <SDL.h>\n")}, {}},
        Case{"SdlInAPlatformHeader",
             {File("platform/device/Window.h", "#include <vector>\n#include <SDL.h>\n")},
             {{"platform/device/Window.h", 3, Rule::ThirdParty}}},
        Case{"SqliteAndPosixInGame",
             {File("game/services/Save.cpp", "#include <sqlite3.h>\n#include <unistd.h>\n")},
             {{"game/services/Save.cpp", 2, Rule::ThirdParty},
              {"game/services/Save.cpp", 3, Rule::ThirdParty}}},
        Case{"TheStandardLibraryEverywhere",
             {File("game/shop/Shop.h", "#include <vector>\n#include <cmath>\n#include <stdint.h>\n"),
              File("platform/math/Mathf.h", "#include <numbers>\n")},
             {}},
        Case{"AQuotedHeaderFromOutsideIsThirdParty",
             {File("game/services/Save.cpp", "#include \"sqlite3.h\"\n")},
             {{"game/services/Save.cpp", 2, Rule::ThirdParty}}},
        Case{"JsonInGame",
             {File("game/shop/ShopData.cpp", "#include <nlohmann/json.hpp>\n")},
             {{"game/shop/ShopData.cpp", 2, Rule::ThirdParty}}},
        Case{"SdlInApp",
             {File("app/Main.cpp", "#include <SDL.h>\n")},
             {{"app/Main.cpp", 2, Rule::ThirdParty}}},
        Case{"JsonInContentSourcesAndPrivateHeaders",
             {File("content/ShopData.cpp", "#include \"content/DataFile.h\"\n#include <nlohmann/json.hpp>\n"),
              File("content/DataFile.h", "#include <nlohmann/json.hpp>\n"),
              File("app/JsonWriter.cpp", "#include <nlohmann/json.hpp>\n")},
             {}},
        Case{"AJsonHeaderIncludedFromAnotherLayer",
             {File("app/Run.cpp", "#include \"content/Data.h\"\n"),
              File("content/Data.h", "#include \"content/DataFile.h\"\n"),
              File("content/DataFile.h", "#include <nlohmann/json.hpp>\n"),
              File("tests/scenario/DataTest.cpp", "#include \"content/Data.h\"\n")},
             {{"app/Run.cpp", 2, Rule::JsonLeaks}}},
        Case{
            "IncludesInCommentsDoNotCount",
            {File("game/flow/Gm.cpp", "// #include <SDL.h>\n/* old:\n#include <SDL.h>\n*/ #include <vector>\n"
                                      "#  include <SDL.h> // spaced\n")},
            {{"game/flow/Gm.cpp", 6, Rule::ThirdParty}}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Covers the list from text to report: a wildcard, an exact entry, and one whose file is not in
// the tree.
TEST(IncludeRulesTest, TheAllowListExcusesWhatItNamesAndReportsWhatItNoLongerExcuses) {
    std::vector<std::string> errors;
    const std::vector<AllowEntry> allowed =
        layering::ParseAllowList("# file include # why\n"
                                 "platform/render/RenderSystem.cpp platform/ui/*   # being removed\n"
                                 "app/StopSignals.cpp pthread.h  # signal masks\n"
                                 "\n"
                                 "game/Old.cpp <gone>  # the file went\n",
                                 errors);
    // Asserts, not expectations, here and on the size, since the lines below index into the
    // entries.
    ASSERT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(allowed.size(), 3u);
    // The blanks around the text after '#' are trimmed off.
    EXPECT_EQ(allowed[0].reason, "being removed");
    // The comment line and the empty line count too, so the number is the one an editor shows.
    EXPECT_EQ(allowed[2].line, 5);

    const Report report =
        layering::Check({File("platform/render/RenderSystem.cpp",
                              "#include \"platform/ui/Canvas.h\"\n#include \"platform/ui/Text.h\"\n#include "
                              "\"platform/tween/T.h\"\n"),
                         File("app/StopSignals.cpp", "#include <pthread.h>\n#include <spawn.h>\n"), CANVAS,
                         File("platform/ui/Text.h"), File("platform/tween/T.h")},
                        allowed);
    std::vector<Expected> found;
    for (const Violation& v : report.violations)
        found.push_back({v.file, v.line, v.rule});
    // The app file comes first although it was passed second, because violations are sorted by
    // path.
    EXPECT_EQ(found, (std::vector<Expected>{{"app/StopSignals.cpp", 3, Rule::ThirdParty},
                                            {"platform/render/RenderSystem.cpp", 4, Rule::ModuleOrder}}));
    // The ui entry matched twice and the pthread.h entry once, so just the one for the absent file
    // is left over.
    ASSERT_EQ(report.unusedEntries.size(), 1u);
    EXPECT_EQ(report.unusedEntries[0].file, "game/Old.cpp");
}

// Each text is parsed alone and must give either one entry or one error, never both or neither.
TEST(IncludeRulesTest, AnAllowListLineNeedsTwoFieldsAndAReason) {
    struct Line {
        const char* text;
        bool accepted;
    };
    // In order: a full line, no '#', a reason of blanks only, a missing include and a third field.
    // In "a.cpp # why" the text is cut at '#' before it is split, so "why" cannot pass for the
    // include.
    for (const Line& line :
         {Line{"a.cpp b.h # why", true}, Line{"a.cpp b.h", false}, Line{"a.cpp b.h #  ", false},
          Line{"a.cpp # why", false}, Line{"a.cpp b.h c.h # why", false}}) {
        // Fresh for each line, because ParseAllowList appends and does not clear it.
        std::vector<std::string> errors;
        const std::vector<AllowEntry> entries = layering::ParseAllowList(line.text, errors);
        EXPECT_EQ(entries.size(), line.accepted ? 1u : 0u) << line.text;
        EXPECT_EQ(errors.size(), line.accepted ? 0u : 1u) << line.text;
    }
}

} // namespace
