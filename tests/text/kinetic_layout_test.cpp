/*
 * Tests the kinetic text layout: parsing params into a KineticTextState, laying the text out in a
 * small synthetic font with buildKineticQuads, and reading back the main and glow vertex lists.
 * Reveal cases check how time, writeSpeed and revealMode decide how many glyph quads appear and
 * how faint the newest one is. Placement cases check alignment, viewport-fraction coordinates,
 * line steps and bytes the font lacks. The remaining cases exercise the per-glyph helpers
 * directly: line measuring, scramble picks, glitch terms, explode terms, quad emission, and the
 * hash behind the per-glyph randomness. One case checks that a state reused across frames gives
 * the same output as a fresh one.
 */
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/kinetic_text.h"

namespace velmora {
namespace {

// Each glyph is two triangles, which is six vertices of kTextVertexFloats floats. Within a vertex,
// offsets 0 to 4 are x, y, u, v and alpha, as the emitGlyphQuad case lays out.
constexpr int32_t kQuadFloats = 6 * kTextVertexFloats;

// A font of 10 x 10 cells on a 160 x 160 atlas; the space advances 5.
ColorFont makeFont(const std::string& chars) {
    // Glyph cells are taken in the order of chars, 16 to a row of the atlas. Any lookup of a byte
    // not in chars falls back to the '?' glyph in the cases that include it.
    ColorFont font;
    font.cellWidth = 10;
    font.cellHeight = 10;
    font.columns = 16;
    font.rows = 16;
    font.textureWidth = 160;
    font.textureHeight = 160;
    font.spaceWidth = 5.0f;
    font.chars = chars;
    buildColorGlyphs(font, colorFontGlyphCount(font));
    return font;
}

KineticTextState makeState(const std::string& paramsJson, const std::string& chars = "ABCD?") {
    KineticTextState state;
    state.params = parseKineticTextParams(parseJson(paramsJson));
    state.font = makeFont(chars);
    return state;
}

// mainCount counts vertices, so dividing by 6 gives glyph quads.
int32_t quadCount(const KineticTextState& s) {
    return s.mainCount / 6;
}
// Each of these reads a float from the first vertex of a quad, which is its top-left corner before
// any rotation.
float quadX(const std::vector<float>& v, int32_t quad) {
    return v[quad * kQuadFloats + 0];
}
float quadY(const std::vector<float>& v, int32_t quad) {
    return v[quad * kQuadFloats + 1];
}
float quadU(const std::vector<float>& v, int32_t quad) {
    return v[quad * kQuadFloats + 2];
}
float quadAlpha(const std::vector<float>& v, int32_t quad) {
    return v[quad * kQuadFloats + 4];
}
// The x of the top-right corner (second vertex).
float quadRight(const std::vector<float>& v, int32_t quad) {
    return v[quad * kQuadFloats + kTextVertexFloats];
}

// Layout parameters without movement, so only reveal and placement decide the quads.
const char* kStill =
    R"("animation": "none", "scale": 1, "tracking": 0, "align": "left", "x": 0, "y": 0)";

TEST(KineticReveal, WordModeCountsWordsBetweenSpaces) {
    struct Case {
        const char* text;
        float t;
        int32_t quads;
    };
    // writeSpeed 1 reveals one word per second. A word index rises at each space that follows a
    // letter on the same line, and at the end of each line that has letters. Each quad count is
    // the number of letters whose word index is at or below floor(t).
    const Case cases[] = {
        {"AB CD", 0.0f, 2},                        // both letters of the first word together
        {"AB CD", 0.99f, 2},   {"AB CD", 1.0f, 4}, // the space raised the word index once
        {"AB  CD", 1.0f, 2},                     // two spaces raise it twice: one empty reveal step
        {"AB  CD", 2.0f, 4},   {" AB", 0.0f, 2}, // a leading space does not count
        {"AB  \nCD", 0.0f, 4},                   // trailing spaces do not count: CD shares word 0
        {"AB\nCD", 0.0f, 2},                     // a line's last letter ends its word
        {"AB\nCD", 1.0f, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at t=" + std::to_string(c.t));
        KineticTextState s =
            makeState(std::string("{") + kStill +
                      R"(, "revealMode": "word", "writeSpeed": 1, "text": ")" + c.text + "\"}");
        s.time = c.t;
        buildKineticQuads(s, 400.0f, 300.0f);
        EXPECT_EQ(quadCount(s), c.quads);
    }
}

TEST(KineticReveal, CharacterModeAndRevealNone) {
    struct Case {
        const char* params;
        float t;
        int32_t quads;
        float firstAlpha;
    };
    // In character mode, the glyph being revealed is drawn at 0.15 alpha and earlier glyphs at
    // full alpha. At t = 2.5, glyphs 0 to 2 are present. Spaces produce no quad and take no step.
    // The "typeon" animation reveals glyph by glyph even when revealMode is "none".
    const Case cases[] = {
        {R"("text": "ABCD", "writeSpeed": 1)", 0.0f, 1, 0.15f},
        {R"("text": "ABCD", "writeSpeed": 1)", 2.5f, 3, 1.0f},
        {R"("text": "A B", "writeSpeed": 1)", 1.0f, 2, 1.0f}, // spaces take no reveal step
        {R"("text": "ABCD", "revealMode": "none", "animation": "wave")", 0.0f, 4, 1.0f},
        {R"("text": "ABCD", "revealMode": "none", "animation": "typeon")", 0.0f, 1, 0.15f},
        // A byte the font lacks still takes a reveal step (it draws the fallback glyph).
        {R"("text": "AxB", "writeSpeed": 1)", 1.0f, 2, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        KineticTextState s =
            makeState(std::string(R"({"scale": 1, "align": "left", )") + c.params + "}");
        s.time = c.t;
        buildKineticQuads(s, 400.0f, 300.0f);
        ASSERT_EQ(quadCount(s), c.quads);
        EXPECT_FLOAT_EQ(quadAlpha(s.mainVertices, 0), c.firstAlpha);
    }
}

TEST(KineticReveal, DefaultsAtTimeZeroShowOneFaintGlyph) {
    KineticTextState s;
    // No params are set, so the parsed defaults drive reveal and text. At t = 0 only one glyph
    // exists, and all six of its vertices carry the 0.15 reveal alpha.
    s.font = makeFont("WEARTHSIGNL?");
    s.time = 0.0f;
    buildKineticQuads(s, 640.0f, 360.0f);
    ASSERT_EQ(quadCount(s), 1);
    for (int32_t v = 0; v < 6; ++v) {
        EXPECT_FLOAT_EQ(s.mainVertices[v * kTextVertexFloats + 4], 0.15f);
    }
}

TEST(KineticPlacement, AlignmentPerLine) {
    struct Case {
        const char* align;
        float firstLineLeft;
        float secondLineLeft;
    };
    // Line widths at scale 1 and tracking 2: AB = 10+2+10 = 22, ABCD = 46.
    const Case cases[] = {
        {"left", 100.0f, 100.0f},
        {"right", 78.0f, 54.0f},
        {"center", 89.0f, 77.0f},
        {"justify", 100.0f, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        KineticTextState s = makeState(
            std::string(R"({"animation": "none", "revealMode": "none", "scale": 1, "tracking": 2,
                           "x": 100, "y": 50, "text": "AB\nABCD", "align": ")") +
            c.align + "\"}");
        buildKineticQuads(s, 400.0f, 300.0f);
        ASSERT_EQ(quadCount(s), 6);
        EXPECT_FLOAT_EQ(quadX(s.mainVertices, 0), c.firstLineLeft);
        EXPECT_FLOAT_EQ(quadX(s.mainVertices, 2), c.secondLineLeft);
        if (std::string(c.align) == "right") {
            EXPECT_FLOAT_EQ(quadRight(s.mainVertices, 1), 100.0f);
            EXPECT_FLOAT_EQ(quadRight(s.mainVertices, 5), 100.0f);
        }
    }
}

TEST(KineticPlacement, FractionsOfTheViewportOrPixels) {
    struct Case {
        float x, y;
        float left, top;
    };
    const Case cases[] = {
        {1.0f, 0.5f, 400.0f, 150.0f}, // 1.0 is the right edge
        {1.5f, 0.0f, 1.5f, 0.0f},     // above 1: pixels
        {0.25f, -20.0f, 100.0f, -20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        // Coordinates up to 1 are fractions of the 400 x 300 viewport, so 0.25 becomes 100 and 0.5
        // becomes 150. Values above 1 are pixels. A negative y, here -20, is kept as a pixel
        // position.
        KineticTextState s =
            makeState(R"({"animation": "none", "revealMode": "none", "scale": 1,
                                           "align": "left", "text": "A", "x": )" +
                      std::to_string(c.x) + R"(, "y": )" + std::to_string(c.y) + "}");
        buildKineticQuads(s, 400.0f, 300.0f);
        ASSERT_EQ(quadCount(s), 1);
        EXPECT_FLOAT_EQ(quadX(s.mainVertices, 0), c.left);
        EXPECT_FLOAT_EQ(quadY(s.mainVertices, 0), c.top);
    }
}

TEST(KineticPlacement, EmptyLineAndMissingGlyph) {
    // Scale 2 and line spacing 1.5: a line step of 30 pixels.
    KineticTextState s = makeState(R"({"animation": "none", "revealMode": "none", "scale": 2,
                                       "lineSpacing": 1.5, "tracking": 0, "align": "left",
                                       "x": 10, "y": 20, "text": "AxB\n\nB"})");
    // Glyphs are 10 x 2 = 20 wide, so "B" after "A" starts at 10 + 20 = 30. The missing 'x' is
    // drawn as '?' at that same x without advancing. The line step is 10 x 2 x 1.5 = 30, so the
    // third line sits at 20 + 60.
    buildKineticQuads(s, 400.0f, 300.0f);
    ASSERT_EQ(quadCount(s), 4);
    const ColorFont& f = s.font;
    // The byte the font lacks draws the '?' glyph but takes no room: B sits where it sits.
    EXPECT_FLOAT_EQ(quadU(s.mainVertices, 1), findColorGlyph(f, '?').uMin);
    EXPECT_FLOAT_EQ(quadX(s.mainVertices, 1), 30.0f);
    EXPECT_FLOAT_EQ(quadX(s.mainVertices, 2), 30.0f);
    // The empty middle line still advances.
    EXPECT_FLOAT_EQ(quadY(s.mainVertices, 3), 20.0f + 2 * 30.0f);
}

TEST(KineticLines, SplitAndMeasure) {
    struct Case {
        const char* text;
        std::vector<float> widths;
    };
    // Scale 2, tracking 1: a glyph adds 21, a space 11, and the last tracking is taken back.
    const Case cases[] = {
        {"AB", {41.0f}},        {"A B", {52.0f}},
        {"", {0.0f}},           {"xx", {0.0f}}, // bytes without a glyph take no room
        {"A\n", {20.0f, 0.0f}}, {"A\n\nB", {20.0f, 0.0f, 20.0f}},
    };
    const ColorFont font = makeFont("AB?");
    std::vector<TextLine> lines;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // lines is reused across cases, so each call must replace its contents rather than append
        // to them. "A B" measures 21 + 11 + 21 - 1 = 52. An empty text or a trailing newline still
        // yields a line of width 0.
        splitTextLines(c.text, font, 2.0f, 1.0f, lines);
        ASSERT_EQ(lines.size(), c.widths.size());
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_FLOAT_EQ(lines[i].width, c.widths[i]);
    }
    // A width never goes negative under a strong negative tracking.
    splitTextLines("A", font, 1.0f, -50.0f, lines);
    EXPECT_FLOAT_EQ(lines[0].width, 10.0f);
    splitTextLines("AB", font, 1.0f, -50.0f, lines);
    // "A" is 10 - 50 + 50 = 10 once the last tracking is taken back. "AB" would be 10 - 50 + 10 =
    // -30, which is clamped to 0.
    EXPECT_FLOAT_EQ(lines[0].width, 0.0f);
}

TEST(KineticScramble, NeverPicksASpaceOrTheByteItself) {
    const ColorFont font = makeFont("A B C ?");
    const std::string subjects = "ABC?";
    // A sentinel with uMin 9, which no atlas cell in this font has, so the test can check that the
    // passed glyph is never returned while real candidates exist.
    const ColorGlyph own{9.0f, 9.0f, 9.0f, 9.0f, 0.0f};
    for (char subject : subjects) {
        SCOPED_TRACE(std::string(1, subject));
        const ColorGlyph mine = findColorGlyph(font, static_cast<unsigned char>(subject));
        const ColorGlyph space = findColorGlyph(font, ' ');
        std::set<float> seen;
        for (int32_t charIndex = 0; charIndex < 8; ++charIndex) {
            for (int32_t tick = 0; tick < 64; ++tick) {
                // Over 8 character indices and 64 ticks, each of the other three letters must turn
                // up. Spaces in chars must never be picked, nor the subject's own glyph.
                const ColorGlyph g = scrambleGlyph(font, static_cast<unsigned char>(subject),
                                                   charIndex, 0, tick, own);
                EXPECT_NE(g.uMin, mine.uMin);
                EXPECT_NE(g.uMin, space.uMin);
                EXPECT_NE(g.uMin, own.uMin);
                seen.insert(g.uMin);
            }
        }
        EXPECT_EQ(seen.size(), 3u); // every other letter shows up
    }
    // No candidate qualifies (only spaces and the byte itself), or no chars at all.
    const ColorGlyph keep{1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    // With only spaces and the subject itself in chars, or with no chars at all, the passed glyph
    // comes back whole, which is why every field can be compared.
    const ColorGlyph g1 = scrambleGlyph(makeFont(" A "), 'A', 3, 1, 7, keep);
    EXPECT_EQ(g1.uMin, keep.uMin);
    EXPECT_EQ(g1.vMax, keep.vMax);
    EXPECT_EQ(scrambleGlyph(makeFont(""), 'A', 0, 0, 0, keep).uMin, keep.uMin);
}

TEST(KineticScramble, DurationZeroDrawsTheOwnGlyph) {
    for (const char* duration : {"0", "5"}) {
        SCOPED_TRACE(duration);
        KineticTextState s = makeState(std::string(R"({"animation": "scramble", "scale": 1,
                                                        "text": "A", "scrambleDuration": )") +
                                       duration + "}");
        // Just after the start, a scrambleDuration of 0 must give the letter's own glyph, while a
        // duration of 5 must show a different one.
        s.time = 0.01f;
        buildKineticQuads(s, 400.0f, 300.0f);
        ASSERT_EQ(quadCount(s), 1);
        const bool own = quadU(s.mainVertices, 0) == findColorGlyph(s.font, 'A').uMin;
        EXPECT_EQ(own, std::string(duration) == "0");
    }
}

// True when any offset or texture shift is non-zero, or the alpha differs from 1, which is when a
// glyph is visibly affected.
bool glitched(const GlitchTerms& g) {
    return g.gx != 0.0f || g.gy != 0.0f || g.su != 0.0f || g.sv != 0.0f || g.alpha != 1.0f;
}

// A rate of 10 gives glitch slots of 0.1 s. The tests sample the middle of each slot to avoid slot
// boundaries.
KineticTextParams glitchParams(const char* style, float amount, float flicker = 0.25f) {
    KineticTextParams p;
    p.glitchEnabled = true;
    p.glitchStyle = style;
    p.glitchAmount = amount;
    p.glitchFlicker = flicker;
    p.glitchRate = 10.0f;
    return p;
}

TEST(KineticGlitch, ProbabilityGatesFollowTheAmount) {
    struct Case {
        const char* style;
        float amount;
        float probability;
    };
    const Case cases[] = {
        {"digital", 0.1f, 0.202f}, {"digital", 1.0f, 0.40f}, {"digital", 10.0f, 0.84f},
        {"vhs", 0.1f, 0.258f},     {"vhs", 1.0f, 0.42f},     {"vhs", 10.0f, 0.78f},
        {"corrupt", 0.1f, 0.344f}, {"corrupt", 1.0f, 0.56f}, {"corrupt", 10.0f, 0.96f},
        {"anything", 1.0f, 0.40f}, // unknown styles are digital
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.style) + " " + std::to_string(c.amount));
        const KineticTextParams p = glitchParams(c.style, c.amount);
        int32_t hits = 0;
        int32_t total = 0;
        for (int32_t slot = 0; slot < 60; ++slot) {
            for (int32_t charIndex = 0; charIndex < 120; ++charIndex) {
                // For each style and amount, 60 slots x 120 characters are sampled and the share
                // of glitched glyphs must land within 0.04 of the table. An amount of 10 is
                // treated as 3, and an unknown style gives the digital rate.
                const float t = (static_cast<float>(slot) + 0.5f) / p.glitchRate;
                hits += glitched(glitchTerms(p, t, charIndex, charIndex / 5, 512, 192)) ? 1 : 0;
                ++total;
            }
        }
        EXPECT_NEAR(static_cast<float>(hits) / total, c.probability, 0.04f);
    }
}

TEST(KineticGlitch, AmountAboveThreeActsAsThree) {
    for (const char* style : {"digital", "vhs", "corrupt"}) {
        SCOPED_TRACE(style);
        for (int32_t charIndex = 0; charIndex < 50; ++charIndex) {
            // Glitch terms for amount 3 and amount 40 must match exactly, field by field, so the
            // amount is capped at 3 before any use.
            const GlitchTerms a =
                glitchTerms(glitchParams(style, 3.0f), 1.25f, charIndex, 2, 64, 64);
            const GlitchTerms b =
                glitchTerms(glitchParams(style, 40.0f), 1.25f, charIndex, 2, 64, 64);
            EXPECT_EQ(a.gx, b.gx);
            EXPECT_EQ(a.sv, b.sv);
            EXPECT_EQ(a.alpha, b.alpha);
        }
    }
}

TEST(KineticGlitch, VhsTearsInBandsOfSix) {
    const KineticTextParams p = glitchParams("vhs", 1.0f);
    for (int32_t slot = 0; slot < 40; ++slot) {
        const float t = (static_cast<float>(slot) + 0.5f) / p.glitchRate;
        for (int32_t band = 0; band < 10; ++band) {
            // In the vhs style, character indices 0 to 5, 6 to 11 and so on share one glitch
            // decision per slot, so every glyph in a band of six matches the band's first glyph.
            const bool first = glitched(glitchTerms(p, t, band * 6, 0, 64, 64));
            for (int32_t k = 1; k < 6; ++k) {
                EXPECT_EQ(glitched(glitchTerms(p, t, band * 6 + k, 0, 64, 64)), first);
            }
        }
    }
}

TEST(KineticGlitch, NeutralCasesAndFlickerOff) {
    KineticTextParams off = glitchParams("corrupt", 2.0f);
    off.glitchEnabled = false;
    KineticTextParams none = glitchParams("corrupt", 0.0f);
    for (int32_t i = 0; i < 30; ++i) {
        EXPECT_FALSE(glitched(glitchTerms(off, 0.3f, i, 0, 64, 64)));
        EXPECT_FALSE(glitched(glitchTerms(none, 0.3f, i, 0, 64, 64)));
    }
    // Without flicker only the burst factor changes the alpha.
    struct Case {
        const char* style;
        float burst;
    };
    for (const Case& c : {Case{"digital", 0.8f}, Case{"vhs", 0.86f}, Case{"corrupt", 0.62f}}) {
        SCOPED_TRACE(c.style);
        // With flicker 0, the only alphas seen across 20 slots are 1 and the style's burst factor.
        const KineticTextParams p = glitchParams(c.style, 1.0f, 0.0f);
        std::set<float> alphas;
        for (int32_t slot = 0; slot < 20; ++slot) {
            for (int32_t i = 0; i < 60; ++i) {
                alphas.insert(glitchTerms(p, (slot + 0.5f) / p.glitchRate, i, 0, 64, 64).alpha);
            }
        }
        EXPECT_EQ(alphas, (std::set<float>{c.burst, 1.0f}));
    }
}

TEST(KineticGlitch, TextureShiftUsesOneTexelForTinyTextures) {
    const KineticTextParams p = glitchParams("digital", 1.0f);
    for (int32_t i = 0; i < 40; ++i) {
        // A texture height of 0 must give the same finite shift as a height of 1, so a degenerate
        // size is treated as one texel rather than divided by.
        const GlitchTerms tiny = glitchTerms(p, 0.05f, i, 0, 1, 0);
        const GlitchTerms unit = glitchTerms(p, 0.05f, i, 0, 1, 1);
        EXPECT_TRUE(std::isfinite(tiny.su) && std::isfinite(tiny.sv));
        EXPECT_EQ(tiny.su, unit.su);
        EXPECT_EQ(tiny.sv, unit.sv);
    }
}

TEST(KineticExplode, AmountZeroAndStartAreStill) {
    const std::string common = R"("scale": 1, "tracking": 0, "align": "left", "text": "ABCD",
                                   "revealMode": "none", )";
    KineticTextState still = makeState("{" + common + R"("animation": "none"})");
    KineticTextState zero =
        makeState("{" + common + R"("animation": "explode", "explodeAmount": 0})");
    // An explode amount of 0 must give byte-identical vertices to no animation at the same time.
    still.time = zero.time = 3.0f;
    buildKineticQuads(still, 400.0f, 300.0f);
    buildKineticQuads(zero, 400.0f, 300.0f);
    EXPECT_EQ(still.mainVertices, zero.mainVertices);

