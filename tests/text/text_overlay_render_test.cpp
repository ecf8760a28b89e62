/*
 * Renders the lower-third and shape-text overlays into an offscreen target with the show's own
 * shader pairs, then checks single pixels against expected colours. The fixture creates the
 * target, links the named shader pair on demand and flips pixel reads to top-down coordinates.
 * Each test runs setup, beginFrame, draw, probing and release in that order. Setup failures are
 * checked through their exact log line and through the GL handles they leave at zero.
 * ShapeTextRenderTest adds a temporary directory, into which tests write the SVG files they load.
 */
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gpu/shader.h"
#include "gpu/texture.h"
#include "gpu/uniform_cache.h"
#include "panel_test_font.h"
#include "resources/locator.h"
#include "support/gl_test_context.h"
#include "support/temp_dir.h"
#include "text/lower_third.h"
#include "text/shape_text.h"

namespace velmora {
namespace {

using test::Rgba;

// Probes in every test assume this 200 x 100 viewport.
constexpr int32_t kViewW = 200;
constexpr int32_t kViewH = 100;

// The show directory comes from a build definition. It supplies the shaders and, for the credit
// roll, the font.
const std::string kShowDir = VELMORA_DEMO_SHOW_DIR;

// Draws into an offscreen target of kViewW x kViewH with the show's own shader pair; pixel
// reads take top-down coordinates like the overlays' layout.
class OverlayRenderTest : public test::GlTest {
  protected:
    void SetUp() override {
        test::GlTest::SetUp();
        // A fatal failure in the base setup skips creating the target.
        if (HasFatalFailure()) return;
        target = createRenderTarget(kViewW, kViewH);
        ASSERT_NE(target.framebuffer, 0u);
    }

    void TearDown() override {
        // Releasing happens before the base TearDown; program is still zero when a test never
        // linked one.
        releaseRenderTarget(target);
        forgetProgramUniforms(program);
        if (program != 0) gl.glDeleteProgram(program);
        test::GlTest::TearDown();
    }

    void linkShowProgram(const char* name) {
        // Shaders are read as name.vert and name.frag from assets/shaders/Text under the show
        // directory. An unreadable file gives an empty string and fails the test here.
        const std::string dir = joinPath(kShowDir, "assets/shaders/Text");
        const std::string vert = readTextFile(joinPath(dir, std::string(name) + ".vert"));
        const std::string frag = readTextFile(joinPath(dir, std::string(name) + ".frag"));
        ASSERT_FALSE(vert.empty());
        ASSERT_FALSE(frag.empty());
        program = linkProgram(vert, frag, name);
        ASSERT_NE(program, 0u);
    }

