// Effect instances built from fixture shows and drawn into an off-screen target, checked by
// reading pixels back. The fixture shaders paint each uniform they receive into its own strip.
#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/json.h"
#include "effects/catalogue.h"
#include "effects/effect_instance.h"
#include "effects/show_inputs.h"
#include "gpu/program_cache.h"
#include "gpu/texture.h"
#include "support/gl_test_context.h"

namespace velmora {
namespace {

using test::Rgba;

// Each probe sits on row 60, the middle of the frame, and the resolution strips read back 160 by
// 120, the size these constants give.
constexpr int32_t W = test::kGlTestWidth;
constexpr int32_t H = test::kGlTestHeight;
// 51 is the 0.2 clear colour that draw uses, times 255.
const Rgba kClear{51, 51, 51, 255};
const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kWhite{255, 255, 255, 255};
const Rgba kYellow{255, 255, 0, 255};
const Rgba kMagenta{255, 0, 255, 255};
// Zero alpha is what the bars left by contain read as, and also what an unset vec4 uniform reads
// as.
const Rgba kTransparent{0, 0, 0, 0};

std::string fixtureDir(const char* name) {
    return std::string(VELMORA_FIXTURES_DIR) + "/" + name;
}

// The picture of the fixtures: 64 x 32, four vertical bands red, green, blue, white.
std::string bandsPicture(const char* fixture) {
    return fixtureDir(fixture) + "/assets/images/bands.png";
}

// An EffectSpec as the configuration loader completes it: shader files found by the catalogue.
EffectSpec fixtureSpec(const char* fixture, const char* type, const char* params) {
    EffectSpec spec;
    spec.id = type;
    spec.type = type;
    spec.baseDir = fixtureDir(fixture);
    spec.params = parseJson(params);
    resolveShaderPaths(spec);
    // Unlike the frame fixture's helper, this one also resolves the glitch style, which the glitch
    // cases need.
    resolveGlitchStyle(spec);
    return spec;
}

// A pixel of the target and the colour it must match within 2 per channel.
struct Probe {
    int32_t x = 0;
    int32_t y = 0;
    Rgba expected;
};

class EffectRenderTest : public test::GlTest {
  protected:
    void TearDown() override {
        // Instances are released first, then the target and the solid textures; the base teardown
        // runs last, which is also where leftover GL errors are checked.
        for (EffectInstance& instance : instances_) releaseEffectInstance(instance);
        releaseRenderTarget(target_);
        for (GLuint texture : textures_) glDeleteTextures(1, &texture);
        test::GlTest::TearDown();
    }

    // A deque keeps the references handed out valid when later instances are pushed, so a test can
    // hold several of them at once.
    EffectInstance& build(const EffectSpec& spec) {
        instances_.push_back(createEffectInstance(spec));
        return instances_.back();
    }

    // Fills every RGBA pixel with `c` and keeps the texture so that TearDown deletes it.
    GLuint solidTexture(int32_t width, int32_t height, Rgba c) {
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = c.r;
            pixels[i + 1] = c.g;
            pixels[i + 2] = c.b;
            pixels[i + 3] = c.a;
        }
        textures_.push_back(test::makeTexture(width, height, pixels));
        return textures_.back();
    }

    // Draws one instance the way the frame composition does, into a cleared target.
    void draw(EffectInstance& instance, const InputTexture* input = nullptr, int32_t width = W,
              int32_t height = H) {
        // The target is resized to the requested size, so one target serves both the full-size
        // draws and the half-size draw.
        ensureRenderTarget(target_, width, height);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer);
        glViewport(0, 0, width, height);
        glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // The buffer pass runs before the main pass, so the main pass shows the buffer written in
        // the same frame; the viewport is set again afterwards so the main pass covers the whole
        // target whatever viewport the buffer pass left.
        if (instance.hasBuffer) renderBufferPass(instance, width, height, input);
        glViewport(0, 0, width, height);
        renderEffect(instance, width, height, input);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    void expectProbes(const std::vector<Probe>& probes) {
        for (const Probe& p : probes) {
            SCOPED_TRACE("pixel " + std::to_string(p.x) + "," + std::to_string(p.y));
            // A tolerance of 2 absorbs 8-bit rounding of the shader's output.
            EXPECT_PRED3(test::near, test::readTargetPixel(target_, p.x, p.y), p.expected, 2);
        }
    }

