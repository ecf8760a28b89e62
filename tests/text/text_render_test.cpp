// The two GL text effects drawn for real with the demo show's own shaders, read back by pixel.
#include <string>

#include <gtest/gtest.h>

#include "gpu/fullscreen_quad.h"
#include "gpu/shader.h"
#include "gpu/texture.h"
#include "gpu/uniform_cache.h"
#include "resources/locator.h"
#include "support/gl_test_context.h"
#include "text/bitmap_font.h"
#include "text/bitmap_text.h"
#include "text/font_files.h"
#include "text/kinetic_text.h"

namespace velmora {
namespace {

constexpr int32_t kWidth = test::kGlTestWidth;
constexpr int32_t kHeight = test::kGlTestHeight;

GLuint linkDemoShader(const char* folder, const char* name) {
    const std::string dir = std::string(VELMORA_SHADERS_DIR) + "/" + folder + "/" + name;
    return linkProgram(readTextFile(dir + ".vert"), readTextFile(dir + ".frag"), name);
}

void deleteProgram(GLuint& program) {
    if (program == 0) return;
    forgetProgramUniforms(program);
    gl.glDeleteProgram(program);
    program = 0;
}

// A pixel given from the top-left corner, as the text effects place things.
test::Rgba pixelAt(const RenderTarget& target, int32_t x, int32_t yFromTop) {
    return test::readTargetPixel(target, x, kHeight - 1 - yFromTop);
}

// Grey level of a pixel, alpha aside (blending writes the destination alpha too).
void expectRgb(const test::Rgba& got, int32_t level) {
    const test::Rgba want{static_cast<uint8_t>(level), static_cast<uint8_t>(level),
                          static_cast<uint8_t>(level), got.a};
    EXPECT_TRUE(test::near(got, want, 3)) << ::testing::PrintToString(got);
}

class KineticTextRender : public test::GlTest {
  protected:
    void SetUp() override {
        test::GlTest::SetUp();
        base = test::makeTempDir();
        // Four opaque white 8 x 8 cells.
        test::writeTga(base + "/white.tga", 32, 8, test::solidWhite(32, 8));
        test::writeFile(base + "/white.json", R"({"texture": "white.tga", "cellWidth": 8,
            "cellHeight": 8, "columns": 4, "rows": 1, "chars": "ABCD"})");
        program = linkDemoShader("kinetictext", "KineticText");
        ASSERT_NE(program, 0u);
        target = createRenderTarget(kWidth, kHeight);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override {
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        releaseKineticText(state);
        releaseRenderTarget(target);
        deleteProgram(program);
        test::GlTest::TearDown();
    }
    bool setUp(const std::string& params) {
        bool ok = false;
        test::captureStdout([&] { ok = setupKineticText(state, parseJson(params), base); });
        return ok;
    }
    std::string base;
    GLuint program = 0;
    RenderTarget target;
    KineticTextState state;
};

TEST_F(KineticTextRender, AtTimeZeroOneGlyphShowsAtRevealAlpha) {
    // Scale 2: 16 x 16 glyphs, the first at (20, 20) to (36, 36), the second right of it.
    ASSERT_TRUE(setUp(R"({"fontPath": "white.json", "text": "AB", "scale": 2, "tracking": 0,
                          "align": "left", "x": 20, "y": 20, "blendMode": "normal",
                          "animation": "none"})"));
    drawKineticText(state, program, 0.0f, kWidth, kHeight);
    // White at alpha 0.15 over black (0.15 x 255 = 38); nothing beside or below it.
    expectRgb(pixelAt(target, 28, 28), 38);
    expectRgb(pixelAt(target, 44, 28), 0);
    expectRgb(pixelAt(target, 28, 44), 0);

    // Once both are revealed, both draw at full strength (the reads above unbound the target).
    gl.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    drawKineticText(state, program, 1.0f, kWidth, kHeight);
    expectRgb(pixelAt(target, 28, 28), 255);
    expectRgb(pixelAt(target, 44, 28), 255);
}

TEST_F(KineticTextRender, GlowPassDrawsAHaloOutsideTheGlyph) {
    ASSERT_TRUE(setUp(R"({"fontPath": "white.json", "text": "A", "scale": 2, "align": "left",
                          "x": 40, "y": 40, "blendMode": "normal", "revealMode": "none",
                          "animation": "none", "outlineGlowEnabled": true,
                          "outlineGlowRadius": 4, "outlineGlowIntensity": 1,
                          "outlineGlowColor": [0, 1, 0]})"));
    drawKineticText(state, program, 0.0f, kWidth, kHeight);
    // The glow pad is 4 x 2 x 1.5 = 12 pixels; the glyph covers (40, 40) to (56, 56).
    const test::Rgba halo = pixelAt(target, 34, 48);
    EXPECT_EQ(halo.r, 0);
    EXPECT_GT(halo.g, 100);
    EXPECT_TRUE(test::near(pixelAt(target, 48, 48), {255, 255, 255, 255}));
    EXPECT_TRUE(test::near(pixelAt(target, 20, 48), {0, 0, 0, 255}));
}

TEST_F(KineticTextRender, MissingFontLeavesNothingBehind) {
    std::string out;
    out = test::captureStdout([&] {
        EXPECT_FALSE(setupKineticText(state, parseJson(R"({"fontPath": "none.json"})"), base));
    });
    EXPECT_EQ(out, "[KTEXT] Color font json not found: none.json\n");
    EXPECT_EQ(state.vertexStore.vertexArray, 0u);
    EXPECT_EQ(state.vertexStore.buffer, 0u);
    EXPECT_EQ(state.font.texture, 0u);
    drawKineticText(state, program, 1.0f, kWidth, kHeight);
    EXPECT_TRUE(test::near(pixelAt(target, 80, 60), {0, 0, 0, 255}));
}

class BitmapTextRender : public test::GlTest {
  protected:
    void TearDown() override {
        releaseBitmapText(text);
        releaseBitmapFont();
        deleteProgram(program);
        test::GlTest::TearDown();
    }
    BitmapTextParams text;
    GLuint program = 0;
};

TEST_F(BitmapTextRender, DrawsAStringThroughBothTextures) {
    const std::string base = test::makeTempDir();
    test::makeDir(base + "/assets");
    test::makeDir(base + "/assets/fonts");
    // 'A' a solid 5 x 7 block, 'B' only its leftmost column.
    test::writeFile(base + "/assets/fonts/bitmapfont.json", R"([
        {"code": 65, "rows": [31, 31, 31, 31, 31, 31, 31]},
        {"code": 66, "rows": [16, 16, 16, 16, 16, 16, 16]}])");
    releaseBitmapFont();
    EXPECT_EQ(test::captureStdout([&] { loadBitmapFont(base); }),
              "[FONT] Loaded 2 glyphs (maxCode=66)\n");
    ASSERT_NE(bitmapFontTexture(), 0u);

