/*
 * Tests the parsing of bitmap font JSON into a table of seven row values per character code, and
 * the parsing of bitmap text parameters and text texels. The cases check which elements count, how
 * numbers truncate and saturate, that codes out of range allocate nothing, and the default each
 * parameter falls back to.
 */
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/bitmap_font.h"
#include "text/bitmap_text.h"

namespace velmora {
namespace {

// Seven rows make a valid glyph, so element() wraps any code text in an otherwise valid element.
const char* kSevenRows = R"("rows": [1, 2, 3, 4, 5, 6, 7])";

std::string element(const std::string& code) {
    return "{\"code\": " + code + ", " + kSevenRows + "}";
}

TEST(BitmapFontParse, AcceptedElementsAndTexels) {
    const BitmapFontTexels font = parseBitmapFont(R"([
        {"code": 65, "rows": [1, 2, 3, 4, 5, 6, 7, 8]},
        {"code": 66.9, "rows": [9, "x", 9, 9, 9, 9, 9]},
        {"code": 66, "rows": [7, 7, 7, 7, 7, 7, 7], "name": "B"},
        {"code": 70, "rows": [1, 2, 3, 4, 5, 6]},
        {"code": -1, "rows": [1, 2, 3, 4, 5, 6, 7]},
        {"code": "67", "rows": [1, 2, 3, 4, 5, 6, 7]},
        {"rows": [1, 2, 3, 4, 5, 6, 7]},
        {"code": 68, "rows": "1234567"},
        {"code": 9.5, "rows": [2.9, -2.9, 1e12, -1e12, 0, 0, 0]}
    ])");
    // 65, 66 twice and 9: duplicates are counted, skipped elements are not.
    EXPECT_EQ(font.glyphCount, 4);
    // Skipped elements do not raise maxCode either: -1 and "67" are dropped, so 66 is the highest
    // code and the table holds 67 codes of 7 rows.
    EXPECT_EQ(font.maxCode, 66);
    ASSERT_EQ(font.texels.size(), 67u * 7u);
    // Each code's rows start at code * 7, so code 65 begins at 455.
    for (int32_t k = 0; k < 7; ++k)
        EXPECT_EQ(font.texels[455 + k], k + 1);                            // the 8th row is ignored
    for (int32_t k = 0; k < 7; ++k) EXPECT_EQ(font.texels[66 * 7 + k], 7); // the later 66 wins
    // Rows truncate toward zero and saturate at 32 bits.
    const std::vector<int32_t> nine(font.texels.begin() + 63, font.texels.begin() + 70);
    // Code 9.5 truncates to 9, whose rows are texels 63 to 69.
    EXPECT_EQ(nine, (std::vector<int32_t>{2, -2, 2147483647, -2147483647 - 1, 0, 0, 0}));
    // Codes no element defines hold 0.
    EXPECT_EQ(font.texels[10 * 7], 0);
    // 64 * 7 + 6 is the last row of code 64, which lies between defined codes.
    EXPECT_EQ(font.texels[64 * 7 + 6], 0);
}

TEST(BitmapFontParse, HostileCodesAreSkippedWithoutHugeAllocations) {
    struct Case {
        const char* code;
        bool accepted;
    };
    // Only codes from 0 to 1114111, the last Unicode code point, are kept after truncation; larger
    // values, negatives, nan and inf are rejected before any table is sized.
    const Case cases[] = {
        {"2147483647", false}, {"2147483648", false}, {"4294967296", false},
        {"1e300", false},      {"1114112", false},    {"-0.5", true}, // truncates to 0
        {"-1", false},         {"nan", false},        {"inf", false},
        {"1114111", true}, // the last code point is still allowed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const BitmapFontTexels font = parseBitmapFont("[" + element(c.code) + "]");
        EXPECT_EQ(font.glyphCount, c.accepted ? 1 : 0);
        if (!c.accepted) {
            EXPECT_TRUE(font.texels.empty());
        }
    }
    // A skipped hostile code does not raise maxCode for the glyphs that are accepted.
    const BitmapFontTexels mixed =
        parseBitmapFont("[" + element("3") + "," + element("2147483647") + "]");
    EXPECT_EQ(mixed.maxCode, 3);
    // Codes 0 to 3 at 7 rows each make 28 texels.
    EXPECT_EQ(mixed.texels.size(), 28u);
}

TEST(BitmapFontParse, NoFontFromMalformedFiles) {
    for (const char* text :
         {"", "{\"code\": 65}", "42", "[]", "[1, 2, 3]", "[{\"code\": 65, \"rows\": [1]}]"}) {
        SCOPED_TRACE(text);
        const BitmapFontTexels font = parseBitmapFont(text);
        EXPECT_EQ(font.glyphCount, 0);
        EXPECT_TRUE(font.texels.empty());
    }
}

TEST(BitmapTextParams, Reading) {
    struct Case {
        const char* json;
        std::string text;
        std::array<float, 4> textColor;
        std::array<float, 4> bgColor;
        float scale;
    };
    // null gives every default: HELLO, white text, a transparent background and scale 8. The JSON
    // escape turns A\\nB into a backslash and an n, not a newline. A colour with fewer than four
    // entries is ignored whole; with four or more, only the first four are read and a non-number
    // keeps that channel's default. Scale is taken even when negative, and an object colour is
    // ignored.
    const Case cases[] = {
        {"null", "HELLO", {1, 1, 1, 1}, {0, 0, 0, 0}, 8.0f},
        {R"({"text": "", "scale": 3})", "", {1, 1, 1, 1}, {0, 0, 0, 0}, 3.0f},
        {R"({"text": "A\\nB", "textColor": [0.5, 0.25, 0]})",
         "A\\nB",
         {1, 1, 1, 1},
         {0, 0, 0, 0},
         8.0f},
        {R"({"textColor": [0.5, "x", 0, 0.5, 9], "bgColor": [0.1, null, 0.3, "a"]})",
         "HELLO",
         {0.5f, 1, 0, 0.5f},
         {0.1f, 0, 0.3f, 0},
         8.0f},
        {R"({"scale": -4, "textColor": {"r": 0}})", "HELLO", {1, 1, 1, 1}, {0, 0, 0, 0}, -4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const BitmapTextParams p = parseBitmapTextParams(parseJson(c.json));
        EXPECT_EQ(p.text, c.text);
        EXPECT_EQ(p.textColor, c.textColor);
        EXPECT_EQ(p.bgColor, c.bgColor);
        EXPECT_FLOAT_EQ(p.scale, c.scale);
        EXPECT_EQ(p.textTexture, 0u);
    }
}

TEST(BitmapTextParams, StringTexels) {
    const std::string longText(600, 'Q');
    struct Case {
        std::string text;
        int32_t length;
    };
    // The 600-character text is cut to 512; the byte 0xE9 keeps its unsigned value 233 instead of
    // going negative.
    const Case cases[] = {{"", 0}, {"AB", 2}, {longText, 512}, {std::string("\xE9\x01", 2), 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        const auto texels = bitmapTextTexels(c.text);
        EXPECT_EQ(bitmapTextLength(c.text), c.length);
        for (int32_t i = 0; i < kBitmapTextCapacity; ++i) {
            // Positions past the text's length hold 32, the space code.
            const int32_t expected = i < c.length ? static_cast<unsigned char>(c.text[i]) : 32;
            ASSERT_EQ(texels[i], expected) << "texel " << i;
        }
    }
}

} // namespace
} // namespace velmora
