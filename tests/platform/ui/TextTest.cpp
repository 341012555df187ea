/*
 * Checks how marked-up text becomes styled runs and how those runs reach the screen. The
 * table-driven part parses strings and compares the runs, flattened to readable strings, with an
 * expected list. The scene-driven part puts Text components on the headless canvas and reads back
 * their runs, colours, sizes and draw list. Label fields are written directly between reads with
 * no refresh call, so these tests also hold Text to following its own fields.
 */
#include "UiTestScene.h"

#include "platform/render/ScreenDrawList.h"

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace platform;

namespace {

// A run as one readable string: style flags, then the text. "b i #FF0000 40|text".
std::string Describe(const TextRun& run) {
    // Colour and size are written only when the run carries its own, with size 0 standing for
    // none. The bar is written even without flags, so a plain run reads "|Wave 3" and a leading
    // space in the text stays visible. Sizes are cut to whole numbers, so two sizes that differ
    // only in the fraction look the same here.
    std::string s;
    if (run.bold) s += "b ";
    if (run.italic) s += "i ";
    if (run.hasColor) s += "#" + Color::ToHtmlRGB(run.color) + " ";
    if (run.size > 0) s += std::to_string(static_cast<int>(run.size)) + " ";
    return s + "|" + run.text;
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores. An empty runs list expects no run at all.
struct MarkupCase {
    const char* name;
    const char* source;
    std::vector<std::string> runs;
};

class RichTextParsing : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(RichTextParsing, GivesTheseRuns) {
    const MarkupCase& c = GetParam();
    std::vector<TextRun> runs;
    // The two flags turn markup on and upper-casing off.
    RichText::Parse(c.source, true, false, runs);
    std::vector<std::string> described;
    for (const TextRun& run : runs)
        described.push_back(Describe(run));
    EXPECT_EQ(described, c.runs) << c.source;
}

// Tags close by kind, not by nesting: in crossedTags </b> ends bold while italic goes on, so "c"
// is still italic. A closer with nothing of its kind open stays text. Stretches of equal style
// join into one run, which is why emptyPair gives a single "ab", and a refused tag joins the text
// around it in the same way.
INSTANTIATE_TEST_SUITE_P(
    Markup, RichTextParsing,
    ::testing::Values(MarkupCase{"plain", "Wave 3", {"|Wave 3"}}, MarkupCase{"empty", "", {}},
                      MarkupCase{"bold", "<b>Wood</b> x3", {"b |Wood", "| x3"}},
                      MarkupCase{"hexColour", "<color=#FF0000>Danger</color>!", {"#FF0000 |Danger", "|!"}},
                      MarkupCase{"namedColour", "<color=red>a</color>", {"#FF0000 |a"}},
                      MarkupCase{"quotedUpperCaseTag", "<COLOR=\"#00FF00\">go</Color>", {"#00FF00 |go"}},
                      MarkupCase{"size", "<size=40>BIG</size>small", {"40 |BIG", "|small"}},
                      MarkupCase{"nested", "<b>a<i>b</i></b>c", {"b |a", "b i |b", "|c"}},
                      MarkupCase{"nestedColours",
                                 "<color=#FF0000>a<color=#0000FF>b</color>c</color>",
                                 {"#FF0000 |a", "#0000FF |b", "#FF0000 |c"}},
                      MarkupCase{"crossedTags", "<b>a<i>b</b>c</i>", {"b |a", "b i |b", "i |c"}},
                      MarkupCase{"unclosedLastsToTheEnd", "a<b>b", {"|a", "b |b"}},
                      MarkupCase{"emptyPair", "a<b></b>b", {"|ab"}},
                      // Broken markup is shown as it was written.
                      MarkupCase{"strayCloser", "</b>x", {"|</b>x"}},
                      MarkupCase{"closerOfAnotherKind", "<b>a</i>b</b>", {"b |a</i>b"}},
                      MarkupCase{"unknownTag", "<foo>x</foo>", {"|<foo>x</foo>"}},
                      MarkupCase{"badColour", "<color=nonsense>x</color>", {"|<color=nonsense>x</color>"}},
                      MarkupCase{"colourWithoutValue", "<color>x", {"|<color>x"}},
                      MarkupCase{"badSizes",
                                 "<size=abc>a<size=-3>b<size=0>c<size=5000>d<size=12px>e",
                                 {"|<size=abc>a<size=-3>b<size=0>c<size=5000>d<size=12px>e"}},
                      MarkupCase{"boldWithValue", "<b=1>x", {"|<b=1>x"}},
                      MarkupCase{"comparison", "1 < 2 > 0", {"|1 < 2 > 0"}},
                      MarkupCase{"doubleOpen", "<<b>x</b>", {"|<", "b |x"}},
                      MarkupCase{"neverClosedBracket", "<b x", {"|<b x"}},
                      MarkupCase{"emptyTag", "<>", {"|<>"}}, MarkupCase{"spaceInTag", "<b >x", {"|<b >x"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RichTextUpperCase, UpperCasesTextButNotTags) {
    std::vector<TextRun> runs;
    RichText::Parse("<color=red>go</color> now", true, true, runs);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "GO");
    EXPECT_TRUE(runs[0].hasColor);
    EXPECT_EQ(runs[1].text, " NOW");

    // Accented Latin letters have upper-case partners; sharp s and the division sign do not.
    std::string text = "straße é à ÷ ü 3x";
    RichText::ToUpper(text);
    EXPECT_EQ(text, "STRAßE É À ÷ Ü 3X");

    // Without markup the tags are text, upper-cased with the rest.
    RichText::Parse("<b>x</b>", false, true, runs);
    // The vector still held the two runs of the first call, so a size of one also shows that Parse
    // replaces the contents instead of appending.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, "<B>X</B>");
    EXPECT_FALSE(runs[0].bold);
}

class TextGraphic : public uitest::UiScene {};

TEST_F(TextGraphic, RenderedTextFollowsTheTextAndItsOptions) {
    // The false leaves out the Image that Box adds by default.
    auto* label = Box("label", nullptr, {0, 0, 400, 100}, false)->AddComponent<Text>();
    label->text = "<b>Level</b> <color=#FFCC00>2</color>";
    EXPECT_EQ(label->RenderedText(), "Level 2");
    // Bold "Level", the unstyled space between the tags, and the coloured "2".
    EXPECT_EQ(label->Runs().size(), 3u);
    label->upperCase = true;
    EXPECT_EQ(label->RenderedText(), "LEVEL 2");
    label->text = "done";
    EXPECT_EQ(label->RenderedText(), "DONE");
    label->richText = false;
    label->text = "<i>x</i>";
    EXPECT_EQ(label->RenderedText(), "<I>X</I>");
}

TEST_F(TextGraphic, RunColoursAndSizesKeepTheTextsFade) {
    SceneObject* panel = Box("panel", nullptr, {0, 0, 400, 400}, false);
    panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
    auto* label = Box("label", &panel->GetTransform(), {0, 0, 400, 100}, false)->AddComponent<Text>();
    label->fontSize = 30;
    label->color = Color(1, 1, 1, 0.5f);
    label->text = "<color=#FF000080>a</color><size=60>b</size>";
    const auto& runs = label->Runs();
    ASSERT_EQ(runs.size(), 2u);
    // The tag's alpha multiplies in rather than replacing the others: 128/255 * 0.5 * 0.5 is about
    // 0.125. The second run has no colour tag and gets 0.5 * 0.5 = 0.25.
    Color tagged = label->RunColor(runs[0]);
    EXPECT_FLOAT_EQ(tagged.r, 1);
    EXPECT_FLOAT_EQ(tagged.g, 0);
    EXPECT_NEAR(tagged.a, (128 / 255.0f) * 0.25f, 1e-4f); // its own alpha, the text's and the group's
    EXPECT_NEAR(label->RunColor(runs[1]).a, 0.25f, 1e-6f);
    // A run without a size falls back to fontSize, while a size tag replaces it outright.
    EXPECT_EQ(label->RunSize(runs[0]), 30);
    EXPECT_EQ(label->RunSize(runs[1]), 60);
}

TEST_F(TextGraphic, AnOutlineIsDrawnRoundAndUnderTheGlyphsAndFadesWithThem) {
    SceneObject* panel = Box("panel", nullptr, {0, 0, 1080, 1920}, false);
    auto* group = panel->AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    auto* label = Box("label", &panel->GetTransform(), {100, 200, 400, 100}, false)->AddComponent<Text>();
    // One tagged and one untagged run, so the loop below can show that the green of the tag does
    // not leak into the rim.
    label->text = "<color=#00FF00>go</color> now";
    label->outlineWidth = 4;
    label->outlineColor = Color(0, 0, 0.2f, 0.8f);
    ScreenDrawList list;
    Ui().BuildScreenDrawList(list);
    ASSERT_EQ(list.texts.size(), 9u) << "eight rim copies and the text";
    const ScreenText& face = list.texts.back();
    // The items give the drawing order and point into the texts by index, so 8 is the ninth text,
    // the face.
    EXPECT_EQ(list.items.back().index, 8u) << "the glyphs come last, on top of their rim";
    EXPECT_FLOAT_EQ(face.x, 50); // canvas units are two screen pixels here
    EXPECT_EQ(list.runs[face.firstRun].color.g, 1) << "the face keeps its tagged colour";
    // The extents start at the face itself, so a side without a rim copy would leave a distance of
    // 0 in the checks after the loop.
    float left = face.x, right = face.x, low = face.y, high = face.y;
    // Stops before the last text, which is the face.
    for (size_t i = 0; i + 1 < list.texts.size(); ++i) {
        const ScreenText& rim = list.texts[i];
        left = std::min(left, rim.x);
        right = std::max(right, rim.x);
        low = std::min(low, rim.y);
        high = std::max(high, rim.y);
        EXPECT_EQ(rim.runCount, face.runCount);
        // A copy laid out in another width could wrap differently and part from its glyphs.
        EXPECT_FLOAT_EQ(rim.width, face.width);
        // All texts share one list of runs, and each names its own slice by first run and count.
        for (uint32_t r = rim.firstRun; r < rim.firstRun + rim.runCount; ++r) {
            const Color c = list.runs[r].color;
            EXPECT_EQ(c.g, 0) << "every run of the rim in the rim's colour";
            EXPECT_FLOAT_EQ(c.b, 0.2f);
            // 0.8 from the outline colour times 0.5 from the group.
            EXPECT_FLOAT_EQ(c.a, 0.4f) << "the rim fades with the group above";
        }
    }
    EXPECT_FLOAT_EQ(right - face.x, 2); // 4 canvas units at half scale
    EXPECT_FLOAT_EQ(face.x - left, 2);
    EXPECT_FLOAT_EQ(high - face.y, 2);
    EXPECT_FLOAT_EQ(face.y - low, 2);

    label->outlineWidth = 0;
    // The list still holds the nine texts of the first build, so a count of one also shows that
    // building starts it afresh.
    Ui().BuildScreenDrawList(list);
    EXPECT_EQ(list.texts.size(), 1u) << "no outline asked for, none drawn";
    // The outline is switched on again first, so the empty list below comes from the group's alpha
    // alone.
    label->outlineWidth = 4;
    group->alpha = 0;
    Ui().BuildScreenDrawList(list);
    EXPECT_TRUE(list.texts.empty()) << "a faded-out text leaves no rim behind";
}

} // namespace
