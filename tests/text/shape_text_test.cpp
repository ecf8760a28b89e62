/*
 * Tests the shape-text layer short of drawing: parsing and clamping its params, turning params
 * plus a mask size into a per-frame quad with rotation, blending and reveal values, finding the
 * SVG file on disk, and the log line that rasterising prints. The frame tests build a
 * ShapeTextState by hand with stateWith instead of rasterising, so they depend only on the mask's
 * dimensions and aspect.
 */
#include "text/shape_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/fs.h"
#include "resources/locator.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

ShapeTextParams parse(const char* json) {
    return parseShapeTextParams(parseJson(json));
}

TEST(ShapeTextParams, LowerCasesChoicesAndHoldsTheLimits) {
    // Choices are lower-cased. A negative width becomes 0.001 while a negative height becomes 0.
    // Raster sides truncate and clamp to 64..4096, so 10.9 gives 64 and 5000 gives 4096. A colour
    // of three components gets alpha 1.
    const ShapeTextParams p = parse(R"({"anchor": "CENTER", "blendMode": "Alpha",
        "animation": "ReVeal", "width": -1, "height": -5, "glow": -1, "edge": -2,
        "pulseAmount": -1, "alpha": 3, "rasterWidth": 10.9, "rasterHeight": 5000,
        "svgPath": "logos/x.svg", "rotation": 90, "fillColor": [0, 1, 0]})");
    EXPECT_EQ(p.anchor, "center");
    EXPECT_EQ(p.blendMode, "alpha");
    EXPECT_EQ(p.animation, "reveal");
    EXPECT_FLOAT_EQ(p.width, 0.001f);
    EXPECT_FLOAT_EQ(p.height, 0.0f);
    EXPECT_FLOAT_EQ(p.glow, 0.0f);
    EXPECT_FLOAT_EQ(p.edge, 0.0f);
    EXPECT_FLOAT_EQ(p.pulseAmount, 0.0f);
    EXPECT_FLOAT_EQ(p.alpha, 1.0f);
    EXPECT_EQ(p.rasterWidth, 64);
    EXPECT_EQ(p.rasterHeight, 4096);
    EXPECT_EQ(p.svgPath, "logos/x.svg");
    EXPECT_FLOAT_EQ(p.rotation, 90.0f);
    EXPECT_FLOAT_EQ(p.fillColor.g, 1.0f);
    EXPECT_FLOAT_EQ(p.fillColor.r, 0.0f);
    EXPECT_FLOAT_EQ(p.fillColor.a, 1.0f);

    struct Case {
        const char* json;
        int32_t width;
    };
    // A fraction is truncated, values beyond either end are clamped, and a value that is not a
    // number falls back to the default of 1024.
    const Case sides[] = {{R"({"rasterWidth": 2000.7})", 2000},
                          {R"({"rasterWidth": -3})", 64},
                          {R"({"rasterWidth": 1e300})", 4096},
                          {R"({"rasterWidth": "9"})", 1024}};
    for (const Case& c : sides) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(parse(c.json).rasterWidth, c.width);
    }

    // A JSON array in place of an object yields every default.
    const ShapeTextParams defaults = parse("[1]");
    EXPECT_EQ(defaults.svgPath, "assets/logos/demo_shape_text.svg");
    EXPECT_EQ(defaults.blendMode, "additive");
    EXPECT_EQ(defaults.animation, "pulse");
    EXPECT_EQ(defaults.rasterWidth, 1024);
    EXPECT_EQ(defaults.rasterHeight, 512);
    EXPECT_FLOAT_EQ(defaults.glowColor.a, 0.85f);
}

ShapeTextState stateWith(const char* json, int32_t maskW, int32_t maskH) {
    ShapeTextState state;
    state.params = parse(json);
    state.maskWidth = maskW;
    state.maskHeight = maskH;
    // max(maskH, 1) keeps a zero-height mask from dividing by zero; a 0 x 0 mask gets aspect 0.
    state.maskAspect = static_cast<float>(maskW) / static_cast<float>(std::max(maskH, 1));
    return state;
}

