#include "text/lower_third.h"

#include <gtest/gtest.h>

#include "panel_test_font.h"

namespace velmora {
namespace {

constexpr float kW = 1000.0f;
constexpr float kH = 500.0f;

// A panel in pixels with every optional part switched off unless a test turns it on.
TextPanelParams bareLowerThird(const std::string& overrides) {
    const char* base = R"({"x": 100, "y": 300, "width": 400, "height": 120, "padding": 10,
        "label": "", "title": "", "subtitle": "", "showLine": false, "accentWidth": 0,
        "panelColor": [0.1, 0.2, 0.3, 0.5]})";
    return parseTextPanelParams(test::mergeJson(base, overrides), false);
}

std::vector<PanelVertex> build(const TextPanelParams& p, float t) {
    const ColorFont font = test::makePanelTestFont();
    std::vector<PanelVertex> out;
    buildLowerThird(p, font, t, kW, kH, out);
    return out;
}

TEST(LowerThird, EntersBySlidingAndFading) {
    struct Case {
        const char* enter;
        float t;
        float expectedX;
        float expectedAlpha; // 0: nothing is drawn
    };
    // enterDuration 0.55 by default; at half of it the smoothstep is exactly 0.5.
    const Case cases[] = {
        {"slide-left", 0.0f, 0.0f, 0.0f},
        {"slide-left", 0.275f, 100.0f - 0.5f * kW * 0.35f, 0.5f},
        {"slide-left", 0.55f, 100.0f, 1.0f},
        {"slide-left", 9.0f, 100.0f, 1.0f},
        {"slide-right", 0.275f, 100.0f + 0.5f * kW * 0.35f, 0.5f},
        {"none", 0.0f, 100.0f, 1.0f},
        {"fade", 0.275f, 100.0f, 0.5f},
        {"fade", 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.enter) + " t=" + std::to_string(c.t));
        const std::string overrides = std::string(R"({"enter": ")") + c.enter + "\"}";
        const std::vector<PanelVertex> out = build(bareLowerThird(overrides), c.t);
        if (c.expectedAlpha == 0.0f) {
            EXPECT_TRUE(out.empty());
            continue;
        }
        ASSERT_EQ(out.size(), 6u);
        EXPECT_NEAR(out[0].x, c.expectedX, 1e-3f);
        EXPECT_FLOAT_EQ(out[0].y, 300.0f);
        EXPECT_FLOAT_EQ(out[2].x - out[0].x, 400.0f);
        EXPECT_FLOAT_EQ(out[2].y, 420.0f);
        EXPECT_NEAR(out[0].alpha, c.expectedAlpha, 1e-5f);
    }
}

TEST(LowerThird, ZeroEnterDurationIsFullyVisibleAtOnceAndAlphaScalesEverything) {
    const std::vector<PanelVertex> out =
        build(bareLowerThird(R"({"enterDuration": 0, "alpha": 0.4})"), 0.0f);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_FLOAT_EQ(out[0].x, 100.0f);
    EXPECT_FLOAT_EQ(out[0].alpha, 0.4f);
}

