/*
 * Tests the credit roll in two layers. The first is the pure timing functions: the overall fade in
 * and out (creditRollFade), which entry a block-mode roll shows and how faded it is
 * (creditBlockAt), and the wrapped scroll offset (creditScrollOffset). The second is
 * buildCreditRoll, which writes panel, rule, header, role, name and subtitle quads into a vertex
 * list. The roll and names helpers build every layout case from one pixel-sized base panel. Quads
 * are told apart by the distinct tint of each text kind, so their positions and alphas can be
 * checked against arithmetic on the base numbers.
 */
#include "text/credit_roll.h"

#include <cmath>

#include <gtest/gtest.h>

#include "panel_test_font.h"

namespace velmora {
namespace {

// Viewport size passed to every build. Only the fractional-padding case depends on it, through the
// shorter side of 500.
constexpr float kW = 1000.0f;
constexpr float kH = 500.0f;

TEST(CreditRollTiming, FadesInAndOutWithTheEffect) {
    struct Case {
        float t, duration, fadeDuration, expected;
    };
    // Fade rises linearly over the first fadeDuration seconds and falls over the last. For
    // example, t = 0.175 is halfway through the 0.35 ramp, giving 0.5. Times outside [0, duration]
    // give 0, and a zero fade gives full strength from t = 0.
    const Case cases[] = {
        {0.0f, 10.0f, 0.35f, 0.0f},
        {10.0f, 10.0f, 0.35f, 0.0f},
        {0.35f, 10.0f, 0.35f, 1.0f},
        {9.65f, 10.0f, 0.35f, 1.0f},
        {5.0f, 10.0f, 0.35f, 1.0f},
        {0.175f, 10.0f, 0.35f, 0.5f},
        {9.825f, 10.0f, 0.35f, 0.5f},
        {12.0f, 10.0f, 0.35f, 0.0f},
        {-1.0f, 10.0f, 0.35f, 0.0f},
        {0.0f, 10.0f, 0.0f, 1.0f},
        // A duration of 0.1 or less counts as 0.1.
        {0.05f, 0.0f, 0.1f, 0.5f},
        {0.05f, -3.0f, 0.1f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t=" << c.t << " D=" << c.duration);
        EXPECT_NEAR(creditRollFade(c.t, c.duration, c.fadeDuration), c.expected, 1e-4f);
    }
}

TEST(CreditRollTiming, BlocksCycleThroughTheEntriesAndFadeEachBlock) {
    struct Case {
        float t;
        int32_t index;
        float fade;
    };
    // Blocks last 2.4 s and cycle through 3 entries, so the index is the block number modulo 3 and
    // the fade ramps over 0.35 s at both ends of each block. For example, t = 7.25 is block 3,
    // which is entry 0, 0.05 s in, giving 0.05 / 0.35. t = 2.3 is 0.1 s before block 0 ends,
    // giving 0.1 / 0.35.
    const Case cases[] = {
        {0.0f, 0, 0.0f},  {1.2f, 0, 1.0f}, {2.3f, 0, 0.1f / 0.35f},   {2.4f, 1, 0.0f},
        {3.0f, 1, 1.0f},  {4.8f, 2, 0.0f}, {7.25f, 0, 0.05f / 0.35f}, {7.5f, 0, 0.3f / 0.35f},
        {-5.0f, 0, 0.0f}, // before the start the first block waits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t=" << c.t);
        const CreditBlock block = creditBlockAt(c.t, 2.4f, 0.35f, 3);
        EXPECT_EQ(block.index, c.index);
        EXPECT_NEAR(block.fade, c.fade, 1e-4f);
    }
    EXPECT_FLOAT_EQ(creditBlockAt(1.0f, 2.4f, 0.0f, 3).fade, 1.0f);
    EXPECT_EQ(creditBlockAt(5.0f, 2.4f, 0.35f, 0).index, 0);
    // A time far beyond int range still picks a valid entry.
    const CreditBlock late = creditBlockAt(3e30f, 0.1f, 0.35f, 3);
    EXPECT_GE(late.index, 0);
    EXPECT_LT(late.index, 3);
}

TEST(CreditRollTiming, ScrollOffsetWrapsAtTheCycle) {
    // The offset is time times speed, wrapped at the cycle length. For example, 10 x 50 = 500
    // wraps at 400 to 100, and 8 x 50 = 400 wraps to exactly 0. A cycle of zero or less yields 0
    // instead of a division by it.
    EXPECT_FLOAT_EQ(creditScrollOffset(2.0f, 50.0f, 400.0f), 100.0f);
    EXPECT_FLOAT_EQ(creditScrollOffset(10.0f, 50.0f, 400.0f), 100.0f);
    EXPECT_FLOAT_EQ(creditScrollOffset(8.0f, 50.0f, 400.0f), 0.0f);
    EXPECT_FLOAT_EQ(creditScrollOffset(3.0f, 50.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(creditScrollOffset(3.0f, 50.0f, -5.0f), 0.0f);
}

// A roll in pixels: panel (100, 50) 600 x 400, padding 20, no header, fades off, names "A",
// "B", "C" in the default columns. Line height 20, so rows are max(20 x 0.72 x 1.08,
// 20 x 1.25) + 18 = 43 high.
struct RollLayout {
    // The content band is the panel inset by the padding: top 50 + 20 = 70 and height 400 - 2 x 20
    // = 360. Horizontally it starts at 120 and is 560 wide.
    float contentTop = 70.0f;
    float contentH = 360.0f;
    float rowH = 43.0f;
};

// Each test's overrides are merged over the base panel, so a case only names what it changes. The
// three distinct tints make names, roles and subtitles separable in the output.
TextPanelParams roll(const std::string& overrides) {
    const char* base = R"({"x": 100, "y": 50, "width": 600, "height": 400, "padding": 20,
        "anchor": "left", "showHeader": false, "fadeDuration": 0, "tracking": 0,
        "nameTint": [1, 0, 0, 1], "roleTint": [0, 1, 0, 1], "subtitleTint": [0, 0, 1, 1],
        "entries": [{"role": "A", "name": "A"}, {"role": "B", "name": "B"},
                    {"role": "C", "name": "C", "subtitle": "C"}]})";
    return parseTextPanelParams(test::mergeJson(base, overrides), true);
}

// Builds a full roll at time t and returns only the quads matched to the name tint, which gives
// one quad per visible one-letter name.
std::vector<PanelVertex> names(const TextPanelParams& p, float t, float duration = 100.0f) {
    const ColorFont font = test::makePanelTestFont();
    std::vector<PanelVertex> out;
    buildCreditRoll(p, font, t, duration, kW, kH, out);
    return test::quadsOf(out, 1.0f, p.nameTint);
}

TEST(CreditRoll, ScrollsRowsUpThroughTheContentBandAndWraps) {
    const RollLayout l;
    // A speed of 43 equals the row height, so every second of time moves the rows up by exactly
    // one row.
    const TextPanelParams p = roll(R"({"scrollSpeed": 43})");
    // t = 0: the first row sits on the bottom edge of the band, so it is drawn.
    std::vector<PanelVertex> rows = names(p, 0.0f);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FLOAT_EQ(rows[0].y, l.contentTop + l.contentH);
    EXPECT_FLOAT_EQ(rows[0].u, 0.0f); // 'A'

    // After one row height, "A" moved up and "B" takes the bottom edge.
    rows = names(p, 1.0f);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FLOAT_EQ(rows[0].y, l.contentTop + l.contentH - l.rowH);
    EXPECT_FLOAT_EQ(rows[1].u, 0.25f); // 'B'

    // The cycle is 3 rows plus the band; the second pass brings "A" in right after "C".
    const float cycle = 3.0f * l.rowH + l.contentH;
    // The cycle is 3 x 43 + 360 = 489. At an offset of 479, the second pass's "A" sits at 430 -
    // 479 + 129 = 80, still inside the band, while "C" of the first pass has not yet left.
    rows = names(p, (cycle - 10.0f) / 43.0f);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_FLOAT_EQ(rows[0].u, 0.5f); // 'C' of the first pass
    EXPECT_FLOAT_EQ(rows[1].u, 0.0f); // 'A' of the second
    EXPECT_NEAR(rows[1].y, l.contentTop + l.contentH - (cycle - 10.0f) + 3.0f * l.rowH, 1e-2f);

    // One cycle later the picture repeats.
    const std::vector<PanelVertex> first = names(p, 1.5f);
    const std::vector<PanelVertex> again = names(p, 1.5f + cycle / 43.0f);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(again.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_FLOAT_EQ(again[i].u, first[i].u);
        EXPECT_NEAR(again[i].y, first[i].y, 1e-2f);
    }
}

TEST(CreditRoll, ColumnsRightAlignRolesAndPlaceNamesAfterTheRoleColumn) {
    struct Case {
        const char* overrides;
        float roleColumn;
    };
    // A width up to 1 is taken as a fraction of the 560 content width (0.28 x 560 = 156.8), a
    // larger one as pixels, and a negative one as 0. For the negative case, the role's
    // right-aligned x is clamped to the content's left edge.
    const Case cases[] = {
        {R"({"roleColumnWidth": 0.28})", 0.28f * 560.0f},
        {R"({"roleColumnWidth": 200})", 200.0f},
        {R"({"roleColumnWidth": -3})", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overrides);
        const TextPanelParams p = roll(c.overrides);
        const ColorFont font = test::makePanelTestFont();
        std::vector<PanelVertex> out;
        buildCreditRoll(p, font, 0.0f, 100.0f, kW, kH, out);
        const std::vector<PanelVertex> roles = test::quadsOf(out, 1.0f, p.roleTint);
        const std::vector<PanelVertex> rowNames = test::quadsOf(out, 1.0f, p.nameTint);
        ASSERT_EQ(roles.size(), 1u);
        ASSERT_EQ(rowNames.size(), 1u);
        // Content starts at 120; the role "A" (8.2 wide at 0.82) ends at the column's right edge.
        EXPECT_FLOAT_EQ(roles[0].x, 120.0f + std::max(c.roleColumn - 8.2f, 0.0f));
        EXPECT_FLOAT_EQ(roles[0].y, 430.0f + (1.25f - 0.82f) * 20.0f * 0.42f);
        EXPECT_FLOAT_EQ(roles[0].alpha, 0.86f);
        // The gap after the column: max(10 x 1.25 x 0.45, 10) = 10.
        EXPECT_FLOAT_EQ(rowNames[0].x, 120.0f + c.roleColumn + 10.0f);
    }
}

TEST(CreditRoll, CenterAlignHidesRolesAndCentresNamesAndSubtitles) {
    const TextPanelParams p = roll(R"({"align": "center", "mode": "blocks"})");
    const ColorFont font = test::makePanelTestFont();
    std::vector<PanelVertex> out;
    // t = 5.8 lies in block 2, so the third entry, which has a subtitle, is the one shown.
    buildCreditRoll(p, font, 2.4f * 2.0f + 1.0f, 100.0f, kW, kH, out); // the third entry
    EXPECT_TRUE(test::quadsOf(out, 1.0f, p.roleTint).empty());
    const std::vector<PanelVertex> name = test::quadsOf(out, 1.0f, p.nameTint);
    const std::vector<PanelVertex> subtitle = test::quadsOf(out, 1.0f, p.subtitleTint);
    ASSERT_EQ(name.size(), 1u);
    ASSERT_EQ(subtitle.size(), 1u);
    // The name is centred in the 560 content width using its measured width of 12.5, and the
    // subtitle using its width of 7.2. The subtitle sits one scaled line of 20 x 1.25 x 1.08 = 27
    // below the name.
    EXPECT_FLOAT_EQ(name[0].x, 120.0f + (560.0f - 12.5f) * 0.5f);
    EXPECT_FLOAT_EQ(subtitle[0].x, 120.0f + (560.0f - 7.2f) * 0.5f);
    EXPECT_FLOAT_EQ(subtitle[0].y - name[0].y, 20.0f * 1.25f * 1.08f);
    EXPECT_FLOAT_EQ(subtitle[0].alpha, 0.82f);
}

TEST(CreditRoll, BlocksShowOneEntryCentredInTheBandAtTheBlockFade) {
    const RollLayout l;
    const TextPanelParams p = roll(R"({"mode": "blocks", "fadeDuration": 0.4})");
    struct Case {
        float t;
        float u; // which name
        float alpha;
    };
    const Case cases[] = {
        {1.2f, 0.0f, 1.0f}, {2.6f, 0.25f, 0.5f}, {6.0f, 0.5f, 1.0f}, {8.4f, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t=" << c.t);
        const std::vector<PanelVertex> rows = names(p, c.t);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_FLOAT_EQ(rows[0].u, c.u);
        EXPECT_FLOAT_EQ(rows[0].y, l.contentTop + l.contentH * 0.5f - l.rowH * 0.5f);
        EXPECT_NEAR(rows[0].alpha, c.alpha, 1e-4f);
    }
}

TEST(CreditRoll, PanelRulesAndHeaderFollowTheirSwitches) {
    const ColorFont font = test::makePanelTestFont();
    TextPanelParams p = roll(R"({"showHeader": true, "header": "AB", "headerScale": 1,
        "headerTint": [1, 1, 0, 1]})");
    // With no rows, the output is one panel quad, two rules 7 pixels outside the content band (63
    // and 437), and two header glyphs. That is 5 quads of 6 vertices. The header "AB", 20 wide at
    // scale 1, is centred across the full 600-wide panel.
    p.entries.clear(); // no rows: the frame alone
    std::vector<PanelVertex> out;
    buildCreditRoll(p, font, 1.0f, 100.0f, kW, kH, out);
    EXPECT_EQ(test::quadsOf(out, 0.0f, p.panelColor).size(), 1u);
    const std::vector<PanelVertex> rules = test::quadsOf(out, 0.0f, p.lineColor);
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_FLOAT_EQ(rules[0].x, 120.0f);
    EXPECT_FLOAT_EQ(rules[0].y, 63.0f);
    EXPECT_FLOAT_EQ(rules[1].y, 437.0f);
    const std::vector<PanelVertex> header = test::quadsOf(out, 1.0f, p.headerTint);
    ASSERT_EQ(header.size(), 2u);
    EXPECT_FLOAT_EQ(header[0].x, 100.0f + (600.0f - 20.0f) * 0.5f);
    EXPECT_FLOAT_EQ(header[0].y, 70.0f);
    EXPECT_EQ(out.size(), 5u * 6u);

    p.panelEnabled = false;
    p.showLines = false;
    p.showHeader = false;
    p.mode = "blocks";
    // out still holds the previous 30 vertices, so an empty result also shows that the builder
    // replaces the list rather than appending to it.
    buildCreditRoll(p, font, 1.0f, 100.0f, kW, kH, out);
    EXPECT_TRUE(out.empty());
}

TEST(CreditRoll, FractionalPaddingScalesWithTheShorterViewportSide) {
    const ColorFont font = test::makePanelTestFont();
    // A padding at or below 1 is read as a fraction of the shorter viewport side: 0.1 x 500 = 50,
    // so the content starts at 100 + 50 = 150.
    const TextPanelParams p = roll(R"({"padding": 0.1, "showLines": true})");
    std::vector<PanelVertex> out;
    buildCreditRoll(p, font, 0.0f, 100.0f, kW, kH, out);
    const std::vector<PanelVertex> rules = test::quadsOf(out, 0.0f, p.lineColor);
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_FLOAT_EQ(rules[0].x, 150.0f); // pad = 0.1 x min(1000, 500)
}

TEST(CreditRoll, FadeScalesEveryVertexAtTheEnds) {
    const TextPanelParams p = roll(R"({"fadeDuration": 0.35})");
    const ColorFont font = test::makePanelTestFont();
    std::vector<PanelVertex> out;
    // At both ends of the duration the overall fade is 0, and nothing is emitted at all, not even
    // zero-alpha quads. Midway, vertices carry full alpha.
    buildCreditRoll(p, font, 0.0f, 10.0f, kW, kH, out);
    EXPECT_TRUE(out.empty());
    buildCreditRoll(p, font, 10.0f, 10.0f, kW, kH, out);
    EXPECT_TRUE(out.empty());
    buildCreditRoll(p, font, 5.0f, 10.0f, kW, kH, out);
    ASSERT_FALSE(out.empty());
    EXPECT_FLOAT_EQ(out[0].alpha, 1.0f);
}

} // namespace
} // namespace velmora