TEST(ShapeTextFrame, PlacesTheQuadByAnchorAndTakesMissingHeightFromTheMask) {
    struct Case {
        const char* json;
        float x, y, w, h;
    };
    // The viewport is 800 x 600 and the mask is 2:1. The cases fit positions and sizes up to 1
    // being viewport fractions and larger ones being pixels. The default width 0.58 is 464 px, its
    // height is 464 / 2 = 232, and it is centred on (400, 270). With anchor right, the right edge
    // sits at x = 800 and y is the top; height 0.5 of 600 is 300.
    const Case cases[] = {
        // Default: centred at (0.5, 0.45) of 800 x 600, 0.58 wide, height from a 2:1 mask.
        {R"({"animation": "none"})", 400 - 232, 270 - 116, 464, 232},
        {R"({"animation": "none", "anchor": "right", "x": 1, "y": 0, "width": 200,
             "height": 0.5})",
         600, 0, 200, 300},
        {R"({"animation": "none", "anchor": "left", "x": 30, "y": 40, "width": 100,
             "height": 20})",
         30, 40, 100, 20},
        {R"({"animation": "none", "anchor": "Center", "x": 0.5, "y": 0.5, "width": 0.5})", 200,
         300 - 100, 400, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const ShapeTextFrame f = shapeTextFrame(stateWith(c.json, 1024, 512), 3.0f, 800, 600);
        EXPECT_NEAR(f.rectX, c.x, 1e-3f);
        EXPECT_NEAR(f.rectY, c.y, 1e-3f);
        EXPECT_NEAR(f.rectW, c.w, 1e-3f);
        EXPECT_NEAR(f.rectH, c.h, 1e-3f);
    }
}

TEST(ShapeTextFrame, AnimationsDriveScaleRevealAndWave) {
    const char* pulse = R"({"x": 100, "y": 100, "width": 200, "height": 100, "anchor": "left",
                            "pulseAmount": 0.1, "pulseSpeed": 2, "waveAmount": 0.3})";
    // Pulse is the default animation. Outside the reveal animation the reveal value is 1.08, and
    // pulse keeps the wave amount at 0 even when waveAmount is set.
    ShapeTextFrame f = shapeTextFrame(stateWith(pulse, 64, 64), 0.0f, 800, 600);
    EXPECT_FLOAT_EQ(f.rectW, 200.0f); // sin(0) = 0: s = 1
    EXPECT_FLOAT_EQ(f.reveal, 1.08f);
    EXPECT_FLOAT_EQ(f.waveAmount, 0.0f);
    // t = pi / 4 gives sin(pi / 2) = 1: s = 1.1 about the centre (200, 150).
    f = shapeTextFrame(stateWith(pulse, 64, 64), 0.7853982f, 800, 600);
    EXPECT_NEAR(f.rectW, 220.0f, 1e-3f);
    EXPECT_NEAR(f.rectH, 110.0f, 1e-3f);
    EXPECT_NEAR(f.rectX + f.rectW * 0.5f, 200.0f, 1e-3f);
    EXPECT_NEAR(f.rectY + f.rectH * 0.5f, 150.0f, 1e-3f);

    struct Case {
        const char* json;
        float t, reveal, wave;
    };
    // The reveal values fit 1.2 x t capped at 1.08: 0.5 s gives 0.6 and 0.9 s reaches the cap.
    // Only the wave animation, matched case-insensitively, passes waveAmount through.
    const Case cases[] = {
        {R"({"animation": "reveal"})", 0.0f, 0.0f, 0.0f},
        {R"({"animation": "reveal"})", 0.5f, 0.6f, 0.0f},
        {R"({"animation": "reveal"})", 0.9f, 1.08f, 0.0f},
        {R"({"animation": "reveal"})", 5.0f, 1.08f, 0.0f},
        {R"({"animation": "WAVE", "waveAmount": 0.3})", 1.0f, 1.08f, 0.3f},
        {R"({"animation": "pulse", "waveAmount": 0.3})", 1.0f, 1.08f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        f = shapeTextFrame(stateWith(c.json, 64, 64), c.t, 800, 600);
        EXPECT_NEAR(f.reveal, c.reveal, 1e-5f);
        EXPECT_FLOAT_EQ(f.waveAmount, c.wave);
    }
}