    // Scale 4, spacing 1: characters every 24 pixels from (10, 10), each 20 x 28.
    ASSERT_TRUE(setupBitmapText(text, parseJson(R"({"text": "AB\nB", "textPosX": 10,
        "textPosY": 10, "scale": 4, "spacing": 1, "lineSpacing": 1.5,
        "textColor": [1, 0, 0, 1], "bgColor": [0, 0, 1, 1]})")));
    program = linkDemoShader("bitmaptext", "BitmapText");
    ASSERT_NE(program, 0u);
    gl.glUseProgram(program);
    gl.glUniform1f(gl.glGetUniformLocation(program, "uAlpha"), 1.0f);
    applyBitmapTextUniforms(text, program, test::kGlTestWidth, test::kGlTestHeight);
    drawFullscreenQuad();

    struct Probe {
        int32_t x, yFromTop;
        test::Rgba expected;
    };
    const test::Rgba red{255, 0, 0, 255};
    const test::Rgba blue{0, 0, 255, 255};
    const Probe probes[] = {
        {20, 24, red},  // inside A
        {32, 24, blue}, // the gap between A and B
        {36, 24, red},  // B's left column
        {46, 24, blue}, // the rest of B's cell
        {12, 60, red},  // B of the second line, 42 pixels further down
        {20, 60, blue}, {120, 100, blue}, {5, 5, blue},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.yFromTop));
        const test::Rgba got = test::readPixel(p.x, kHeight - 1 - p.yFromTop);
        EXPECT_TRUE(test::near(got, p.expected)) << ::testing::PrintToString(got);
    }
}

TEST_F(BitmapTextRender, MissingFontFileIsReported) {
    releaseBitmapFont();
    const std::string base = test::makeTempDir();
    EXPECT_EQ(test::captureStdout([&] { loadBitmapFont(base); }),
              "[FONT] bitmapfont.json not found\n");
    EXPECT_EQ(bitmapFontTexture(), 0u);
}

} // namespace
} // namespace velmora
