/*
 * Covers the text-panel helpers: cutting long texts inside parsed JSON, reading TextPanelParams
 * with its defaults and limits, placing the panel rectangle in a viewport, and measuring and
 * emitting glyph and plain quads. Parameters come from JSON through parseTextPanelParams, whose
 * creditRoll flag selects a second set of defaults. The glyph tests use the shared test font;
 * going by the expected widths, A, B and C advance 10 units, a space advances 5, and '?' has no
 * glyph. Vertices are checked field by field.
 */
#include "text/text_panel.h"

#include <gtest/gtest.h>

#include "panel_test_font.h"
#include "text/text_params.h"

namespace velmora {
namespace {

// creditRoll selects the credit-roll defaults instead of the lower-third ones.
TextPanelParams parse(const char* json, bool creditRoll) {
    return parseTextPanelParams(parseJson(json), creditRoll);
}

// Texts longer than the limit are cut there, wherever they sit in the params, and never inside a
// UTF-8 sequence.
TEST(CutLongTexts, CutsEveryStringAtTheLimitOnACharacterBoundary) {
    struct Case {
        const char* name;
        std::string text;
        size_t limit;
        std::string expected;
        bool cut;
    };
    const std::string euro = "\xE2\x82\xAC"; // three bytes
    // In limit inside a sequence, byte 4 falls on the euro's last byte, so the cut backs up to 2
    // and gives ab. With only one leading byte, the euro ends exactly at 4 and is kept.
    const Case cases[] = {
        {"within the limit", "abcd", 4, "abcd", false},
        {"ascii over the limit", "abcdef", 4, "abcd", true},
        {"limit inside a sequence", "ab" + euro + "cd", 4, "ab", true},
        {"limit after a sequence", "a" + euro + "cd", 4, "a" + euro, true},
        {"empty", "", 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both strings are replaced in place, which relies on the parsed object keeping key order:
        // object[0] is title and object[1] is entries, whose first element's first member is name.
        JsonValue params = parseJson("{\"title\":\"\",\"entries\":[{\"name\":\"\"}],\"size\":3}");
        params.object[0].value.string = c.text;
        params.object[1].value.array[0].object[0].value.string = c.text;
        // The result reports whether anything was cut, and the number size must come through
        // untouched.
        EXPECT_EQ(cutLongTexts(params, c.limit), c.cut);
        EXPECT_EQ(jsonString(jsonGet(params, "title"), "?"), c.expected);
        EXPECT_EQ(jsonString(jsonGet(jsonAt(jsonGet(params, "entries"), 0), "name"), "?"),
                  c.expected);
        EXPECT_EQ(jsonInt(jsonGet(params, "size"), 0), 3);
    }
}

TEST(TextPanelParams, DefaultsDifferPerOverlayAndParamsThatAreNotAnObjectKeepThem) {
    // An array and null are not objects, so every field keeps its overlay default.
    const TextPanelParams lower = parse("[]", false);
    EXPECT_FALSE(lower.creditRoll);
    EXPECT_FLOAT_EQ(lower.x, 0.06f);
    EXPECT_FLOAT_EQ(lower.padding, 18.0f);
    EXPECT_EQ(lower.anchor, "left");
    EXPECT_TRUE(lower.entries.empty());

    const TextPanelParams roll = parse("null", true);
    EXPECT_TRUE(roll.creditRoll);
    EXPECT_FLOAT_EQ(roll.x, 0.5f);
    EXPECT_FLOAT_EQ(roll.y, 0.16f);
    EXPECT_FLOAT_EQ(roll.width, 0.72f);
    EXPECT_FLOAT_EQ(roll.height, 0.68f);
    EXPECT_FLOAT_EQ(roll.padding, 28.0f);
    EXPECT_EQ(roll.anchor, "center");
    EXPECT_EQ(roll.fontPath, "assets/fonts/color/demo_amber_32.json");
    // Without an object there are no entries at all, not even the default ones.
    EXPECT_TRUE(roll.entries.empty());
}

TEST(TextPanelParams, ReadsValuesWithTheirLimits) {
    const TextPanelParams p = parse(R"({
        "fontPath": "", "alpha": 2.5, "subtitleLineSpacing": 0.05, "blockDuration": 0,
        "fadeDuration": -1, "subtitleScale": 0.5, "showLine": 0, "showHeader": false,
        "x": "0.3", "y": 640, "anchor": "right", "mode": "blocks", "align": "center",
        "titleScale": 2, "roleColumnWidth": 200, "panelColor": [0, 0, 0]})",
                                    true);
    // An empty fontPath falls back to the credit-roll default font.
    EXPECT_EQ(p.fontPath, "assets/fonts/color/demo_amber_32.json");
    // Alpha is clamped to 1, the spacing and the block duration are raised to 0.1, and a negative
    // fade becomes 0.
    EXPECT_FLOAT_EQ(p.alpha, 1.0f);
    EXPECT_FLOAT_EQ(p.subtitleLineSpacing, 0.1f);
    EXPECT_FLOAT_EQ(p.blockDuration, 0.1f);
    EXPECT_FLOAT_EQ(p.fadeDuration, 0.0f);
    // One key, two fields.
    EXPECT_FLOAT_EQ(p.subtitleScale, 0.5f);
    EXPECT_FLOAT_EQ(p.creditSubtitleScale, 0.5f);
    // Only a JSON boolean changes a flag; a string is not a number.
    EXPECT_TRUE(p.showLine);
    EXPECT_FALSE(p.showHeader);
    // x given as a string is ignored, which keeps the credit-roll default 0.5; 640 is kept as it
    // is.
    EXPECT_FLOAT_EQ(p.x, 0.5f);
    EXPECT_FLOAT_EQ(p.y, 640.0f);
    EXPECT_EQ(p.anchor, "right");
    EXPECT_EQ(p.mode, "blocks");
    EXPECT_EQ(p.align, "center");
    EXPECT_FLOAT_EQ(p.titleScale, 2.0f);
    EXPECT_FLOAT_EQ(p.roleColumnWidth, 200.0f);
    // A colour with three components leaves the panel alpha at its default of 0.72.
    EXPECT_FLOAT_EQ(p.panelColor.a, 0.72f);
    EXPECT_FLOAT_EQ(p.alpha, 1.0f);
    // A negative alpha clamps to 0.
    EXPECT_FLOAT_EQ(parse(R"({"alpha": -1})", false).alpha, 0.0f);
}

TEST(TextPanelParams, PanelEnabledWinsOverShowPanelWhenItIsABoolean) {
    struct Case {
        const char* json;
        bool expected;
    };
    // A non-boolean panelEnabled is ignored: the string defers to showPanel false, and 0 keeps the
    // default true.
    const Case cases[] = {
        {"{}", true},
        {R"({"showPanel": false})", false},
        {R"({"panelEnabled": true, "showPanel": false})", true},
        {R"({"panelEnabled": false, "showPanel": true})", false},
        {R"({"panelEnabled": "no", "showPanel": false})", false},
        {R"({"panelEnabled": 0})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(parse(c.json, true).panelEnabled, c.expected);
    }
}

TEST(TextPanelParams, ConvertsEscapedNewlinesPerKindOfText) {
    // After JSON decoding, the title holds a literal backslash-n, a real newline and a carriage
    // return, and each of these becomes a space in title and label. In subtitle, the literal
    // escape becomes a newline and a trailing lone backslash stays.
    const TextPanelParams p = parse(
        "{\"title\": \"A\\\\nB\\nC\\rD\", \"label\": \"L\\\\nM\", \"subtitle\": \"S\\\\nT\\\\\", "
        "\"header\": \"H\\\\nI\\\\\\\\n\"}",
        false);
    EXPECT_EQ(p.title, "A B C D");
    EXPECT_EQ(p.label, "L M");
    EXPECT_EQ(p.subtitle, "S\nT\\");
    // A backslash before the escape stays; the escape after it still becomes a newline.
    EXPECT_EQ(p.header, "H\nI\\\n");
}

TEST(TextPanelParams, KeepsCreditEntriesWithTextAndFallsBackToTheDefaultPair) {
    // Entries that are not objects, that have an empty role and name, or whose only field is a
    // non-string name are dropped. A subtitle alone keeps an entry, and the escaped newline in a
    // name becomes a real one.
    const TextPanelParams p = parse(R"({"entries": [
        {"role": "CODE", "name": "ALICE\\nBOB"}, 7, {"role": "", "name": ""},
        {"subtitle": "ONLY SUB"}, {"name": 12}]})",
                                    true);
    ASSERT_EQ(p.entries.size(), 2u);
    EXPECT_EQ(p.entries[0].role, "CODE");
    EXPECT_EQ(p.entries[0].name, "ALICE\nBOB");
    EXPECT_EQ(p.entries[0].subtitle, "");
    EXPECT_EQ(p.entries[1].subtitle, "ONLY SUB");

    // A missing list, a list with no usable entry and a non-array value all fall back to the
    // default pair.
    for (const char* json : {"{}", R"({"entries": [1, {}]})", R"({"entries": "x"})"}) {
        SCOPED_TRACE(json);
        const TextPanelParams d = parse(json, true);
        ASSERT_EQ(d.entries.size(), 2u);
        EXPECT_EQ(d.entries[0].role, "CODE");
        EXPECT_EQ(d.entries[0].name, "NATIVE PLAYER");
        EXPECT_FALSE(d.entries[0].subtitle.empty());
        EXPECT_EQ(d.entries[1].name, "QUORBELL");
        EXPECT_EQ(d.entries[1].subtitle, "DEMO SCENE");
    }
}