    void beginFrame() {
        // Every black probe and every blend expectation is measured against this opaque black
        // clear.
        gl.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glViewport(0, 0, kViewW, kViewH);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    Rgba at(int32_t x, int32_t yDown) {
        // GL rows count from the bottom, so yDown 0 reads row 99.
        return test::readTargetPixel(target, x, kViewH - 1 - yDown);
    }

    RenderTarget target;
    GLuint program = 0;
};

// A font whose only glyph 'A' is a 20 x 20 cell showing a 2 x 2 texture: top row transparent,
// bottom row opaque white, so the glyph's orientation shows in the picture.
ColorFont halfGlyphFont() {
    ColorFont font;
    font.texture = test::makeTexture(2, 2,
                                     {255, 255, 255, 255, 255, 255, 255, 255, //
                                      255, 255, 255, 0, 255, 255, 255, 0});
    // The cell and texture sizes are set by hand because the font is built in memory instead of
    // loaded.
    font.cellWidth = 20;
    font.cellHeight = 20;
    font.textureWidth = 2;
    font.textureHeight = 2;
    setColorGlyph(font, 'A', {0.0f, 0.0f, 1.0f, 1.0f, 20.0f});
    return font;
}

// Padding, accent, line, entry animation and all texts are switched off, so only the panel quad
// reaches the screen. Values above 1 are pixels, as the placement tests show.
const char* const kBarePanel = R"({"x": 20, "y": 10, "width": 100, "height": 50, "padding": 0,
    "enter": "none", "accentWidth": 0, "showLine": false, "label": "", "title": "",
    "subtitle": ""})";

TEST_F(OverlayRenderTest, LowerThirdPanelFillsItsRectangleWithThePanelColour) {
    linkShowProgram("LowerThird");
    LowerThirdState state;
    state.font = halfGlyphFont();
    const JsonValue params = test::mergeJson(kBarePanel, R"({"panelColor": [1, 0, 0, 1]})");
    // A font that is already loaded is kept, so no files are needed here.
    ASSERT_TRUE(setupLowerThird(state, params, false, 5.0f, "/nonexistent"));
    beginFrame();
    drawLowerThird(state, program, 0.0f, 5.0f, kViewW, kViewH);
    struct Probe {
        int32_t x, y;
        Rgba expected;
    };
    const Rgba red{255, 0, 0, 255}, black{0, 0, 0, 255};
    // Probes sit on the four inside corners of (20..119, 10..59) and one pixel beyond each edge,
    // which pins the rectangle's extent exactly.
    const Probe probes[] = {
        {20, 10, red},   {119, 10, red},   {20, 59, red},  {119, 59, red},  {70, 35, red},
        {19, 35, black}, {120, 35, black}, {70, 9, black}, {70, 60, black}, {150, 80, black},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << "pixel " << p.x << "," << p.y);
        // Two units of tolerance per channel absorb rounding in the framebuffer.
        EXPECT_PRED3(test::near, at(p.x, p.y), p.expected, 2);
    }
    // Release must zero every handle it deletes; the next checks and the second call rely on this.
    releaseLowerThird(state);
    EXPECT_EQ(state.font.texture, 0u);
    EXPECT_EQ(state.vertexStore.vertexArray, 0u);
    EXPECT_EQ(state.vertexStore.buffer, 0u);
    releaseLowerThird(state); // a second release finds nothing to delete
}

TEST_F(OverlayRenderTest, PanelsBlendNormallyWithParamAndColourAlpha) {
    linkShowProgram("LowerThird");
    LowerThirdState state;
    state.font = halfGlyphFont();
    const JsonValue params =
        test::mergeJson(kBarePanel, R"({"panelColor": [0, 0, 1, 0.5], "alpha": 0.5})");
    ASSERT_TRUE(setupLowerThird(state, params, false, 5.0f, ""));
    beginFrame();
    // Blending is disabled beforehand, so the expected result holds only if drawLowerThird enables
    // blending itself.
    glDisable(GL_BLEND);
    drawLowerThird(state, program, 0.0f, 5.0f, kViewW, kViewH);
    // 0.25 of blue over opaque black.
    EXPECT_PRED3(test::near, at(70, 35), (Rgba{0, 0, 64, 207}), 2);
    releaseLowerThird(state);
}

TEST_F(OverlayRenderTest, GlyphsSampleTheFontUprightAndTakeTheTint) {
    linkShowProgram("LowerThird");
    LowerThirdState state;
    state.font = halfGlyphFont();
    const JsonValue params =
        test::mergeJson(kBarePanel, R"({"title": "A", "titleScale": 1, "textTint": [0, 1, 0, 1],
                                  "panelColor": [1, 1, 1, 0]})");
    // A panel colour with zero alpha keeps the panel invisible, so only the glyph's pixels differ
    // from black.
    ASSERT_TRUE(setupLowerThird(state, params, false, 5.0f, ""));
    beginFrame();
    drawLowerThird(state, program, 0.0f, 5.0f, kViewW, kViewH);
    // The glyph covers (20..40, 10..30): its upper half is the transparent texture row.
    EXPECT_PRED3(test::near, at(30, 14), (Rgba{0, 0, 0, 255}), 2);
    // The lower half takes the green tint at full strength; x 45 lies to the right of the 20-pixel
    // cell.
    EXPECT_PRED3(test::near, at(30, 25), (Rgba{0, 255, 0, 255}), 2);
    EXPECT_PRED3(test::near, at(45, 25), (Rgba{0, 0, 0, 255}), 2);
    releaseLowerThird(state);
}

