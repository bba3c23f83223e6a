/*
 * Checks rich text parsing and the text layout built on it. The parsing tests call free functions
 * and need no device; the layout tests put Text on fixture widgets and read back lines, preferred
 * sizes and stacked rectangles. Markup counts only when a tag is valid and properly closed,
 * otherwise it stays as visible characters, and that decides both the lengths and the room a line
 * takes. The expected sizes follow from a line height of 1.15 times the font size and a character
 * width of half of it.
 */
#include "UiFixture.h"

#include "engine/input/Utf8.h"

namespace ew::uitest {
namespace {

// Lengths count characters, not bytes, so each accented letter counts once. markupLength covers
// the whole string including its tags, whether or not they are accepted.
TEST(RichTextTest, PlainAndMarkupLengths) {
    struct Case {
        const char* text;
        const char* plain;
        size_t markupLength;
    };
    // Tags must nest. In the crossed case only the inner i pair matches, so both b tags remain as
    // text. Sizes above 0 up to and including 512 are accepted, and a refused tag leaves its
    // closing tag visible too.
    Case cases[] = {
        {"plain", "plain", 5},
        {"<color=yellow>Axe</color> has been dismantled", "Axe has been dismantled", 45},
        {"<color=#57D957>Bob:</color> hi", "Bob: hi", 30},
        {"<color=#FFEB04AA>x</color>", "x", 26},
        {"<b>bold</b> <i>it</i> <size=20>big</size>", "bold it big", 41},
        {"<b><i>both</i></b>", "both", 18},
        {"<color=nonsense>x</color>", "<color=nonsense>x</color>", 25}, // unknown colour: not markup
        {"<color=red>never closed", "<color=red>never closed", 23},
        {"stray </b> close", "stray </b> close", 16},
        {"<b>crossed <i>tags</b></i>", "<b>crossed tags</b>", 26},
        {"a < b > c", "a < b > c", 9},
        {"<size=0>zero</size>", "<size=0>zero</size>", 19},
        {"<size=512>tall</size>", "tall", 21},
        {"<size=512.5>too tall</size>", "<size=512.5>too tall</size>", 27},
        {"<size=100000000000000000000000000000000000000>x</size>",
         "<size=100000000000000000000000000000000000000>x</size>", 54},
        {"Gathered <color=#FFEB04>Stone</color> x 3", "Gathered Stone x 3", 41},
        {"héllo <b>wörld</b>", "héllo wörld", 18},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StripRichText(c.text), c.plain);
        EXPECT_EQ(PlainLength(c.text), utf8::Length(c.plain));
        EXPECT_EQ(MarkupLength(c.text), c.markupLength);
    }
}

TEST(RichTextTest, RunsCarryColourSizeAndStyle) {
    // Style changes nest: c takes size 30 but keeps the red around it, and d is back to the base
    // style once both tags close. The alpha byte 80 is hexadecimal, so it is 128 of 255.
    auto runs = ParseRichText("a<color=red>b<size=30>c</size></color><b>d</b><color=#00FF0080>e</color>",
                              TextStyle{Color::white, 14.f});
    std::vector<TextRun> expected = {
        {"a", Color::white, 14.f, false, false},
        {"b", Color(1, 0, 0, 1), 14.f, false, false},
        {"c", Color(1, 0, 0, 1), 30.f, false, false},
        {"d", Color::white, 14.f, true, false},
        {"e", Color(0, 1, 0, 128.f / 255.f), 14.f, false, false},
    };
    // Stops the test on a wrong count, as the loop would otherwise read past the end of expected.
    ASSERT_EQ(runs.size(), expected.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].text, expected[i].text);
        EXPECT_TRUE(Approximately(runs[i].color, expected[i].color)) << i;
        EXPECT_EQ(runs[i].size, expected[i].size);
        EXPECT_EQ(runs[i].bold, expected[i].bold);
    }
    // With markup off the tags are just text.
    auto raw = ParseRichText("<b>x</b>", TextStyle{}, false);
    ASSERT_EQ(raw.size(), 1u);
    EXPECT_EQ(raw[0].text, "<b>x</b>");
}