TEST(PanelPlacement, FractionsScaleWithTheViewportAndAnchorsShiftTheLeftEdge) {
    struct Case {
        const char* json;
        PanelRect expected;
    };
    // In a 1000 x 500 viewport, values up to 1 are fractions. The first case gives x = 0.5 x 1000
    // = 500 minus half the width, 250, for center, and a height of 0.2 x 500 = 100. A right anchor
    // subtracts the whole width: 1000 - 200 = 800. The capitalised anchor is not matched, so the
    // left edge stays at 500, with the default y of 370 and height of 80.
    const Case cases[] = {
        {R"({"x": 0.5, "anchor": "center", "width": 0.5, "y": 0.1, "height": 0.2})",
         {250.0f, 50.0f, 500.0f, 100.0f}},
        {R"({"x": 640, "width": 0.5, "y": 0, "height": 1})", {640.0f, 0.0f, 500.0f, 500.0f}},
        {R"({"x": 1, "anchor": "right", "width": 200, "y": -10, "height": 30})",
         {800.0f, -10.0f, 200.0f, 30.0f}},
        {R"({"x": 0.5, "anchor": "Center", "width": 100})", {500.0f, 370.0f, 100.0f, 80.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const PanelRect r = placePanel(parse(c.json, false), 1000.0f, 500.0f);
        EXPECT_FLOAT_EQ(r.x, c.expected.x);
        EXPECT_FLOAT_EQ(r.y, c.expected.y);
        EXPECT_FLOAT_EQ(r.w, c.expected.w);
        EXPECT_FLOAT_EQ(r.h, c.expected.h);
    }
}

TEST(PanelText, MeasuresTheWidestLineWithTracking) {
    const ColorFont font = test::makePanelTestFont();
    TextPanelParams p; // tracking -0.5
    struct Case {
        const char* text;
        float scale;
        float expected;
    };
    // Width is the sum of the scaled advances plus the unscaled tracking once between each pair of
    // glyphs. AB is 10 + 10 - 0.5 = 19.5, at scale 2 it is 40 - 0.5 = 39.5, and A B is 25 - 1 =
    // 24. Each newline starts a new line, and the widest line, ABC at 29, sets the width.
    const Case cases[] =
        {
            {"AB", 1.0f, 19.5f},  {"A B", 1.0f, 24.0f},
            {"A?B", 1.0f, 19.5f}, // bytes without a glyph are skipped
            {"AB", 2.0f, 39.5f},  {"A\nABC\nB", 1.0f, 29.0f},
            {"", 1.0f, 0.0f},     {"??", 1.0f, 0.0f},
            {" ", 1.0f, 5.0f},
        };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FLOAT_EQ(measurePanelText(font, p, c.text, c.scale), c.expected);
    }
    p.tracking = -20.0f; // a line cannot measure below zero
    EXPECT_FLOAT_EQ(measurePanelText(font, p, "AB", 1.0f), 0.0f);
}

TEST(PanelText, DrawsOneQuadPerGlyphAndStepsLines) {
    const ColorFont font = test::makePanelTestFont();
    TextPanelParams p;
    p.tracking = 1.0f;
    p.lineSpacing = 1.5f;
    const ColorValue tint{0.1f, 0.2f, 0.3f, 0.4f};
    std::vector<PanelVertex> out;
    // The arguments after the text are x, y, scale, tint, alpha and line spacing; a spacing of -1
    // lets the params' lineSpacing apply.
    drawPanelText(out, font, p, "A?B\n C", 100.0f, 50.0f, 2.0f, tint, 0.5f, -1.0f);
    // Three glyph quads of six vertices each; '?', the newline and the space emit nothing.
    ASSERT_EQ(out.size(), 18u);
    // 'A': a 20 x 40 quad, top edge at vMax.
    const PanelVertex expectedA[6] = {
        {100, 50, 0.0f, 1.0f, 0.5f, 0.1f, 0.2f, 0.3f, 0.4f, 1.0f},
        {120, 50, 0.25f, 1.0f, 0.5f, 0.1f, 0.2f, 0.3f, 0.4f, 1.0f},
        {120, 90, 0.25f, 0.5f, 0.5f, 0.1f, 0.2f, 0.3f, 0.4f, 1.0f},
        {100, 50, 0.0f, 1.0f, 0.5f, 0.1f, 0.2f, 0.3f, 0.4f, 1.0f},
        {120, 90, 0.25f, 0.5f, 0.5f, 0.1f, 0.2f, 0.3f, 0.4f, 1.0f},
        {100, 90, 0.0f, 0.5f, 0.5f, 0.1f, 0.2f, 0.3f, 0.4f, 1.0f},
    };
    // Vertices follow the two-triangle order top-left, top-right, bottom-right, then top-left,
    // bottom-right, bottom-left; mode 1 marks glyph vertices.
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(out[i].x, expectedA[i].x);
        EXPECT_FLOAT_EQ(out[i].y, expectedA[i].y);
        EXPECT_FLOAT_EQ(out[i].u, expectedA[i].u);
        EXPECT_FLOAT_EQ(out[i].v, expectedA[i].v);
        EXPECT_FLOAT_EQ(out[i].alpha, 0.5f);
        EXPECT_TRUE(test::sameColor(out[i], tint));
        EXPECT_FLOAT_EQ(out[i].mode, 1.0f);
    }
    // '?' has no glyph and does not advance: 'B' follows 'A' by 2 x 10 + 1.
    EXPECT_FLOAT_EQ(out[6].x, 121.0f);
    EXPECT_FLOAT_EQ(out[6].u, 0.25f);
    // The newline returns to x and steps by lineH x scale x max(lineSpacing, 1.08) = 60; the
    // space advances by 2 x 5 + 1.
    EXPECT_FLOAT_EQ(out[12].x, 111.0f);
    EXPECT_FLOAT_EQ(out[12].y, 110.0f);

    out.clear();
    drawPanelText(out, font, p, "A\nA", 0.0f, 0.0f, 1.0f, tint, 1.0f, 2.0f);
    ASSERT_EQ(out.size(), 12u);
    EXPECT_FLOAT_EQ(out[6].y, 40.0f); // an explicit spacing scales the cell height

    for (float alpha : {0.0f, -1.0f}) {
        out.clear();
        // Zero or negative alpha emits no vertices, and so does the zero scale below.
        drawPanelText(out, font, p, "ABC", 0.0f, 0.0f, 1.0f, tint, alpha, -1.0f);
        EXPECT_TRUE(out.empty());
    }
    drawPanelText(out, font, p, "ABC", 0.0f, 0.0f, 0.0f, tint, 1.0f, -1.0f);
    EXPECT_TRUE(out.empty());
}