    KineticTextParams p;
    p.animation = "explode";
    // At time 0 the explode terms are neutral: no offset or rotation, unit scale and full alpha.
    const ExplodeTerms start = explodeTerms(p, 0.0f, 5, 1);
    EXPECT_EQ(start.dx, 0.0f);
    EXPECT_EQ(start.dy, 0.0f);
    EXPECT_EQ(start.rotation, 0.0f);
    EXPECT_EQ(start.scale, 1.0f);
    EXPECT_EQ(start.alpha, 1.0f);
    // Long after the start every glyph has flown between 0.35 and 1.25 amounts and faded.
    for (int32_t i = 0; i < 40; ++i) {
        const ExplodeTerms late = explodeTerms(p, 100.0f, i, i / 3);
        const float dist = std::sqrt(late.dx * late.dx + late.dy * late.dy);
        EXPECT_GE(dist, 0.35f * p.explodeAmount - 0.01f);
        EXPECT_LE(dist, 1.25f * p.explodeAmount + 0.01f);
        EXPECT_NEAR(std::fabs(late.rotation), p.explodeSpin * 6.2831855f, 1e-4f);
        EXPECT_NEAR(late.alpha, 1.0f - p.explodeFade, 1e-6f);
    }
}

TEST(KineticQuads, CornersUvsAndRotation) {
    const ColorGlyph rect{0.1f, 0.2f, 0.3f, 0.4f, 10.0f};
    std::vector<float> v;
    // Vertex order is top-left, top-right, bottom-right, top-left, bottom-right, bottom-left, each
    // written as x, y, u, v, alpha. The top edge takes the rect's fourth value as v and the bottom
    // edge its second, so the atlas is sampled flipped vertically relative to screen y.
    emitGlyphQuad(v, 10.0f, 20.0f, 30.0f, 40.0f, rect, 0.5f, 0.0f);
    const std::vector<float> expected = {
        10, 20, 0.1f, 0.4f, 0.5f, 40, 20, 0.3f, 0.4f, 0.5f, 40, 60, 0.3f, 0.2f, 0.5f,
        10, 20, 0.1f, 0.4f, 0.5f, 40, 60, 0.3f, 0.2f, 0.5f, 10, 60, 0.1f, 0.2f, 0.5f,
    };
    EXPECT_EQ(v, expected);

    // A quarter turn about the centre (25, 40): TL (10, 20) goes to (45, 25); UVs stay.
    std::vector<float> r;
    // The quad's corners rotate about its centre (25, 40) while the UVs stay as in the unrotated
    // quad. The top-left offset (-15, -20) turns to (20, -15), which gives (45, 25). Every corner
    // stays 25 from the centre.
    emitGlyphQuad(r, 10.0f, 20.0f, 30.0f, 40.0f, rect, 0.5f, 1.5707964f);
    ASSERT_EQ(r.size(), expected.size());
    EXPECT_NEAR(r[0], 45.0f, 1e-4f);
    EXPECT_NEAR(r[1], 25.0f, 1e-4f);
    for (size_t i = 0; i < r.size(); i += kTextVertexFloats) {
        EXPECT_EQ(r[i + 2], expected[i + 2]);
        EXPECT_EQ(r[i + 3], expected[i + 3]);
        const float dx = r[i] - 25.0f;
        const float dy = r[i + 1] - 40.0f;
        EXPECT_NEAR(dx * dx + dy * dy, 15.0f * 15.0f + 20.0f * 20.0f, 1e-2f);
    }
}

