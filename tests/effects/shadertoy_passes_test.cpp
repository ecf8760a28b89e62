// Multi-pass shader-toy programs built from fixture folders and drawn into an off-screen target:
// the order of BufferA..BufferD and the main pass, what each channel of a channel plan reads
// (this frame's or the previous frame's picture of a buffer, a picture with its sampler), read
// back and compared with a CPU model of the same program.
#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "effect_frame_test.h"
#include "effects/effect_instance.h"
#include "effects/show_inputs.h"
#include "support/gl_test_context.h"

namespace velmora {
namespace {

using test::Rgba;

constexpr int32_t W = test::kGlTestWidth;
constexpr int32_t H = test::kGlTestHeight;

std::string fixtureDir() {
    return std::string(VELMORA_FIXTURES_DIR) + "/shadertoy_passes";
}

EffectSpec passesSpec(const char* type, const std::string& params) {
    return test::fixtureEffectSpec("shadertoy_passes", type, params);
}

class ShaderToyPassesTest : public test::EffectFrameTest {};

using Cells = std::set<std::pair<int32_t, int32_t>>;

// The live cells of the board the main pass shows: white pixels.
Cells liveCells(const std::vector<uint8_t>& rgba) {
    Cells cells;
    for (int32_t y = 0; y < H; ++y) {
        for (int32_t x = 0; x < W; ++x) {
            if (rgba[(static_cast<size_t>(y) * W + x) * 4] > 127) cells.insert({x, y});
        }
    }
    return cells;
}

TEST_F(ShaderToyPassesTest, GliderMovesOneCellPerFourGenerations) {
    EffectInstance& life = build(passesSpec("life", "{}"));
    ASSERT_NE(life.program, 0u);
    ASSERT_TRUE(life.hasBuffer);
    ASSERT_TRUE(life.channelsBound);
    EXPECT_EQ(life.bufferFormat, TargetFormat::Rgba32f);

    // The first frame seeds the glider; each later frame is one generation.
    const Cells seed = {{11, 12}, {12, 11}, {10, 10}, {11, 10}, {12, 10}};
    drawFrame(life);
    EXPECT_EQ(liveCells(allPixels()), seed);
    for (int32_t period = 1; period <= 3; ++period) {
        SCOPED_TRACE("after " + std::to_string(4 * period) + " generations");
        for (int32_t i = 0; i < 4; ++i) drawFrame(life);
        Cells moved;
        for (const auto& cell : seed) moved.insert({cell.first + period, cell.second - period});
        EXPECT_EQ(liveCells(allPixels()), moved);
    }
}

TEST_F(ShaderToyPassesTest, BuffersReadThisFrameOrThePreviousByOrder) {
    EffectInstance& relay = build(passesSpec("relay", "{}"));
    ASSERT_NE(relay.program, 0u);
    for (const BufferPass& buffer : relay.buffers) ASSERT_NE(buffer.program, 0u);

    // The model: A reads D of the previous frame, B this frame's A, C this frame's B and its own
    // previous frame, D this frame's C; everything starts at zero.
    double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
    for (int32_t frame = 1; frame <= 4; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        a = d + 1.0;
        b = 2.0 * a;
        c = b + c;
        d = c + 1.0;
        drawFrame(relay);
        const double values[4] = {a, b, c, d};
        for (int32_t strip = 0; strip < 4; ++strip) {
            const double expected = values[strip] / 256.0 * 255.0;
            EXPECT_NEAR(pixel((2 * strip + 1) * W / 8, H / 2).r, expected, 1.0) << strip;
        }
    }
}

TEST_F(ShaderToyPassesTest, PictureSamplersFollowFilterWrapAndFlip) {
    // quad.png, top row red and green, bottom row blue and white.
    struct Case {
        const char* channel;
        float u, v;
        Rgba expected;
    };
    const Case cases[] = {
        // Bottom row of the file at v = 0 by default, as shader-toy loads pictures.
        {R"("assets/images/quad.png")", 0.25f, 0.25f, {0, 0, 255, 255}},
        {R"({"source": "assets/images/quad.png", "vflip": false})", 0.25f, 0.25f, {255, 0, 0, 255}},
        // Outside the picture: clamp holds the edge texel, repeat wraps to the other side.
        {R"({"source": "assets/images/quad.png", "filter": "nearest"})",
         1.25f,
         0.25f,
         {255, 255, 255, 255}},
        {R"({"source": "assets/images/quad.png", "filter": "nearest", "wrap": "repeat"})",
         1.25f,
         0.25f,
         {0, 0, 255, 255}},
        // Between the two texel centres: nearest picks one, linear mixes them.
        {R"({"source": "assets/images/quad.png", "filter": "nearest"})",
         0.45f,
         0.25f,
         {0, 0, 255, 255}},
        {R"({"source": "assets/images/quad.png", "filter": "linear"})",
         0.5f,
         0.25f,
         {128, 128, 255, 255}},
        {R"({"source": "assets/images/quad.png", "filter": "mipmap"})",
         0.5f,
         0.5f,
         {128, 128, 128, 255}},
        {"null", 0.25f, 0.25f, {0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        const std::string params = std::string(R"({"probe": [)") + std::to_string(c.u) + ", " +
                                   std::to_string(c.v) +
                                   R"(], "channels": {"Image": {"iChannel0": )" + c.channel + "}}}";
        EffectInstance& sampling = build(passesSpec("sampling", params));
        ASSERT_NE(sampling.program, 0u);
        ASSERT_TRUE(sampling.channelsBound);
        drawFrame(sampling);
        EXPECT_PRED3(test::near, pixel(W / 2, H / 2), c.expected, 2);
    }
}

TEST_F(ShaderToyPassesTest, BufferReadWithMipmapsHasEveryLevel) {
    struct Case {
        const char* filter;
        uint8_t expected;
    };
    const Case cases[] = {{"mipmap", 128}, {"linear", 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        const std::string params =
            std::string(
                R"({"channels": {"Image": {"iChannel0": {"source": "#bufferA", "filter": ")") +
            c.filter + R"("}}}})";
        EffectInstance& program = build(passesSpec("mipmapped", params));
        ASSERT_NE(program.program, 0u);
        for (int32_t frame = 0; frame < 2; ++frame) {
            drawFrame(program);
            EXPECT_PRED3(test::near, pixel(W / 2, H / 2),
                         (Rgba{c.expected, c.expected, c.expected, 255}), 2);
        }
    }
}

TEST_F(ShaderToyPassesTest, FirstFrameIsFrameZeroAndInitialisesOnce) {
    EffectInstance& program = build(passesSpec("firstframe", "{}"));
    ASSERT_NE(program.program, 0u);
    ASSERT_TRUE(program.hasBuffer);
    for (int32_t frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE("iFrame " + std::to_string(frame));
        drawFrame(program);
        // Red from the iFrame == 0 initialisation; green the frames since; blue the main pass's
        // own iFrame; each step 1/64.
        const uint8_t step = static_cast<uint8_t>(frame * 255.0 / 64.0 + 0.5);
        EXPECT_PRED3(test::near, pixel(W / 2, H / 2), (Rgba{255, step, step, 255}), 1);
    }
}

TEST_F(ShaderToyPassesTest, SourcesWithAByteOrderMarkOrAMacroEntryPointRun) {
    struct Case {
        const char* type;
        Rgba expected;
    };
    const Case cases[] = {
        {"markedsource", {0, 0, 255, 255}},
        {"macroimage", {255, 255, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EffectInstance& program = build(passesSpec(c.type, "{}"));
        ASSERT_NE(program.program, 0u);
        EXPECT_TRUE(program.shaderToyMain);
        drawFrame(program);
        EXPECT_PRED3(test::near, pixel(W / 2, H / 2), c.expected, 1);
    }
}

TEST_F(ShaderToyPassesTest, KeyboardChannelReadsTheKeyboardTexture) {
    EffectInstance& probe = build(passesSpec(
        "keyboardprobe", R"({"probeKey": 65, "channels": {"Image": {"iChannel0": "#keyboard"}}})"));
    ASSERT_NE(probe.program, 0u);
    ASSERT_NE(showInputs().keyboardTexture, 0u);
    drawFrame(probe);
    EXPECT_PRED3(test::near, pixel(W / 2, H / 2), (Rgba{0, 0, 0, 255}), 1);

    // A held and toggled, the key beside it pressed.
    uint8_t texels[kKeyboardTextureWidth * kKeyboardTextureHeight] = {};
    texels[65] = 255;
    texels[256 + 66] = 255;
    texels[512 + 65] = 255;
    updateR8Texture(showInputs().keyboardTexture, texels, kKeyboardTextureWidth,
                    kKeyboardTextureHeight);
    drawFrame(probe);
    releaseShowInputs();
    EXPECT_PRED3(test::near, pixel(W / 2, H / 2), (Rgba{255, 0, 255, 255}), 1);
}

TEST_F(ShaderToyPassesTest, BadChannelPlansWarnAndTheEffectStillDraws) {
    // A channels.json cut short is ignored whole: the fixed binding stays.
    EffectInstance* broken = nullptr;
    std::string log = test::captureStdout([&] { broken = &build(passesSpec("brokenplan", "{}")); });
    const std::string plan = fixtureDir() + "/assets/shaders/brokenplan/channels.json";
    EXPECT_NE(
        log.find("    [WARN] " + plan + ": not valid JSON at line 3, column 1; file ignored\n"),
        std::string::npos)
        << log;
    ASSERT_NE(broken->program, 0u);
    EXPECT_FALSE(broken->channelsBound);
    drawFrame(*broken);
    EXPECT_PRED3(test::near, pixel(W / 2, H / 2), (Rgba{0, 255, 0, 255}), 2);

    // What params.channels gets wrong is left out, one line each; the rest binds.
    EffectInstance* sampling = nullptr;
    log = test::captureStdout([&] {
        sampling = &build(passesSpec("sampling", R"({"probe": [0.25, 0.25], "channels": {
            "Sound": {},
            "Image": {"iChannel5": null, "iChannel1": "#bufferB", "iChannel2": "assets/none.png",
                      "iChannel3": {"source": "#bufferA", "filter": "soft"},
                      "iChannel0": "assets/images/quad.png"}}})"));
    });
    const char* const lines[] = {
        "    [WARN] sampling: params.channels: unknown pass \"Sound\"; left out\n",
        "    [WARN] sampling: params.channels: Image: unknown channel \"iChannel5\"; left out\n",
        "    [WARN] sampling: params.channels: Image.iChannel3: unknown filter \"soft\"; left "
        "out\n",
        "    [WARN] sampling Image.iChannel1 reads #bufferB, which does not run; channel left "
        "empty\n",
    };
    for (const char* line : lines) EXPECT_NE(log.find(line), std::string::npos) << line << log;
    EXPECT_NE(log.find("  [WARN] Picture not found: "), std::string::npos) << log;
    ASSERT_NE(sampling->program, 0u);
    ASSERT_TRUE(sampling->channelsBound);
    drawFrame(*sampling);
    EXPECT_PRED3(test::near, pixel(W / 2, H / 2), (Rgba{0, 0, 255, 255}), 2);
}

} // namespace
} // namespace velmora