TEST(LowerThird, DrawsAccentRulesLabelTitleAndSubtitleInOrder) {
    const TextPanelParams p = bareLowerThird(R"({"enter": "none", "accentWidth": 8,
        "showLine": true, "label": "AB", "title": "ABC", "subtitle": "A", "labelScale": 1,
        "titleScale": 1, "subtitleScale": 1, "tracking": 0,
        "accentColor": [1, 0, 0, 1], "lineColor": [0, 1, 0, 1], "labelColor": [0, 0, 1, 1]})");
    const std::vector<PanelVertex> out = build(p, 0.0f);
    // panel, accent, two rules, label box: 5 solid quads; 2 + 3 + 1 glyphs.
    ASSERT_EQ(out.size(), (5u + 6u) * 6u);
    const PanelVertex& accent = out[6];
    EXPECT_TRUE(test::sameColor(accent, p.accentColor));
    EXPECT_FLOAT_EQ(accent.x, 100.0f);
    EXPECT_FLOAT_EQ(out[8].x, 108.0f);
    // The rules start after the accent: the bottom one 2 px high at full alpha, the top one
    // 1 px at 0.55.
    EXPECT_FLOAT_EQ(out[12].x, 108.0f);
    EXPECT_FLOAT_EQ(out[12].y, 418.0f);
    EXPECT_FLOAT_EQ(out[14].x, 500.0f);
    EXPECT_FLOAT_EQ(out[18].y, 300.0f);
    EXPECT_FLOAT_EQ(out[20].y, 301.0f);
    EXPECT_FLOAT_EQ(out[18].alpha, 0.55f);
    // Label box around the label text at (textX, py + pad x 0.55) = (118, 305.5).
    const PanelVertex& box = out[24];
    EXPECT_TRUE(test::sameColor(box, p.labelColor));
    EXPECT_FLOAT_EQ(box.x, 111.0f);
    EXPECT_FLOAT_EQ(box.y, 302.5f);
    EXPECT_FLOAT_EQ(out[26].x - box.x, 20.0f + 14.0f);
    EXPECT_FLOAT_EQ(out[26].y - box.y, 26.0f);
    EXPECT_FLOAT_EQ(out[30].x, 118.0f);
    EXPECT_FLOAT_EQ(out[30].y, 305.5f);
    EXPECT_FLOAT_EQ(out[30].alpha, 0.9f);
    // Title below the label height (20 x 0.82), subtitle 0.92 title heights lower.
    EXPECT_FLOAT_EQ(out[42].y, 310.0f + 16.4f);
    EXPECT_FLOAT_EQ(out[42].alpha, 1.0f);
    EXPECT_FLOAT_EQ(out[60].y, 326.4f + 18.4f);
    EXPECT_FLOAT_EQ(out[60].alpha, 0.88f);
}

TEST(LowerThird, ABlankLabelKeepsItsHeightButDrawsNoBox) {
    const TextPanelParams p =
        bareLowerThird(R"({"enter": "none", "label": "   ", "title": "A", "labelScale": 1})");
    const std::vector<PanelVertex> out = build(p, 0.0f);
    ASSERT_EQ(out.size(), 12u); // the panel and the title glyph only
    EXPECT_FLOAT_EQ(out[6].y, 310.0f + 16.4f);

    const std::vector<PanelVertex> noLabel =
        build(bareLowerThird(R"({"enter": "none", "title": "A"})"), 0.0f);
    ASSERT_EQ(noLabel.size(), 12u);
    EXPECT_FLOAT_EQ(noLabel[6].y, 310.0f);
}

TEST(LowerThird, AMultiLineSubtitleIsPulledUpToEndInsideThePanel) {
    // Defaults: title 1.55, subtitle 0.95 with spacing 1.08, padding 18, panel 0.16 x 500 = 80.
    const TextPanelParams p = parseTextPanelParams(
        parseJson(R"({"enter": "none", "label": "", "title": "A", "subtitle": "A\\nB"})"), false);
    const std::vector<PanelVertex> out = build(p, 0.0f);
    const std::vector<PanelVertex> subtitle = test::quadsOf(out, 1.0f, p.textTint);
    ASSERT_EQ(subtitle.size(), 3u); // title A, subtitle A and B
    const float py = 0.74f * kH, panelH = 0.16f * kH;
    const float subtitleH = 20.0f * 0.95f + 20.0f * 0.95f * 1.08f;
    const float below = py + 18.0f + 20.0f * 1.55f * 0.92f;
    const float bottomAligned = py + panelH - 18.0f - subtitleH;
    ASSERT_LT(bottomAligned, below);
    EXPECT_NEAR(subtitle[1].y, bottomAligned, 1e-3f);
    EXPECT_NEAR(subtitle[2].y, bottomAligned + 20.0f * 0.95f * 1.08f, 1e-3f);

    // In a tall panel the subtitle simply follows the title.
    const TextPanelParams tall = parseTextPanelParams(
        parseJson(R"({"enter": "none", "label": "", "title": "A", "subtitle": "A\\nB",
                      "height": 300})"),
        false);
    const std::vector<PanelVertex> tallOut = build(tall, 0.0f);
    EXPECT_NEAR(test::quadsOf(tallOut, 1.0f, tall.textTint)[1].y, below, 1e-3f);
}

} // namespace
} // namespace velmora