TEST(KineticQuads, GlowPassSurroundsEveryGlyph) {
    KineticTextState s = makeState(R"({"animation": "none", "revealMode": "none", "text": "AB",
                                       "scale": 2, "outlineGlowEnabled": true,
                                       "outlineGlowRadius": 2})");
    buildKineticQuads(s, 400.0f, 300.0f);
    // The glow pass emits one quad per main quad, each grown by 6 on every side.
    ASSERT_EQ(s.glowCount, s.mainCount);
    // Pad = radius x scale x 1.5 = 6 on every side.
    for (int32_t q = 0; q < 2; ++q) {
        EXPECT_FLOAT_EQ(quadX(s.glowVertices, q), quadX(s.mainVertices, q) - 6.0f);
        EXPECT_FLOAT_EQ(quadY(s.glowVertices, q), quadY(s.mainVertices, q) - 6.0f);
        EXPECT_FLOAT_EQ(quadRight(s.glowVertices, q), quadRight(s.mainVertices, q) + 6.0f);
    }
    KineticTextState flat =
        makeState(std::string("{") + kStill +
                  R"(, "text": "AB", "outlineGlowEnabled": true, "outlineGlowRadius": 0})");
    buildKineticQuads(flat, 400.0f, 300.0f);
    EXPECT_EQ(flat.glowCount, 0);
}

