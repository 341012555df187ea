// `click NAME` and the snapshot's `ui` field, through the built `islehold` as a tool would drive it.
#include "tests/support/IsleholdRunFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// Every test runs the built program on a script text, then reads its exit status, its error text
// and the snapshots printed by the dump commands.
class UiScriptTest : public testing_support::IsleholdRunFixture {
protected:
    // This name hides the one in the base class, so the call inside has to be qualified to reach
    // it.
    static std::vector<json> Snapshots(const ProcessResult& r) {
        return IsleholdRunFixture::Snapshots<json>(r);
    }
    // The ui entry at that path; a null json when there is none.
    static json Entry(const json& snapshot, const std::string& path) {
        for (const json& entry : snapshot["ui"])
            if (entry["path"] == path) return entry;
        ADD_FAILURE() << "no ui entry " << path;
        return json();
    }
};

constexpr const char* GAME = "Canvas/GamePanel/";

TEST_F(UiScriptTest, TheUiFieldListsEveryUiObjectInHierarchyOrder) {
    ProcessResult r = Play("frames 2\ndump\n");
    ASSERT_TRUE(r.Exited(0)) << r.err;
    const json s = Snapshots(r).at(0);
    ASSERT_TRUE(s["ui"].is_array());
    EXPECT_EQ(s["ui"][0]["path"], "Canvas");

    std::vector<std::string> paths;
    for (const json& entry : s["ui"])
        paths.push_back(entry["path"]);
    // Gives the position of a path in the list, so comparing two results compares the order of the
    // entries.
    const auto at = [&](const std::string& path) { return std::find(paths.begin(), paths.end(), path); };
    EXPECT_LT(at("Canvas/GamePanel"), at("Canvas/GamePanel/CoinPanel")) << "parents come before children";
    // MoneyText is three levels below GamePanel and still comes before EndPanel, so a whole
    // subtree is listed before the next sibling. A list ordered by depth would put them the other
    // way round.
    EXPECT_LT(at("Canvas/GamePanel/CoinPanel/Amount/MoneyText"), at("Canvas/EndPanel"));

    const json label = Entry(s, std::string(GAME) + "CoinPanel/Amount/MoneyText");
    EXPECT_EQ(label["text"], "0");
    EXPECT_EQ(label["active"], true);
    EXPECT_EQ(label["alpha"], 1.0);
    EXPECT_FALSE(label.contains("interactable"));
    EXPECT_FALSE(label.contains("imageAlpha")) << "a text is no image";

    const json restart = Entry(s, std::string(GAME) + "RestartButton");
    EXPECT_EQ(restart["interactable"], true);
    EXPECT_EQ(restart["sprite"], "rounded");
    EXPECT_EQ(restart["pos"], json::parse("[-30.0, -30.0]"));
    EXPECT_EQ(restart["size"], json::parse("[240.0, 100.0]"));
    EXPECT_EQ(restart["scale"], json::parse("[1.0, 1.0]"));
    EXPECT_EQ(restart["rotation"], 0.0);
    // 0.45 has no exact binary form, hence the tolerance.
    EXPECT_NEAR(restart["imageAlpha"].get<double>(), 0.45, 1e-6) << "its own tint, not the canvas groups'";

    const json enemies = Entry(s, std::string(GAME) + "EnemyCountPanel");
    EXPECT_EQ(enemies["active"], false);
    EXPECT_EQ(enemies["alpha"], 0.0);
    const json fail = Entry(s, "Canvas/EndPanel/Fail/ContinueButton");
    EXPECT_EQ(fail["active"], false);
    EXPECT_EQ(fail["interactable"], false) << "a button in an inactive hierarchy cannot be pressed";
}

TEST_F(UiScriptTest, ClicksOpenTheSettingsAndSwitchTheSoundOff) {
    // The wait of half a second gives the menu time to open. Without it the second click could
    // meet toggles that are still at scale 0, and such a button is refused as having no size on
    // screen. The frame before the last dump lets the click take effect.
    ProcessResult r = Play("frames 2\n"
                           "click SettingsButton\n"
                           "wait 0.5\n"
                           "dump\n"
                           "click GamePanel/SettingsPanel/SoundButton\n"
                           "frames 1\n"
                           "dump\n");
    ASSERT_TRUE(r.Exited(0)) << r.err;
    const std::vector<json> lines = Snapshots(r);
    ASSERT_EQ(lines.size(), 2u);
    const std::string sound = std::string(GAME) + "SettingsPanel/SoundButton";
    EXPECT_EQ(Entry(lines[0], sound)["scale"], json::parse("[1.0, 1.0]")) << "the toggles are out";
    EXPECT_EQ(Entry(lines[0], sound + "/SoundIcon")["sprite"], "sound_on");
    EXPECT_EQ(Entry(lines[1], sound + "/SoundIcon")["sprite"], "sound_off");
    // The switch has to reach the stored preferences and not only the icon.
    EXPECT_EQ(lines[1]["prefs"]["sound"]["int"], 0);
}

TEST_F(UiScriptTest, ClickingRestartRebuildsTheScene) {
    // The settings menu is opened first so that the rebuild can be seen: its toggles would stay at
    // scale 1 if the scene were kept, and a scale of 0 shows that it was made anew.
    ProcessResult r = Play("frames 2\n"
                           "click SettingsButton\n"
                           "wait 0.5\n"
                           "click RestartButton\n"
                           "frames 2\n"
                           "dump\n");
    ASSERT_TRUE(r.Exited(0)) << r.err;
    const json s = Snapshots(r).at(0);
    EXPECT_EQ(s["scene"], "Island");
    EXPECT_EQ(Entry(s, std::string(GAME) + "SettingsPanel/SoundButton")["scale"], json::parse("[0.0, 0.0]"))
        << "the rebuilt settings menu starts closed";
}

// A target may be a bare name or the last parts of a path. The error repeats the target as given
// when nothing matches, and otherwise names the full path of the object that was found but cannot
// be pressed.
TEST_F(UiScriptTest, AClickThatCannotPressAButtonStopsTheRunWithStatusTwo) {
    struct Case {
        std::string target;
        std::string says;
    };
    const Case cases[] = {
        {"NoSuchButton", "no object named 'NoSuchButton'"},
        {"GamePanel/NoSuchButton", "no object named 'GamePanel/NoSuchButton'"},
        {"CoinPanel", "'Canvas/GamePanel/CoinPanel' has no button"},
        {"Fail/ContinueButton", "'Canvas/EndPanel/Fail/ContinueButton' is not active"},
        // The menu is closed: its toggles are shrunk to nothing behind the settings button.
        {"GamePanel/SettingsPanel/SoundButton", "'Canvas/GamePanel/SettingsPanel/SoundButton' cannot be "
                                                "reached by a finger: it has no size on screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        ProcessResult r = Play("frames 1\ndump\nclick " + c.target + "\ndump\n");
        EXPECT_TRUE(r.Exited(2)) << "exit " << r.exitCode << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
        EXPECT_EQ(Snapshots(r).size(), 1u) << "nothing after the failed click runs";
    }
}

TEST_F(UiScriptTest, AClickWithoutANameIsRejectedBeforeAnythingRuns) {
    // The dump comes first and would print a snapshot if commands ran as they were read. Empty
    // output shows that the whole script is checked before its first line runs.
    ProcessResult r = Play("dump\nclick\n");
    EXPECT_TRUE(r.Exited(2));
    EXPECT_NE(r.err.find("'click NAME' is missing NAME"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
}

} // namespace