    // The centre of strip `index` of `count` equal vertical strips.
    static int32_t strip(int32_t index, int32_t count) { return (2 * index + 1) * W / (2 * count); }

    RenderTarget target_;
    std::deque<EffectInstance> instances_;
    std::vector<GLuint> textures_;
};

TEST_F(EffectRenderTest, ParamsReachUniformsByKindAndName) {
    EffectSpec spec = fixtureSpec("shader_uniform_probes", "paramprobe", R"({
        "uTint": "#FF8000",
        "axis": [0.25, 0.5, 0.75],
        "uGlow": {"r": 255, "g": 128, "b": 0},
        "enabled": true,
        "speed": 0.4,
        "count": 2.7,
        "animation": 0.9,
        "uPair": [0.2, 0.4]
    })");
    EffectInstance& instance = build(spec);
    ASSERT_NE(instance.program, 0u);
    // The params were resolved into uniform writes when the instance was built: drawing does not
    // read them again.
    instance.params = parseJson(R"({"uTint": "#000000", "speed": 0})");
    draw(instance);
    // Each byte is a value times 255: speed 0.4 gives 102, axis 0.25 and 0.75 give 64 and 191, and
    // the pair 0.2, 0.4 gives 51 and 102.
    expectProbes({
        {strip(0, 8), 60, {255, 128, 0, 255}},  // hex string on a vec4
        {strip(1, 8), 60, {64, 128, 191, 255}}, // array on a vec3, through the u-prefixed name
        {strip(2, 8), 60, {255, 128, 0, 1}},    // colour object in 0..255, alpha 1/255
        {strip(3, 8), 60, {255, 0, 0, 255}},    // bool on a float
        {strip(4, 8), 60, {102, 0, 0, 255}},    // number found through uSpeed
        {strip(5, 8), 60, {51, 0, 0, 255}},     // 2.7 truncated on an int
        {strip(6, 8), 60, {0, 0, 0, 255}},      // "animation" is never sent
        {strip(7, 8), 60, {51, 102, 0, 255}},   // two numbers on a vec4: (x, y, 0, 1)
    });
}

TEST_F(EffectRenderTest, StandardUniformsFollowTheDeclaredTypeAndWinOverParams) {
    // The iTime param of 9 does not reach the shader: the probe shows the instance's own time, set
    // below.
    EffectSpec spec = fixtureSpec("shader_uniform_probes", "standardprobe", R"({"iTime": 9})");
    spec.alpha = 0.6f;
    EffectInstance& instance = build(spec);
    ASSERT_NE(instance.program, 0u);
    instance.time = 2.5f;
    instance.frame = 7;
    draw(instance);
    // An alpha of 0.6 reads back as 0.6 * 255 = 153 in the last strip.
    expectProbes({
        {strip(0, 5), 60, {77, 0, 0, 255}},      // int iTime: 2.5 rounds to 3
        {strip(1, 5), 60, {179, 0, 0, 255}},     // float iFrame: 7.0
        {strip(2, 5), 60, {0, 0, 0, 255}},       // vec4 iMouse: (0, 0, 0, 1)
        {strip(3, 5), 60, {160, 120, 255, 255}}, // iResolution (W, H, 1)
        {strip(4, 5), 60, {153, 0, 0, 255}},     // uAlpha
    });
}

TEST_F(EffectRenderTest, TunedValuesReachTheShaderUnlessParamsOverrideThem) {
    struct Case {
        const char* type;
        const char* params;
        std::vector<Probe> probes;
    };
    // "Cables", written with a capital, still gets the tuned values, and both the plain and the
    // u-prefixed param names override the tuned step count of 128 down to 64.
    const Case cases[] = {
        {"cables",
         "{}",
         {{strip(0, 3), 60, {128, 0, 0, 255}},
          {strip(1, 3), 60, {116, 0, 0, 255}},
          {strip(2, 3), 60, {255, 128, 51, 255}}}},
        {"Cables", "{}", {{strip(0, 3), 60, {128, 0, 0, 255}}}},
        {"cables", R"({"uMaxSteps": 64})", {{strip(0, 3), 60, {64, 0, 0, 255}}}},
        {"cables",
         R"({"maxSteps": 64, "gamma": 1})",
         {{strip(0, 3), 60, {64, 0, 0, 255}}, {strip(1, 3), 60, {255, 0, 0, 255}}}},
        // Declared as a float, the integer step count arrives as 100.0.
        {"bluemass", "{}", {{40, 60, {100, 0, 0, 255}}, {120, 60, {26, 102, 255, 255}}}},
        // (3, 2, 1, 0) through a vec3 declaration, shown divided by 4.
        {"ceruleandreams", "{}", {{80, 60, {191, 128, 64, 255}}}},
    };
    // A fresh instance for each case, so no case sees another's uniforms.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.params);
        EffectInstance& instance = build(fixtureSpec("shader_uniform_probes", c.type, c.params));
        ASSERT_NE(instance.program, 0u);
        draw(instance);
        expectProbes(c.probes);
    }
}