using TextTest = UiTest;

TEST_F(TextTest, PreferredHeightCountsLinesAndSizes) {
    SceneObject& o = Widget("Label", nullptr, {0, 0}, {100, 20});
    Text& text = o.AddComponent<Text>();
    text.SetFontSize(10.f);
    // Empty text takes no height at all, not one blank line.
    EXPECT_FLOAT_EQ(text.PreferredHeight(), 0.f);
    text.SetText("one line");
    EXPECT_FLOAT_EQ(text.PreferredHeight(), 11.5f);
    text.SetText("two\nlines");
    EXPECT_FLOAT_EQ(text.PreferredHeight(), 23.f);
    // 100 wide at 5 per character: 20 characters a line, broken between words.
    text.SetText("the quick brown fox jumps over the lazy dog");
    // The first two lines have 19 characters, 95 units wide. Adding the next word would need 25
    // and 23 characters, over the limit of 20.
    EXPECT_EQ(text.Lines(), (std::vector<std::string>{"the quick brown fox", "jumps over the lazy", "dog"}));
    EXPECT_FLOAT_EQ(text.PreferredHeight(), 34.5f);
    // A bigger size in a line makes that line taller; markup takes no room.
    text.SetText("<size=20>big</size>\nsmall");
    EXPECT_FLOAT_EQ(text.PreferredHeight(), 23.f + 11.5f);
    // The widest line decides: "big" is 3 x 10 = 30, while "small" is 5 x 5 = 25.
    EXPECT_FLOAT_EQ(text.PreferredWidth(), 30.f);
    text.SetLineSpacing(2.f);
    // Spacing multiplies the whole height of 34.5, including the only gap-free case of a last
    // line.
    EXPECT_FLOAT_EQ(text.PreferredHeight(), 69.f);
}

// A size this large is close to the biggest float, about 3.4e38, so multiplying it by the line
// height could give infinity and spoil every layout that adds it up.
TEST_F(TextTest, AHugeSizeTagInATypedLineKeepsTheLayoutFinite) {
    SceneObject& o = Widget("ChatLine", nullptr, {0, 0}, {400, 20});
    Text& text = o.AddComponent<Text>();
    text.SetFontSize(10.f);
    text.SetText("<color=#57D957>Bob:</color> <size=300000000000000000000000000000000000000>hi</size>");
    EXPECT_TRUE(std::isfinite(text.PreferredHeight()));
    EXPECT_TRUE(std::isfinite(text.PreferredWidth()));
    EXPECT_LT(text.PreferredHeight(), 100.f); // shown as written, at the line's own size
}

TEST_F(TextTest, LayoutGroupStacksByPreferredHeight) {
    SceneObject& list = Widget("List", nullptr, {0, 0}, {200, 300});
    auto& group = list.AddComponent<VerticalLayoutGroup>();
    group.SetSpacing(2.f);
    SceneObject& first = Widget("First", &list);
    first.AddComponent<LayoutElement>().SetPreferredHeight(16.f);
    SceneObject& second = Widget("Second", &list);
    Text& t = second.AddComponent<Text>();
    t.SetFontSize(20.f);
    t.SetText("x");
    // Apply runs the layout at once, so the rectangles can be read without a frame.
    group.Apply();
    // The list spans 210..510 in y; rows go down from its top.
    EXPECT_EQ(first.GetComponent<RectNode>()->ScreenRect(), Rect(540, 494, 200, 16));
    // The second row starts below the first and the gap: 510 - 16 - 2 = 492. Its height comes from
    // its text, 20 x 1.15 = 23.
    EXPECT_FLOAT_EQ(second.GetComponent<RectNode>()->ScreenRect().yMax(), 492.f);
    EXPECT_FLOAT_EQ(second.GetComponent<RectNode>()->Size().y, 23.f);
    group.SetFitHeightToContent(true);
    group.Apply();
    // The content is 16 + 2 + 23 = 41 high, and the list takes that in place of its 300.
    EXPECT_FLOAT_EQ(list.GetComponent<RectNode>()->Size().y, 41.f);
}

} // namespace
} // namespace ew::uitest