TEST_F(OverlayRenderTest, CreditRollLoadsTheShowFontAndDrawsItsPanel) {
    linkShowProgram("LowerThird");
    LowerThirdState state;
    const char* params = R"({"x": 0, "y": 0, "width": 1, "height": 1, "anchor": "left",
        "fadeDuration": 0, "panelColor": [0, 0, 1, 1], "showLines": false})";
    // In credit-roll mode with no font loaded, setup loads the show's default font from kShowDir,
    // so a texture must exist afterwards.
    ASSERT_TRUE(setupLowerThird(state, parseJson(params), true, 10.0f, kShowDir));
    EXPECT_NE(state.font.texture, 0u);
    EXPECT_NE(state.vertexStore.vertexArray, 0u);
    beginFrame();
    drawLowerThird(state, program, 1.0f, 10.0f, kViewW, kViewH);
    // Drawing records the time it was given.
    EXPECT_FLOAT_EQ(state.time, 1.0f);
    // A width and height of 1 cover the whole view, so the panel colour shows near the bottom-left
    // corner.
    EXPECT_PRED3(test::near, at(2, 97), (Rgba{0, 0, 255, 255}), 2);
    // The header glyphs are drawn over the panel somewhere along the top.
    bool headerInk = false;
    for (int32_t x = 0; x < kViewW && !headerInk; ++x) {
        for (int32_t y = 28; y < 50 && !headerInk; ++y) {
            const Rgba p = at(x, y);
            // The panel is pure blue, so red or green above 40 can only come from glyph ink.
            headerInk = p.r > 40 || p.g > 40;
        }
    }
    EXPECT_TRUE(headerInk);
    releaseLowerThird(state);
}

TEST_F(OverlayRenderTest, AMissingFontFailsTheSetUpWithItsMessage) {
    LowerThirdState state;
    // captureStdout collects what setup prints; the message must match byte for byte, newline
    // included.
    std::string log = test::captureStdout([&] {
        EXPECT_FALSE(setupLowerThird(state, parseJson(R"({"fontPath": "no/font.json"})"), false,
                                     5.0f, kShowDir));
    });
    EXPECT_EQ(log, "[KTEXT] Color font json not found: no/font.json\n");
    // A failed font load creates no vertex store.
    EXPECT_EQ(state.vertexStore.vertexArray, 0u);
    EXPECT_EQ(state.vertexStore.buffer, 0u);
}

class ShapeTextRenderTest : public OverlayRenderTest {
  protected:
    // The temporary directory is the base path that svgPath is resolved against.
    void SetUp() override {
        OverlayRenderTest::SetUp();
        if (HasFatalFailure()) return;
        dir = test::makeTempDir("shapetext_render");
        ASSERT_FALSE(dir.empty());
    }

    void writeSvg(const std::string& name, const std::string& text) {
        // The stream is a temporary, so it flushes and closes at the end of the statement, before
        // setup reads the file. Binary mode writes the text unchanged.
        std::ofstream(joinPath(dir, name), std::ios::binary) << text;
    }

    std::string dir;
};

// A 64 x 64 quad at (40, 20); the 64 x 64 mask insets the drawing by 4 pixels.
const char* const kPlainShape = R"("x": 40, "y": 20, "width": 64, "height": 64,
    "anchor": "left", "animation": "none", "glow": 0, "edge": 0, "scanSpeed": 0,
    "blendMode": "alpha", "fillColor": [0, 1, 0, 1], "rasterWidth": 64, "rasterHeight": 64)";