TEST(PanelQuad, AppendsTwoTrianglesOnlyForAVisibleArea) {
    const ColorValue color{1.0f, 0.5f, 0.25f, 0.75f};
    std::vector<PanelVertex> out;
    pushPanelQuad(out, 10.0f, 20.0f, 30.0f, 40.0f, color, 0.5f);
    ASSERT_EQ(out.size(), 6u);
    // The arguments are x, y, width, height, colour and alpha. The corners come out in the same
    // order as the glyph quads, with mode 0 and zero texture coordinates.
    const float corners[6][2] = {{10, 20}, {40, 20}, {40, 60}, {10, 20}, {40, 60}, {10, 60}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(out[i].x, corners[i][0]);
        EXPECT_FLOAT_EQ(out[i].y, corners[i][1]);
        EXPECT_FLOAT_EQ(out[i].mode, 0.0f);
        EXPECT_FLOAT_EQ(out[i].u, 0.0f);
        EXPECT_FLOAT_EQ(out[i].alpha, 0.5f);
        EXPECT_TRUE(test::sameColor(out[i], color));
    }
    out.clear();
    // Zero width, negative height and zero alpha each append nothing.
    pushPanelQuad(out, 0, 0, 0, 10, color, 1);
    pushPanelQuad(out, 0, 0, 10, -1, color, 1);
    pushPanelQuad(out, 0, 0, 10, 10, color, 0);
    EXPECT_TRUE(out.empty());
}

} // namespace
} // namespace velmora