TEST_F(EffectRenderTest, BufferAFeedsBackIntoItselfAndShowsOnChannelZero) {
    EffectInstance& instance = build(fixtureSpec("buffera_feedback", "feedback", "{}"));
    ASSERT_NE(instance.program, 0u);
    ASSERT_TRUE(instance.hasBuffer);
    // The frame number is set by hand, but the value keeps growing because each pass reads what
    // the previous one stored: after frame 3 red is about 3 * 25.5 = 76.
    for (int32_t frame = 1; frame <= 4; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        instance.frame = frame;
        draw(instance);
        Rgba p = test::readTargetPixel(target_, 80, 60);
        // 0.1 and 0.05 added per pass, each pass stored in 8 bits.
        EXPECT_NEAR(p.r, 25.5 * frame, 3.0);
        EXPECT_NEAR(p.g, 12.75 * frame, 3.0);
        EXPECT_EQ(p.b, 0);
    }

    // Drawing at half size must resize both ping-pong targets of the buffer.
    draw(instance, nullptr, W / 2, H / 2);
    EXPECT_EQ(instance.buffers[0].targetA.width, W / 2);
    EXPECT_EQ(instance.buffers[0].targetB.height, H / 2);

    // The texture name is taken before the release because the release resets the instance's
    // fields; glIsTexture then shows that the name was deleted.
    GLuint bufferTexture = instance.buffers[0].targetA.texture;
    releaseEffectInstance(instance);
    EXPECT_EQ(glIsTexture(bufferTexture), GL_FALSE);
    // A released instance keeps no program, buffer program, buffer flag or buffer width.
    EXPECT_EQ(instance.program, 0u);
    EXPECT_EQ(instance.buffers[0].program, 0u);
    EXPECT_FALSE(instance.hasBuffer);
    EXPECT_EQ(instance.bufferWidth, 0);
}

TEST_F(EffectRenderTest, ImageLayerFitsItsPictureByMode) {
    struct Case {
        const char* params;
        std::vector<Probe> probes;
    };
    // The 2:1 picture in the 4:3 frame: contain leaves bars above and below (rows below 20 and
    // from 100 up), cover crops a sixth off each side.
    const Case cases[] = {
        {"{}", {{30, 60, kRed}, {130, 60, kWhite}, {10, 5, kRed}}},
        {R"({"fit": "stretch"})", {{30, 60, kRed}, {130, 60, kWhite}, {10, 115, kRed}}},
        {R"({"fit": "contain"})",
         {{10, 5, kTransparent}, {10, 115, kTransparent}, {10, 60, kRed}, {150, 60, kWhite}}},
        {R"({"fit": "FIT"})", {{10, 5, kTransparent}, {10, 115, kTransparent}, {10, 60, kRed}}},
        {R"({"fit": "cover"})", {{30, 60, kGreen}, {130, 60, kBlue}, {10, 5, kRed}}},
        {R"({"fit": "Fill"})", {{30, 60, kGreen}, {130, 60, kBlue}}},
        {R"({"fit": "center"})", {{30, 60, kRed}, {130, 60, kWhite}}},
    };
    // Cover scales the 64 x 32 picture to 240 x 120 and drops 40 columns on each side, so x 30
    // samples column 70 of the 60-wide bands (green) and x 130 samples column 170 (blue); "FIT"
    // and "Fill" show that mode names are matched without regard to case and that they act as
    // contain and cover.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        EffectSpec spec = fixtureSpec("image_fit_modes", "image", c.params);
        // The picture comes from imagePath, not from a channel.
        spec.imagePath = bandsPicture("image_fit_modes");
        EffectInstance& instance = build(spec);
        ASSERT_NE(instance.program, 0u);
        ASSERT_TRUE(instance.isImage);
        draw(instance);
        expectProbes(c.probes);
    }
}