TEST(ShapeTextFrame, RotationTexelSizeAndBlending) {
    ShapeTextFrame f =
        shapeTextFrame(stateWith(R"({"rotation": 90, "blendMode": "ALPHA"})", 256, 128), 0, 8, 8);
    // Rotation is given in degrees and comes out in radians; the texel sizes are the reciprocals
    // of the mask sides.
    EXPECT_NEAR(f.rotation, 1.5707964f, 1e-6f);
    EXPECT_FLOAT_EQ(f.texelW, 1.0f / 256.0f);
    EXPECT_FLOAT_EQ(f.texelH, 1.0f / 128.0f);
    EXPECT_TRUE(f.alphaBlend);
    // An empty mask leaves texelW at 1, and the default additive blend is not alpha blending.
    f = shapeTextFrame(stateWith("{}", 0, 0), 0, 8, 8);
    EXPECT_FALSE(f.alphaBlend);
    EXPECT_FLOAT_EQ(f.texelW, 1.0f);
}

class ShapeTextFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = test::makeTempDir("shapetext");
        ASSERT_FALSE(dir_.empty());
    }

    // Creates each directory named before a slash in relative, then writes the file. The temporary
    // stream is flushed and closed at the end of the statement.
    void write(const std::string& relative, const std::string& text) {
        std::string path = dir_;
        size_t start = 0;
        for (size_t slash; (slash = relative.find('/', start)) != std::string::npos;
             start = slash + 1) {
            path = joinPath(path, relative.substr(start, slash - start));
            makeDirectory(path);
        }
        std::ofstream(joinPath(path, relative.substr(start)), std::ios::binary) << text;
    }

    std::string dir_;
};

// A relative path resolves under DemoSceneResources while only that copy exists, and to the copy
// directly under the show directory once that one exists too. Backslashes count as separators, an
// existing absolute path comes back unchanged, and a path not found gives an empty string.
TEST_F(ShapeTextFiles, FindsTheSvgUnderTheShowThenTheResourceRoot) {
    write("DemoSceneResources/logos/a.svg", "x");
    EXPECT_EQ(findSvgFile(dir_, "logos/a.svg"),
              joinPath(joinPath(dir_, "DemoSceneResources"), "logos/a.svg"));
    write("logos/a.svg", "x");
    EXPECT_EQ(findSvgFile(dir_, "logos\\a.svg"), joinPath(dir_, "logos/a.svg"));
    EXPECT_EQ(findSvgFile(dir_, joinPath(dir_, "logos/a.svg")), joinPath(dir_, "logos/a.svg"));
    EXPECT_EQ(findSvgFile(dir_, "logos/missing.svg"), "");
    EXPECT_EQ(findSvgFile(dir_, joinPath(dir_, "missing.svg")), "");
}

TEST_F(ShapeTextFiles, RasterisingLogsItsOutcome) {
    write("ok.svg", R"(<svg viewBox="0 0 20 10"><path d="M0 0 H20 V10 H0 Z"/></svg>)");
    write("empty.svg", "");
    write("arcs.svg", R"(<svg><path d="M0 0 A 1 1 0 0 0 5 5"/></svg>)");
    struct Case {
        const char* svgPath;
        bool ok;
        std::string log;
    };
    // The 20 x 10 viewBox fitted into at most 128 x 128 keeps its 2:1 aspect as 128 x 64. A file
    // holding only arcs has no supported path. A missing file is logged with the path as given,
    // not joined to the show directory.
    const Case cases[] = {
        {"ok.svg", true,
         "[SHAPETEXT] Rasterized " + joinPath(dir_, "ok.svg") + " (128x64, 1 contours)\n"},
        {"empty.svg", false,
         "[SHAPETEXT] SVG is empty or cannot be read: " + joinPath(dir_, "empty.svg") + "\n"},
        {"arcs.svg", false,
         "[SHAPETEXT] SVG has no supported paths: " + joinPath(dir_, "arcs.svg") + "\n"},
        {"nope/none.svg", false, "[SHAPETEXT] SVG not found: nope/none.svg\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.svgPath);
        ShapeTextParams params;
        params.svgPath = c.svgPath;
        SvgMask mask;
        bool ok = false;
        ::testing::internal::CaptureStdout();
        ok = rasterizeSvgShape(params, dir_, 128, 128, mask);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.log);
        EXPECT_EQ(ok, c.ok);
    }
}

} // namespace
} // namespace velmora
