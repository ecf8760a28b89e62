/*
 * Tests the transition layer in two groups. The first covers the pure helpers without GL: name to
 * effect id, reading numeric params, and turning the clock into transition progress. The second
 * uses the TransitionRender fixture, which owns one TransitionRenderer per test, fills its first
 * target red (outgoing) and its second blue (incoming), and reads back pixels after
 * drawTransition. Each check therefore turns a mix ratio into an expected colour: red at progress
 * 0, blue at 1, about 128/0/128 halfway for fade.
 */
#include "timeline/transition.h"

#include <gtest/gtest.h>

#include "effects/transition_mix.h"
#include "support/gl_test_context.h"

namespace velmora {
namespace {

JsonValue params(const char* text) {
    return parseJson(text);
}

// Names match case-insensitively. "vertical" is another name for wipe, and an unknown name, the
// empty string and the spelling "pixelated" all fall back to 0, the fade id.
TEST(TransitionNames, LowercasedLookupWithFallbackToFade) {
    struct Case {
        const char* name;
        int32_t id;
    } cases[] = {{"fade", 0},
                 {"FADE", 0},
                 {"Wipe", 1},
                 {"vertical", 1},
                 {"bands", 2},
                 {"curtains", 3},
                 {"horizontal", 4},
                 {"dissolve", 5},
                 {"noise_smoke", 6},
                 {"noise_organic", 7},
                 {"noise_glitch", 8},
                 {"wavy", 9},
                 {"CrossWarp", 10},
                 {"burning", 11},
                 {"pixellated", 12},
                 {"pixelated", 0},
                 {"radialwipe", 13},
                 {"dots", 14},
                 {"", 0},
                 {"zoom", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(transitionEffectId(c.name), c.id);
    }
}

// Numbers are truncated toward zero (5.9 gives 5, -2.5 gives -2). The string "7" is not converted.
// An array or an empty JsonValue in place of an object gives the default.
TEST(TransitionParams, OnlyNumbersOfTheParamsObjectCount) {
    const JsonValue p = params(R"({"bands": 5.9, "neg": -2.5, "text": "7", "rotationDeg": 90})");
    EXPECT_EQ(paramInt(p, "bands", 8), 5);
    EXPECT_EQ(paramInt(p, "neg", 8), -2);
    EXPECT_EQ(paramInt(p, "text", 8), 8);
    EXPECT_FLOAT_EQ(paramFloat(p, "rotation", 0.0f), 0.0f); // rotationDeg itself is not read
    EXPECT_FLOAT_EQ(paramFloat(params("[1,2]"), "bands", 3.5f), 3.5f);
    EXPECT_FLOAT_EQ(paramFloat(JsonValue{}, "bands", 3.5f), 3.5f);
}

// Derived case: the overlap is 10 - 8 = 2 s, so at t = 9 the progress is (9 - 8) / 2 = 0.5. With 1
// s configured, (9 - 8) / 1 = 1. Results are clamped to 0..1, so t = 7 gives 0 and t = 8.5 over
// the 0.0001 s floor gives 1.
TEST(TransitionProgress, ConfiguredOrDerivedDuration) {
    struct Case {
        float t, start, outEnd, configured, expected;
    } cases[] = {
        {9.0f, 8.0f, 10.0f, 0.0f, 0.5f}, // derived: overlap 8..10
        {9.0f, 8.0f, 10.0f, 1.0f, 1.0f}, // configured 1 s: done at 9 s
        {9.5f, 8.0f, 10.0f, 1.0f, 1.0f}, // and holds at 1 until the outgoing scene ends
        {7.0f, 8.0f, 10.0f, 0.0f, 0.0f},
        {8.0f, 8.0f, 8.0f, 0.0f, 0.0f}, // no overlap: 0.0001 s, no division by zero
        {8.5f, 8.0f, 8.0f, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_FLOAT_EQ(transitionProgress(c.t, c.start, c.outEnd, c.configured), c.expected);
    }
}

class TransitionRender : public test::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        // The fixture asserts that initialisation succeeds with the shaders under
        // VELMORA_DEMO_SHOW_DIR. The missing-folder case lives in its own TEST further down.
        ASSERT_TRUE(initTransitionRenderer(renderer, VELMORA_DEMO_SHOW_DIR));
        // The first target holds the outgoing picture and the second the incoming one, as the
        // start and end colours in the tests below confirm.
        fill(renderer.first, 1.0f, 0.0f, 0.0f);
        fill(renderer.second, 0.0f, 0.0f, 1.0f);
    }
    void TearDown() override {
        releaseTransitionRenderer(renderer);
        GlTest::TearDown();
    }
    void fill(RenderTarget& target, float r, float g, float b) {
        ensureRenderTarget(target, test::kGlTestWidth, test::kGlTestHeight);
        // Framebuffer 0 is bound again after the clear, so later draws and reads do not land in
        // this target.
        gl.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    test::Rgba drawAt(const char* mode, float progress, const char* json = "{}") {
        drawTransition(renderer, resolveMixSettings(mode, parseJson(json), nullptr), progress,
                       test::kGlTestWidth, test::kGlTestHeight);
        // Every check reads this same pixel, so with the solid fills a mode is judged by its mix
        // at one point only.
        return test::readPixel(37, 53);
    }
    TransitionRenderer renderer;
};

TEST_F(TransitionRender, FadeMixesHalfWay) {
    // 128 is half of 255. The tolerance of 3 absorbs rounding in the blend.
    EXPECT_TRUE(test::near(drawAt("fade", 0.5f), {128, 0, 128, 255}, 3));
}

TEST_F(TransitionRender, EveryModeStartsOnTheOutgoingAndEndsOnTheIncomingPicture) {
    const char* modes[] = {"fade",         "wipe",       "bands",       "curtains",
                           "horizontal",   "dissolve",   "noise_smoke", "noise_organic",
                           "noise_glitch", "wavy",       "crosswarp",   "burning",
                           "pixellated",   "radialwipe", "dots"};
    for (const char* mode : modes) {
        SCOPED_TRACE(mode);
        EXPECT_TRUE(test::near(drawAt(mode, 0.0f), {255, 0, 0, 255}));
        // Progress outside 0..1 (-0.2 and 1.3) must give the same pictures as the end points.
        EXPECT_TRUE(test::near(drawAt(mode, -0.2f), {255, 0, 0, 255}));
        EXPECT_TRUE(test::near(drawAt(mode, 1.0f), {0, 0, 255, 255}));
        EXPECT_TRUE(test::near(drawAt(mode, 1.3f), {0, 0, 255, 255}));
    }
}

TEST_F(TransitionRender, StartDelayHoldsTheMixBack) {
    // The expectations fit a progress remapped as (p - delay) / (1 - delay). At 0.4 nothing has
    // mixed yet, and at 0.75 (0.75 - 0.5) / 0.5 = 0.5 gives the half fade.
    EXPECT_TRUE(test::near(drawAt("fade", 0.4f, R"({"startDelay": 0.5})"), {255, 0, 0, 255}));
    EXPECT_TRUE(test::near(drawAt("fade", 0.75f, R"({"startDelay": 0.5})"), {128, 0, 128, 255}, 3));
}

TEST_F(TransitionRender, StartDelayTrackIsReadOnTheTransitionsClock) {
    PlayerConfig config;
    TransitionSpec spec;
    spec.type = "fade";
    // The delay is a keyframe track going from 0 at 0 s to 1 at 2 s. The cases expect it to pass
    // 0.5 at 1 s and to hold at 1 after the last key.
    spec.params = parseJson(R"({"startDelay": {"keys": [[0, 0], [2, 1]]}})");
    config.transitions["intro"] = spec;
    readTransitionMixes(renderer, config);
    ASSERT_EQ(renderer.mixes.count("intro"), 1u);
    const TransitionMix& intro = renderer.mixes["intro"];
    struct Case {
        float time;
        test::Rgba expected;
    };
    // At 0.75 progress: a delay of 0 shows 3/4 of the incoming picture, 0.5 half of it, and a
    // delay of 1 none.
    const Case cases[] = {{0.0f, {64, 0, 191, 255}},
                          {1.0f, {128, 0, 128, 255}},
                          {2.0f, {255, 0, 0, 255}},
                          {5.0f, {255, 0, 0, 255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        // Here the settings come from readTransitionMixes, not resolveMixSettings, and the track
        // is sampled at c.time through MixTracks.
        drawTransition(renderer, intro.settings, 0.75f, test::kGlTestWidth, test::kGlTestHeight,
                       MixTracks{&intro.tracks, c.time, 0.0f});
        EXPECT_TRUE(test::near(test::readPixel(37, 53), c.expected, 3));
    }
}

TEST_F(TransitionRender, ModesLookDifferentMidway) {
    // Patterned pictures (a checkerboard going out, a gradient coming in), so that modes which
    // move or resample the pictures show it. No two modes may draw the same picture at 0.5.
    const int32_t w = test::kGlTestWidth, h = test::kGlTestHeight;
    std::vector<uint8_t> checker(w * h * 4), gradient(w * h * 4);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* c = &checker[(y * w + x) * 4];
            const bool odd = ((x / 8) + (y / 8)) % 2 != 0;
            c[0] = 255, c[1] = odd ? 220 : 20, c[2] = 0, c[3] = 255;
            uint8_t* g = &gradient[(y * w + x) * 4];
            g[0] = 0, g[1] = static_cast<uint8_t>(y * 255 / h),
            g[2] = static_cast<uint8_t>(x * 255 / w), g[3] = 255;
        }
    }
    // The patterned pixels are written straight into the targets' textures, replacing the solid
    // colours from SetUp. The checker alternates green 20 and 220 in 8 px squares, and the
    // gradient raises green with y and blue with x.
    glBindTexture(GL_TEXTURE_2D, renderer.first.texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, checker.data());
    glBindTexture(GL_TEXTURE_2D, renderer.second.texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, gradient.data());
    glBindTexture(GL_TEXTURE_2D, 0);

    const char* modes[] = {"fade",         "wipe",       "bands",       "curtains",
                           "horizontal",   "dissolve",   "noise_smoke", "noise_organic",
                           "noise_glitch", "wavy",       "crosswarp",   "burning",
                           "pixellated",   "radialwipe", "dots"};
    std::vector<std::vector<uint8_t>> pictures;
    for (const char* mode : modes) {
        drawTransition(renderer, resolveMixSettings(mode, JsonValue(), nullptr), 0.5f,
                       test::kGlTestWidth, test::kGlTestHeight);
        std::vector<uint8_t> pixels(test::kGlTestWidth * test::kGlTestHeight * 4);
        // The whole frame is read so that any difference between two modes counts. 15 modes give
        // 105 compared pairs.
        glReadPixels(0, 0, test::kGlTestWidth, test::kGlTestHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.data());
        pictures.push_back(pixels);
    }
    for (size_t i = 0; i < pictures.size(); ++i)
        for (size_t j = i + 1; j < pictures.size(); ++j)
            EXPECT_NE(pictures[i], pictures[j]) << modes[i] << " vs " << modes[j];
}

// This is a plain TEST because the fixture's SetUp would fail its assertion on the missing
// shaders. It therefore acquires the GL context itself.
TEST(TransitionInit, MissingShaderIsReportedAndCuts) {
    std::string error;
    ASSERT_NE(test::acquireGlTestContext(error), nullptr) << error;
    TransitionRenderer renderer;
    std::string out = test::captureStdout(
        [&] { EXPECT_FALSE(initTransitionRenderer(renderer, "/nonexistent-show")); });
    // The message lists both folders that were searched, and program stays 0 after the failed
    // init.
    EXPECT_EQ(out, "[TRANS] shader sources not found in DemoSceneResources/assets/shaders/"
                   "transition or assets/shaders/transition\n");
    EXPECT_EQ(renderer.program, 0u);
}

} // namespace
} // namespace velmora