TEST_F(EffectRenderTest, ImageLayerWithoutPictureShowsItsInputOrNothing) {
    EffectInstance& instance = build(fixtureSpec("image_fit_modes", "image", "{}"));
    ASSERT_NE(instance.program, 0u);
    draw(instance);
    // Without a picture or an input nothing is drawn over the clear colour.
    expectProbes({{80, 60, kClear}});

    // The input is a 2 x 2 yellow texture with its size and channel 0.
    InputTexture input{solidTexture(2, 2, kYellow), 2, 2, 0};
    draw(instance, &input);
    expectProbes({{80, 60, kYellow}});
}

TEST_F(EffectRenderTest, ChannelPicturesAndTheirResolutions) {
    struct Case {
        const char* name;
        bool withInput;
        int32_t inputW, inputH, inputChannel;
        Rgba left, right, resolution0, resolution1;
    };
    const Rgba pictureSize{64, 32, 0, 255};
    const Rgba frameSize{160, 120, 0, 255};
    const Rgba inputSize{2, 2, 0, 255};
    // An input of size 0 x 0 reports the frame's size on channel 0, not 2 x 2, and channel 7 is
    // clamped to 3, so neither of the first two resolutions changes.
    const Case cases[] = {
        {"channel picture only", false, 0, 0, 0, kRed, kWhite, pictureSize, frameSize},
        {"input on channel 0", true, 2, 2, 0, kYellow, kYellow, inputSize, frameSize},
        {"input on channel 1", true, 2, 2, 1, kYellow, kYellow, pictureSize, inputSize},
        {"input channel clamped to 3", true, 2, 2, 7, kYellow, kYellow, pictureSize, frameSize},
        {"input without a size", true, 0, 0, 0, kYellow, kYellow, frameSize, frameSize},
    };
    EffectSpec spec = fixtureSpec("shader_uniform_probes", "channelprobe", "{}");
    spec.channels[0] = bandsPicture("shader_uniform_probes");
    EffectInstance& instance = build(spec);
    ASSERT_NE(instance.program, 0u);
    // The channel picture is loaded when the instance is built.
    ASSERT_NE(instance.channels[0].texture, 0u);
    GLuint yellow = solidTexture(2, 2, kYellow);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputTexture input{yellow, c.inputW, c.inputH, c.inputChannel};
        draw(instance, c.withInput ? &input : nullptr);
        expectProbes({{10, 60, c.left},
                      {70, 60, c.right},
                      {100, 60, c.resolution0},
                      {140, 60, c.resolution1}});
    }
}

TEST_F(EffectRenderTest, ChannelResolutionsDeclaredAsVec3GetTheSizes) {
    EffectSpec spec = fixtureSpec("shader_uniform_probes", "vec3resolution", "{}");
    spec.channels[0] = bandsPicture("shader_uniform_probes");
    EffectInstance& instance = build(spec);
    ASSERT_NE(instance.program, 0u);
    draw(instance);
    // Channel 0 the 64 x 32 picture, channel 1 empty so the frame's width; no GL error left
    // behind (checked when the test ends).
    expectProbes({{80, 60, {64, 32, 160, 255}}});
}

TEST_F(EffectRenderTest, GlitchShowsItsInputUnchangedUntilItsStartDelay) {
    struct Case {
        const char* params;
        float time;
        bool withInput;
        Rgba left, right;
    };
    // Before the delay the effect shows its input, or its own picture when there is none; from the
    // delay on it draws its magenta. A delay given as the string "2" is not honoured, so 0.5 s
    // already shows magenta.
    const Case cases[] = {
        {R"({"startDelay": 2})", 1.5f, false, kRed, kWhite},
        {R"({"startDelay": 2})", 1.5f, true, kYellow, kYellow},
        {R"({"startDelay": 2})", 2.0f, false, kMagenta, kMagenta},
        {R"({"startDelay": 0})", 0.0f, false, kMagenta, kMagenta},
        {R"({"startDelay": "2"})", 0.5f, false, kMagenta, kMagenta},
        {"{}", 0.0f, false, kMagenta, kMagenta},
    };
    GLuint yellow = solidTexture(2, 2, kYellow);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.params) + " at " + std::to_string(c.time));
        // Each case builds its own instance, because the delay is read from the params at build
        // time.
        EffectSpec spec = fixtureSpec("glitch_start_delay", "glitch", c.params);
        spec.imagePath = bandsPicture("glitch_start_delay");
        EffectInstance& instance = build(spec);
        ASSERT_NE(instance.program, 0u);
        instance.time = c.time;
        InputTexture input{yellow, 2, 2, 0};
        draw(instance, c.withInput ? &input : nullptr);
        expectProbes({{10, 60, c.left}, {150, 60, c.right}});
    }
}