TEST_F(ShapeTextRenderTest, ASquareSvgFillsItsQuad) {
    linkShowProgram("ShapeText");
    writeSvg("square.svg", R"(<svg viewBox="0 0 10 10"><path d="M0 0 H10 V10 H0 Z"/></svg>)");
    ShapeTextState state;
    const std::string params = std::string("{\"svgPath\": \"square.svg\", ") + kPlainShape + "}";
    ASSERT_TRUE(setupShapeText(state, parseJson(params), dir));
    // Raster sizes of 64 give a 64 x 64 mask, and its 4-pixel pad leaves the square covering mask
    // pixels 4 to 60.
    EXPECT_EQ(state.maskWidth, 64);
    EXPECT_EQ(state.maskHeight, 64);
    beginFrame();
    drawShapeText(state, program, 0.0f, kViewW, kViewH);
    struct Probe {
        int32_t x, y;
        Rgba expected;
    };
    const Rgba green{0, 255, 0, 255}, black{0, 0, 0, 255};
    // The quad spans x 40..104 and y 20..84. The pad pulls the green area in to roughly 44..100
    // and 24..80, so (41, 52) and (72, 21) are black even though they lie inside the quad.
    const Probe probes[] = {
        {72, 52, green}, {47, 27, green}, {97, 77, green}, {47, 77, green},  {97, 27, green},
        {41, 52, black}, {72, 21, black}, {30, 52, black}, {110, 52, black}, {72, 90, black},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << "pixel " << p.x << "," << p.y);
        EXPECT_PRED3(test::near, at(p.x, p.y), p.expected, 2);
    }
    releaseShapeText(state);
    // Release zeros the mask texture, and the second call must then do nothing.
    EXPECT_EQ(state.maskTexture, 0u);
    releaseShapeText(state);
}

TEST_F(ShapeTextRenderTest, TheDrawingIsUprightAndAlphaScalesIt) {
    linkShowProgram("ShapeText");
    // Only the upper half of the drawing is filled.
    writeSvg("top.svg", R"(<svg viewBox="0 0 10 10"><path d="M0 0 H10 V5 H0 Z"/></svg>)");
    ShapeTextState state;
    const std::string params =
        std::string("{\"svgPath\": \"top.svg\", \"alpha\": 0.5, ") + kPlainShape + "}";
    ASSERT_TRUE(setupShapeText(state, parseJson(params), dir));
    beginFrame();
    drawShapeText(state, program, 0.0f, kViewW, kViewH);
    // Param alpha 0.5 scales the opaque green: 0.5 x 255 = 128. The alpha channel becomes 0.5 x
    // 0.5 + 1 x 0.5 = 0.75, which is 191.
    EXPECT_PRED3(test::near, at(72, 35), (Rgba{0, 128, 0, 191}), 3);
    // The lower half of the drawing is empty, so y 70 shows the clear colour, which proves the
    // mask is not flipped.
    EXPECT_PRED3(test::near, at(72, 70), (Rgba{0, 0, 0, 255}), 2);
    releaseShapeText(state);
}

TEST_F(ShapeTextRenderTest, AMissingSvgFailsAndLeavesNothingToRelease) {
    ShapeTextState state;
    std::string log = test::captureStdout(
        [&] { EXPECT_FALSE(setupShapeText(state, parseJson(R"({"svgPath": "none.svg"})"), dir)); });
    // The message must match exactly, and the failed setup leaves both handles at zero.
    EXPECT_EQ(log, "[SHAPETEXT] SVG not found: none.svg\n");
    EXPECT_EQ(state.maskTexture, 0u);
    EXPECT_EQ(state.vertexStore.vertexArray, 0u);
    beginFrame();
    drawShapeText(state, program, 0.0f, kViewW, kViewH); // nothing to draw, no GL error
    // Zero tolerance: the failed state must not write a single pixel.
    EXPECT_PRED3(test::near, at(100, 50), (Rgba{0, 0, 0, 255}), 0);
}

} // namespace
} // namespace velmora