// The state keeps lists and per-glyph explode shapes from frame to frame; changing the text,
// the glow or the time in between must give exactly what a fresh state gives.
TEST(KineticQuads, AReusedStateLaysOutLikeAFreshOne) {
    // The JSON escape \n is doubled inside the raw string so the parser sees it and makes a second
    // line. The first build fills the state's lists for two lines, explode and glow. The second
    // build changes the glyph count, glow and time.
    const char* first = R"({"text": "AB CD\\nABCD", "animation": "explode",
                            "outlineGlowEnabled": true, "glitchEnabled": true})";
    struct Case {
        const char* params;
        float t;
    };
    const Case cases[] = {
        // The same characters in other words, fewer glyphs, no glow, then more glyphs again.
        {R"({"text": "ABCD AB", "animation": "explode", "glitchEnabled": true})", 2.0f},
        {R"({"text": "A", "animation": "explode", "outlineGlowEnabled": true})", 0.5f},
        {R"({"text": "D C B A\\nAB CD", "animation": "explode", "revealMode": "none",
             "outlineGlowEnabled": true})",
         3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        KineticTextState reused = makeState(first);
        reused.time = 4.0f;
        buildKineticQuads(reused, 400.0f, 300.0f);
        // Only params and time change between the two builds, so any state left from the first
        // build would make the reused result differ from the fresh one.
        reused.params = parseKineticTextParams(parseJson(c.params));
        reused.time = c.t;
        buildKineticQuads(reused, 400.0f, 300.0f);
        KineticTextState fresh = makeState(c.params);
        fresh.time = c.t;
        buildKineticQuads(fresh, 400.0f, 300.0f);
        ASSERT_GT(fresh.mainCount, 0);
        EXPECT_EQ(reused.mainCount, fresh.mainCount);
        EXPECT_EQ(reused.glowCount, fresh.glowCount);
        EXPECT_TRUE(reused.mainVertices == fresh.mainVertices);
        EXPECT_TRUE(reused.glowVertices == fresh.glowVertices);
    }
}