TEST_F(EffectRenderTest, MissingShaderFilesAreReported) {
    std::string log;
    log = test::captureStdout([&] {
        // The fixture has a fragment shader only; the effect still builds, on the default vertex
        // shader, and the warning shows an empty vertex path.
        EffectInstance& instance = build(fixtureSpec("fragment_only_effect", "solid", "{}"));
        EXPECT_NE(instance.program, 0u);
        draw(instance);
    });
    EXPECT_EQ(log, "    [WARN] Vert not found:  (using default)\n");
    expectProbes({{80, 60, kGreen}});

    log = test::captureStdout([&] {
        // For an unknown type both searches fail: the program stays 0 but the instance keeps its
        // type.
        EffectInstance& instance = build(fixtureSpec("fragment_only_effect", "nosuch", "{}"));
        EXPECT_EQ(instance.program, 0u);
        EXPECT_EQ(instance.type, "nosuch");
    });
    // The search found nothing: the type and the folders searched come before the empty name.
    const std::string show = fixtureDir("fragment_only_effect");
    EXPECT_EQ(log, "    [WARN] Vert not found:  (using default)\n"
                   "    [ERROR] No fragment shader for type \"nosuch\" in " +
                       show + "/DemoSceneResources/assets/shaders, " + show +
                       "/assets/shaders or shaders.pak\n"
                       "    [ERROR] Frag not found: \n");
}

TEST_F(EffectRenderTest, TextEffectWithoutFontOrOutlineLosesItsProgram) {
    for (const char* type : {"kinetictext", "lowerthird", "creditroll", "shapetext"}) {
        SCOPED_TRACE(type);
        // The fixture has these text types' fragment shaders but neither fonts nor outlines, so
        // the failure comes from the text setup, not the shader search.
        EffectSpec spec = fixtureSpec("text_setup_failures", type, "{}");
        ASSERT_FALSE(spec.fragmentPath.empty());
        // Build runs inside the capture only to keep its messages out of the output; the instance
        // is read back from instances_.
        test::captureStdout([&] { build(spec); });
        const EffectInstance& instance = instances_.back();
        EXPECT_EQ(instance.program, 0u);
        EXPECT_FALSE(instance.isKineticText || instance.isLowerThird || instance.isCreditRoll ||
                     instance.isShapeText);
    }
}

