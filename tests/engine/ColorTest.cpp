/*
 * Checks turning colors into hex text and back, and blending between them. Formatting clamps and
 * rounds each channel to a byte. Parsing accepts a hash with six or eight digits or a color name,
 * and reports failure through its return value with the output left as it was.
 */
#include "engine/math/Color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ew {

TEST(Color, HexRoundsEachChannelAndClamps) {
    struct Case { Color color; const char* rgb; const char* rgba; };
    // A channel is clamped to 0..1, scaled by 255 and rounded: 0.9216 gives 235.008, so 235 or EB,
    // and 0.498 gives 126.99, so 127 or 7F. NaN comes out as 0.
    const Case cases[] = {
        {Color::white, "#FFFFFF", "#FFFFFFFF"},
        {Color::clear, "#000000", "#00000000"},
        {Color::yellow, "#FFEB04", "#FFEB04FF"},
        {{1.f, 0.9216f, 0.0157f, 1.f}, "#FFEB04", "#FFEB04FF"}, // the message list's base yellow
        {{0.5f, 0.5f, 0.5f, 0.5f}, "#808080", "#80808080"},      // 127.5 rounds up
        {{0.498f, 0.502f, 0.f, 1.f}, "#7F8000", "#7F8000FF"},
        {{-1.f, 2.f, std::numeric_limits<float>::quiet_NaN(), 1.f}, "#00FF00", "#00FF00FF"},
        {{10.f / 255.f, 171.f / 255.f, 205.f / 255.f, 1.f}, "#0AABCD", "#0AABCDFF"}, // upper-case letters
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColorToHex(c.color), c.rgb);
        EXPECT_EQ(ColorToHexRGBA(c.color), c.rgba);
    }
}

TEST(Color, ParsesHexAndRichTextNames) {
    struct Case { const char* text; Color expected; };
    // Six digits imply alpha 1, and letter case matters neither in digits nor in names.
    const Case cases[] = {
        {"#FF4040", {1.f, 64.f / 255.f, 64.f / 255.f, 1.f}},
        {"#57d957", {87.f / 255.f, 217.f / 255.f, 87.f / 255.f, 1.f}},
        {"#ffffffff", Color::white},
        {"#C0C0C080", {192.f / 255.f, 192.f / 255.f, 192.f / 255.f, 128.f / 255.f}},
        {"cyan", Color::cyan},
        {"Red", Color::red},
        {"yellow", {1.f, 1.f, 0.f, 1.f}}, // rich text's yellow is the pure one
        {"grey", {128.f / 255.f, 128.f / 255.f, 128.f / 255.f, 1.f}},
        {"orange", {1.f, 165.f / 255.f, 0.f, 1.f}},
    };
    for (const Case& c : cases) {
        Color parsed = Color::clear;
        ASSERT_TRUE(ParseHtmlColor(c.text, parsed)) << c.text;
        EXPECT_TRUE(Approximately(parsed, c.expected)) << c.text << " gave " << ColorToHexRGBA(parsed);
    }
}

TEST(Color, RejectsBadTextAndLeavesOutputAlone) {
    // The text has to match as a whole, so a space at either end or extra letters after a name
    // make it fail.
    for (const char* text : {"", "#", "#FFF", "#FFFFF", "#FFFFFFF", "#GGGGGG", "#FFFFFF ", " #FFFFFF", "FFFFFF",
                             "reddish", "#FFFFFFFFF", "#12 456"}) {
        // A distinct start value shows up a parser that writes channels before it finds the error.
        Color parsed = Color::magenta;
        EXPECT_FALSE(ParseHtmlColor(text, parsed)) << '"' << text << '"';
        EXPECT_EQ(parsed, Color::magenta) << text;
    }
}

TEST(Color, HexRoundTripsThroughParse) {
    // Written in capitals because ColorToHex produces capitals.
    for (const char* text : {"#000000", "#FFEB04", "#0AABCD", "#7F8081"}) {
        Color parsed;
        ASSERT_TRUE(ParseHtmlColor(text, parsed));
        EXPECT_EQ(ColorToHex(parsed), text);
    }
}

TEST(Color, LerpClampsUnlessAskedNotTo) {
    EXPECT_EQ(Lerp(Color::black, Color::white, 0.5f), Color(0.5f, 0.5f, 0.5f, 1.f));
    EXPECT_EQ(Lerp(Color::red, Color::blue, 2.f), Color::blue);
    EXPECT_EQ(Lerp(Color::red, Color::blue, -1.f), Color::red);
    // A factor of 2 goes twice the way: 0 + 2 * 0.5 = 1 in red and alpha.
    EXPECT_EQ(LerpUnclamped(Color::clear, Color(0.5f, 0.f, 0.f, 0.5f), 2.f), Color(1.f, 0.f, 0.f, 1.f));
    EXPECT_NE(Color::gray, Color::white);
    EXPECT_EQ(Color::gray, Color::grey);
}

} // namespace ew