TEST(KineticRandom, KnownValuesAndRange) {
    EXPECT_EQ(lowbias32(0u), 0u);
    EXPECT_EQ(lowbias32(1u), 1753845952u);
    EXPECT_EQ(lowbias32(92821u), 869868589u);
    EXPECT_EQ(lowbias32(0xFFFFFFFFu), 1734902346u);
    // The sample glyphRandom(92820, 1) equals lowbias32 of 92821 scaled by 2^-32, which maps the
    // 32-bit hash into [0, 1]. The loop checks that range over 1000 inputs.
    EXPECT_FLOAT_EQ(glyphRandom(92820u, 1u), 869868589.0f * 2.3283064e-10f);
    for (uint32_t k = 0; k < 1000; ++k) {
        const float r = glyphRandom(k * 7919u, k);
        EXPECT_GE(r, 0.0f);
        EXPECT_LE(r, 1.0f);
    }
}

TEST(KineticTime, HugeTimesAndRatesStayFinite) {
    // A reveal long past, still scrambling, with rates that overflow every integer.
    KineticTextState s = makeState(R"({"text": "AB CD", "animation": "scramble", "writeSpeed": 1,
                                       "glitchEnabled": true, "glitchRate": 1e30,
                                       "scrambleRate": 1e30, "scrambleDuration": 1e30})");
    // Time and rates this large overflow any integer tick count. Every vertex must still be
    // finite, and with writeSpeed 1 at t = 1e9, all four letters are revealed.
    s.time = 1e9f;
    buildKineticQuads(s, 400.0f, 300.0f);
    for (float v : s.mainVertices) EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(quadCount(s), 4);
}

} // namespace
} // namespace velmora