TEST_F(EffectRenderTest, FallbackPictureOnlyForProgramsThatSampleAnInput) {
    struct Case {
        const char* type;
        bool expectFallback;
    };
    // Only channelprobe samples channel 0, so only it gets the fallback picture and logs the line.
    const Case cases[] = {{"channelprobe", true}, {"cables", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EffectSpec spec = fixtureSpec("shader_uniform_probes", c.type, "{}");
        spec.fallbackImage = bandsPicture("shader_uniform_probes");
        std::string log = test::captureStdout([&] { build(spec); });
        const EffectInstance& instance = instances_.back();
        EXPECT_EQ(instance.channels[0].texture != 0, c.expectFallback);
        std::string line = std::string("  [TEX] using fallback for ") + c.type + " channel0\n";
        EXPECT_EQ(log.find(line) != std::string::npos, c.expectFallback) << log;
    }
}

TEST_F(EffectRenderTest, ParamsTracksSendTheirValueAtTheEntrysTime) {
    struct Case {
        const char* type;
        const char* params;
        float time;
        float musicTime;
        std::vector<Probe> probes;
    };
    // Worked values: speed from 0 to 0.8 over 2 s is 0.4 at 1 s, giving 102; a step track holds 0
    // until its next key; a linear count of 2.5 truncates to 2, the same 51 as a plain 2.7; the
    // tint halfway from black to #FF00FF reads 128, 0, 128; the smooth axis track has reached its
    // last key at 1 s.
    const Case cases[] = {
        // A number track on a float through the u-prefixed name, halfway.
        {"paramprobe",
         R"({"speed": {"keys": [[0, 0], [2, 0.8]]}})",
         1.0f,
         0.0f,
         {{strip(4, 8), 60, {102, 0, 0, 255}}}},
        // On an int uniform the value is truncated as a plain number would be.
        {"paramprobe",
         R"({"count": {"keys": [[0, 0], [1, 10]], "ease": "step"}})",
         0.5f,
         0.0f,
         {{strip(5, 8), 60, {0, 0, 0, 255}}}},
        {"paramprobe",
         R"({"count": {"keys": [[0, 0], [1, 5]]}})",
         0.5f,
         0.0f,
         {{strip(5, 8), 60, {51, 0, 0, 255}}}},
        // A colour track on a vec4 and a vector track on a vec3.
        {"paramprobe",
         R"({"uTint": {"keys": [[0, "#000000"], [4, "#FF00FF"]]},
             "axis": {"keys": [[0, [0, 0, 0]], [1, [1, 0.5, 0.25]]], "ease": "smooth"}})",
         2.0f,
         0.0f,
         {{strip(0, 8), 60, {128, 0, 128, 255}}, {strip(1, 8), 60, {255, 128, 64, 255}}}},
        // In beats the music position decides: at 120 bpm beat 2 is at 1 s of the music.
        {"paramprobe",
         R"({"speed": {"keys": [[0, 0], [4, 1]], "unit": "beats"}})",
         9.0f,
         1.0f,
         {{strip(4, 8), 60, {128, 0, 0, 255}}}},
        // A track on alpha moves the entry's alpha, which reaches uAlpha.
        {"standardprobe",
         R"({"alpha": {"keys": [[0, 0], [2, 1]]}})",
         1.0f,
         0.0f,
         {{strip(4, 5), 60, {128, 0, 0, 255}}}},
        // A malformed track is left out: the uniform keeps its initial zero.
        {"paramprobe",
         R"({"speed": {"keys": [[1, 0], [0, 1]]}})",
         0.5f,
         0.0f,
         {{strip(4, 8), 60, {0, 0, 0, 255}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        EffectSpec spec = fixtureSpec("shader_uniform_probes", c.type, c.params);
        // The bpm and musicTime set here are what turn beats into seconds: at 120 bpm beat 2 falls
        // at 1 s, halfway along the 0 to 4 keys, giving 0.5 and 128, whatever the entry's time of
        // 9.
        spec.bpm = 120.0f;
        EffectInstance* instance = nullptr;
        // Build runs inside the capture, so the instance's address is passed out through the
        // pointer.
        test::captureStdout([&] { instance = &build(spec); });
        ASSERT_NE(instance->program, 0u);
        instance->time = c.time;
        // The music position lives in the shared show inputs, not on the instance.
        showInputs().musicTime = c.musicTime;
        draw(*instance);
        expectProbes(c.probes);
    }
    // Every case wrote into the shared show inputs, so they are released once the loop is done.
    releaseShowInputs();
}

TEST_F(EffectRenderTest, ShaderToySourceDrawsWithTheStandardUniforms) {
    EffectSpec spec = fixtureSpec("shadertoy_sources", "toyprobe", "{}");
    spec.channels[0] = bandsPicture("shader_uniform_probes");
    spec.channels[1] = kMusicChannelName;
    ShowInputs& show = showInputs();
    show.timeDelta = 0.04f;
    show.frameRate = 25.0f;
    // The date in the four components the iDate probes read: year, month, day, seconds of the day.
    const float date[4] = {2026.0f, 11.0f, 13.0f, 18000.0f};
    std::copy(date, date + 4, show.date);
    show.sampleRate = 48000.0f;
    show.musicTime = 12.0f;
    EffectInstance& instance = build(spec);
    ASSERT_NE(instance.program, 0u);
    EXPECT_EQ(instance.musicChannels, 2u);
    instance.time = 2.5f;
    instance.frame = 7;
    draw(instance);
    // The draw has already used the show inputs; reading the pixels back does not need them.
    releaseShowInputs();
    expectProbes({
        {strip(0, 10), 60, {160, 120, 255, 255}}, // iResolution (W, H, 1)
        {strip(1, 10), 60, {25, 0, 0, 255}},      // iTime 2.5
        {strip(2, 10), 60, {40, 25, 0, 255}},     // iTimeDelta 0.04, iFrameRate 25
        {strip(3, 10), 60, {6, 0, 0, 255}},       // iFrame, counted from 0 in this form
        {strip(4, 10), 60, {0, 0, 0, 255}},       // iMouse all zero
        {strip(5, 10), 60, {26, 11, 13, 255}},    // iDate year, month - 1, day
        {strip(6, 10), 60, {50, 0, 0, 255}},      // iDate seconds of the day
        {strip(7, 10), 60, {48, 0, 0, 255}},      // iSampleRate
        {strip(8, 10), 60, {25, 120, 0, 255}},    // iChannelTime: entry time, music position
        {strip(9, 10), 60, {64, 32, 201, 255}},   // iChannelResolution: picture, music 512x2
    });
}

TEST_F(EffectRenderTest, ShaderToyCompileErrorNamesTheAuthorsLine) {
    std::string log = test::captureStdout([&] {
        EffectInstance& instance = build(fixtureSpec("shadertoy_sources", "toyerror", "{}"));
        EXPECT_EQ(instance.program, 0u);
    });
    EXPECT_EQ(log.rfind("[SHADER ERROR] toyerror:\n", 0), 0u) << log;
    // Mesa writes "<source string>:<line>(<column>)"; the faulty line is the file's line 3.
    EXPECT_NE(log.find("0:3("), std::string::npos) << log;
    EXPECT_NE(log.find("undeclaredColour"), std::string::npos) << log;
}

TEST_F(EffectRenderTest, SharedCodeReachesEveryPassOfTheEffect) {
    // Both passes must compile with the shared code: BufferA's half tint appears on the left and
    // the main pass's full tint on the right.
    EffectInstance& toy = build(fixtureSpec("shadertoy_sources", "sharedcode", "{}"));
    ASSERT_NE(toy.program, 0u);
    ASSERT_TRUE(toy.hasBuffer);
    draw(toy);
    // Left: BufferA's half tint; right: the main pass's whole tint.
    expectProbes({{40, 60, {32, 64, 96, 255}}, {120, 60, {64, 128, 191, 255}}});

    // The second show's shared code carries its own version line, and the effect still builds and
    // draws.
    EffectInstance& versioned = build(fixtureSpec("shadertoy_sources", "sharedversioned", "{}"));
    ASSERT_NE(versioned.program, 0u);
    draw(versioned);
    expectProbes({{80, 60, {191, 128, 64, 255}}});
}

TEST_F(EffectRenderTest, FloatBufferFormatsKeepValuesAboveOne) {
    struct Case {
        const char* params;
        TargetFormat format;
        uint8_t red; // a quarter of 4 x 0.75, or of the clamped 1.0
    };
    const Case cases[] = {
        {"{}", TargetFormat::Rgba8, 64},
        {R"({"bufferFormat": "rgba16f"})", TargetFormat::Rgba16f, 191},
        {R"({"bufferFormat": "RGBA32F"})", TargetFormat::Rgba32f, 191},
        {R"({"bufferFormat": "rgba8"})", TargetFormat::Rgba8, 64},
    };
    // "RGBA32F" shows that format names are matched without regard to case. Four frames add 4 *
    // 0.75 = 3.0, so a float buffer shows 3.0 / 4 = 0.75, or 191, while an 8-bit buffer clamps at
    // 1.0 and shows 0.25, or 64.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        EffectInstance& instance = build(fixtureSpec("shadertoy_sources", "floataccum", c.params));
        ASSERT_NE(instance.program, 0u);
        ASSERT_TRUE(instance.hasBuffer);
        for (int32_t frame = 1; frame <= 4; ++frame) {
            instance.frame = frame;
            draw(instance);
        }
        // The format is checked on the target actually created, not only on the instance's
        // setting.
        EXPECT_EQ(instance.buffers[0].targetA.format, c.format);
        expectProbes({{80, 60, {c.red, 0, 0, 255}}});
    }
}

TEST_F(EffectRenderTest, UnknownBufferFormatWarnsAndStaysEightBit) {
    // An unknown name and a value that is not a string both fall back to 8 bits with one warning.
    for (const char* params : {R"({"bufferFormat": "rgb10"})", R"({"bufferFormat": 16})"}) {
        SCOPED_TRACE(params);
        std::string log = test::captureStdout(
            [&] { build(fixtureSpec("shadertoy_sources", "floataccum", params)); });
        EXPECT_EQ(log, "    [WARN] Unknown bufferFormat in floataccum (using rgba8)\n");
        EXPECT_EQ(instances_.back().bufferFormat, TargetFormat::Rgba8);
    }
}

TEST_F(EffectRenderTest, InstancesOfOneShaderShareItsProgramEachWithItsOwnParams) {
    EffectInstance& full = build(fixtureSpec("shader_uniform_probes", "paramprobe", R"({
        "uTint": "#FF8000", "speed": 0.4, "count": 2.7, "uPair": [0.2, 0.4]})"));
    EffectInstance& sparse =
        build(fixtureSpec("shader_uniform_probes", "paramprobe", R"({"speed": 0.8})"));
    ASSERT_NE(full.program, 0u);
    EXPECT_EQ(sparse.program, full.program);
    // programHolds counts the instances holding one program: two here after two builds of the same
    // shader.
    EXPECT_EQ(programHolds(full.program), 2);
    const std::vector<Probe> fullProbes = {
        {strip(0, 8), 60, {255, 128, 0, 255}},
        {strip(4, 8), 60, {102, 0, 0, 255}},
        {strip(5, 8), 60, {51, 0, 0, 255}},
        {strip(7, 8), 60, {51, 102, 0, 255}},
    };
    // What the sparse one does not set keeps the declared value (zero), whatever the other set.
    const std::vector<Probe> sparseProbes = {
        {strip(0, 8), 60, kTransparent},
        {strip(4, 8), 60, {204, 0, 0, 255}},
        {strip(5, 8), 60, {0, 0, 0, 255}},
        {strip(7, 8), 60, kTransparent},
    };
    // Alternating twice means each draw must write its own uniform values; if values stayed on the
    // shared program, sparse would show full's tint on the second round.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        draw(full);
        expectProbes(fullProbes);
        draw(sparse);
        expectProbes(sparseProbes);
    }

    GLuint shared = sparse.program;
    // Releasing one holder drops the count to 1 and leaves the program working for the other.
    releaseEffectInstance(full);
    EXPECT_EQ(programHolds(shared), 1);
    draw(sparse);
    expectProbes(sparseProbes);
    releaseEffectInstance(sparse);
    EXPECT_EQ(programHolds(shared), 0);
}

TEST_F(EffectRenderTest, AnEditedShaderGetsAProgramOfItsOwnBesideTheOldOne) {
    namespace fs = std::filesystem;
    // The show is copied into a temporary folder so that the fixture's own shader is never
    // rewritten.
    const fs::path show = fs::path(::testing::TempDir()) / "velmora-edited-shader";
    fs::remove_all(show);
    fs::copy(fixtureDir("shader_uniform_probes"), show, fs::copy_options::recursive);
    EffectSpec spec = fixtureSpec("shader_uniform_probes", "paramprobe", R"({"speed": 0.4})");
    spec.baseDir = show.string();
    resolveShaderPaths(spec);
    // The fragment path must point into the copy before it is rewritten.
    ASSERT_EQ(spec.fragmentPath.rfind(show.string(), 0), 0u) << spec.fragmentPath;

    EffectInstance& before = build(spec);
    // The replacement shader paints every pixel magenta.
    std::ofstream(spec.fragmentPath) << "#version 330 core\nout vec4 FragColor;\n"
                                        "void main() { FragColor = vec4(1.0, 0.0, 1.0, 1.0); }\n";
    // As a rebuild does: the new instance is made while the old one still plays.
    EffectInstance& after = build(spec);
    EffectInstance& again = build(spec);
    ASSERT_NE(before.program, 0u);
    ASSERT_NE(after.program, 0u);
    EXPECT_NE(after.program, before.program);
    // A build after the edit reuses the new program; the old instance keeps the old one and still
    // draws its 102.
    EXPECT_EQ(again.program, after.program);
    draw(after);
    expectProbes({{strip(4, 8), 60, kMagenta}});
    draw(before);
    expectProbes({{strip(4, 8), 60, {102, 0, 0, 255}}});
    // The copy is removed so that a later run starts from the fixture again.
    fs::remove_all(show);
}

} // namespace
} // namespace velmora
