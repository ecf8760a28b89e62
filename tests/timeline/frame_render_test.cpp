// Loading entries into real instances and drawing frames on the offscreen GL context.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gpu/shader.h"
#include "support/files.h"
#include "support/gl_test_context.h"
#include "support/temp_dir.h"
#include "timeline/frame.h"
#include "timeline/timeline.h"

namespace velmora {
namespace {

using test::kGlTestHeight;
using test::kGlTestWidth;
using test::Rgba;
using test::writeFileBytes;

// Paints the colour of params.color (through the uColor uniform).
const char kSolidFrag[] = "#version 330 core\n"
                          "uniform vec4 uColor;\n"
                          "out vec4 fragColor;\n"
                          "void main() { fragColor = uColor; }\n";
// Shows channel 0, which is this frame's BufferA output for an effect with a buffer.
const char kEchoFrag[] = "#version 330 core\n"
                         "uniform sampler2D iChannel0;\n"
                         "in vec2 vUV;\n"
                         "out vec4 fragColor;\n"
                         "void main() { fragColor = texture(iChannel0, vUV); }\n";
// Opaque yellow whatever its inputs; as a BufferA pass it gives the echo test a colour that the
// main shader cannot make on its own.
const char kYellowFrag[] = "#version 330 core\n"
                           "out vec4 fragColor;\n"
                           "void main() { fragColor = vec4(1.0, 1.0, 0.0, 1.0); }\n";
// Fails to compile, so the loader skips an entry that uses it with "(shader failed)" and keeps the
// others.
const char kBrokenFrag[] = "#version 330 core\n"
                           "void main() { this is not glsl }\n";

// Set once per suite in SetUpTestSuite and read by solidEntry and redToGreenBlend, so those
// helpers only give usable paths inside a running test of this suite.
std::string shaderDir;

// One solid-colour entry in a compact form; test tables fill it positionally (id, scene, start,
// duration, overlay, layer, color, blendMode, delay) and leave trailing fields at these defaults.
struct Layer {
    std::string id;
    std::string scene;
    float start = 0.0f;
    float duration = 0.0f;
    bool overlay = false;
    int32_t layer = 0;
    // RGBA from 0 to 1 as JSON array text; solidEntry splices it into JSON unchanged, so it must
    // be valid JSON.
    const char* color = "[1, 0, 0, 1]";
    std::string blendMode = "alpha";
    float delay = 0.0f;
};

// Every entry built here uses the suite's full-screen vertex shader and kSolidFrag, so the whole
// frame takes the colour from params.
TimelineEntry solidEntry(const Layer& layer) {
    TimelineEntry entry;
    entry.id = layer.id;
    entry.type = "solid";
    entry.scene = layer.scene;
    entry.start = layer.start;
    entry.delay = layer.delay;
    entry.duration = layer.duration;
    entry.overlay = layer.overlay;
    entry.layer = layer.layer;
    entry.blendMode = layer.blendMode;
    entry.vertexPath = shaderDir + "/Fullscreen.vert";
    entry.fragmentPath = shaderDir + "/Solid.frag";
    // Builds the params by plain concatenation: "[1, 0, 0, 1]" gives {"color": [1, 0, 0, 1]}.
    entry.params = parseJson(std::string("{\"color\": ") + layer.color + "}");
    return entry;
}

// native = true selects the native timeline; entries keep the order of the given layers, which is
// also the load order.
PlayerConfig nativeConfig(const std::vector<Layer>& layers) {
    PlayerConfig config;
    config.native = true;
    for (const Layer& layer : layers) config.entries.push_back(solidEntry(layer));
    return config;
}

// The loader's own lines, without the driver's compile log.
std::string loaderLines(const std::string& output) {
    std::istringstream lines(output);
    std::string line, kept;
    while (std::getline(lines, line)) {
        // rfind with position 0 only looks at the start of the line, so this is a prefix test; a
        // line indented by four spaces, such as "    [ERROR]", fails the "  [" prefix and is
        // dropped too.
        if (line.rfind("[TIMELINE]", 0) == 0 || line.rfind("[SCENE", 0) == 0 ||
            line.rfind("  [", 0) == 0) {
            kept += line + "\n";
        }
    }
    return kept;
}

// Each test gets the GL context from GlTest, the suite's shared shader directory and a fresh
// render target; timeline and state are members, so TearDown releases whatever a test loaded.
class TimelineRender : public test::GlTest {
  protected:
    // Runs once for the whole suite; an ASSERT failure here only returns from this function, and
    // the tests then find no shader files.
    static void SetUpTestSuite() {
        shaderDir = test::makeTempDir("timeline");
        ASSERT_FALSE(shaderDir.empty());
        writeFileBytes(shaderDir + "/Fullscreen.vert", defaultVertexSource);
        writeFileBytes(shaderDir + "/Solid.frag", kSolidFrag);
        writeFileBytes(shaderDir + "/Echo.frag", kEchoFrag);
        writeFileBytes(shaderDir + "/Yellow.frag", kYellowFrag);
        writeFileBytes(shaderDir + "/Broken.frag", kBrokenFrag);
    }

    // Also removes the transition shaders and pictures that redToGreenBlend writes below the
    // directory.
    static void TearDownTestSuite() { std::filesystem::remove_all(shaderDir); }

    // The base SetUp runs first so the context is up before the target's GL objects are made.
    void SetUp() override {
        test::GlTest::SetUp();
        target = createRenderTarget(kGlTestWidth, kGlTestHeight);
    }

    // GL objects are released while the context still exists, before the base TearDown.
    void TearDown() override {
        releaseTimeline(timeline);
        releaseRenderTarget(target);
        test::GlTest::TearDown();
    }

    // One native frame into the target; returns what it printed.
    std::string nativeFrame(float t, float dt) {
        // The frame goes to the bound framebuffer, so the test target is bound around the draw and
        // the default framebuffer is restored afterwards.
        gl.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        std::string output = test::captureStdout(
            [&] { drawNativeFrame(state, timeline, t, dt, kGlTestWidth, kGlTestHeight); });
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return output;
    }

    // The solid shaders fill the whole frame, so the middle pixel stands for the picture.
    Rgba centre() { return test::readTargetPixel(target, kGlTestWidth / 2, kGlTestHeight / 2); }

    LoadedTimeline timeline;
    FrameState state;
    RenderTarget target;
};

// Four entries go in: a loads, b fails to compile, the CPU-only rotatingcube is refused, and c
// loads with BufferA, so only a and c are kept, in config order.
TEST_F(TimelineRender, LoadKeepsTheBuiltEntriesInOrderAndLogsEachOne) {
    PlayerConfig config = nativeConfig({{"a", "intro", 0, 5}, {"b", "intro", 1, 2}});
    // With type set to "broken", the skip line names the entry by that type.
    config.entries[1].type = "broken";
    config.entries[1].fragmentPath = shaderDir + "/Broken.frag";
    // Left with every other field at its default; as the expected text shows, it gets no [LOAD]
    // line, only a [SKIP].
    TimelineEntry cpuOnly;
    cpuOnly.type = "rotatingcube";
    config.entries.push_back(cpuOnly);
    // An empty scene name is logged as "(none)".
    config.entries.push_back(solidEntry({"c", "", 2, 5}));
    config.entries.back().bufferAPath = shaderDir + "/Yellow.frag";

    const std::string expected = "[TIMELINE] Loading 4 entries\n"
                                 "  [LOAD] t=0.000s dur=5.000s scene=intro type=solid\n"
                                 "  [OK] solid\n"
                                 "  [LOAD] t=1.000s dur=2.000s scene=intro type=broken\n"
                                 "  [SKIP] broken (shader failed)\n"
                                 "  [SKIP] rotatingcube (CPU-only, not supported)\n"
                                 "  [LOAD] t=2.000s dur=5.000s scene=(none) type=solid\n"
                                 "  [OK] solid (+BufferA)\n";
    // A second load releases the first one's objects before building its own; the frame drawn
    // afterwards proves the new programs were not deleted in passing.
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(testing::Message() << "load " << load);
        EXPECT_EQ(loaderLines(test::captureStdout([&] { loadTimeline(timeline, config); })),
                  expected);
        // Skipped entries leave no slot, so index 1 is c, not b.
        ASSERT_EQ(timeline.size(), 2u);
        EXPECT_EQ(timeline[0].entry.id, "a");
        EXPECT_EQ(timeline[1].entry.id, "c");
        EXPECT_TRUE(timeline[1].instance.hasBuffer);
        EXPECT_EQ(timeline[1].entry.params.type, JsonType::Object);
    }
    // At 0.5 s only a (0 to 5 s) is active, because c starts at 2 s, so the centre is a's red.
    nativeFrame(0.5f, 0.0f);
    EXPECT_TRUE(test::near(centre(), {255, 0, 0, 255})) << testing::PrintToString(centre());
}

// Worked example for the first case: the red base replaces the frame, then the overlay on layer 1
// blends green at 0.5 to give (0.5, 0.5, 0), then layer 2 adds blue 0.5 to give (0.5, 0.5, 0.5),
// which is 128 each; layer order, not list order, sets the sequence.
TEST_F(TimelineRender, NativeFrameComposesBaseAndOverlays) {
    struct Case {
        const char* what;
        std::vector<Layer> layers;
        float t;
        Rgba pixel;
    };
    const Case cases[] = {
        {"the base replaces, layer 1 blends by alpha, layer 2 adds",
         {{"base", "s", 0, 10, false, 0, "[1, 0, 0, 0.25]"},
          {"add", "s", 0, 10, true, 2, "[0, 0, 0.5, 1]", "additive"},
          {"mix", "s", 0, 10, true, 1, "[0, 1, 0, 0.5]"}},
         1.0f,
         {128, 128, 128, 255}},
        {"additive is matched case-sensitively",
         {{"base", "s", 0, 10}, {"add", "s", 0, 10, true, 0, "[0, 0, 0.5, 1]", "Additive"}},
         1.0f,
         {0, 0, 128, 255}},
        {"an expired base stays until the next one starts",
         {{"a", "s", 0, 2, false, 0, "[1, 0, 0, 1]"}, {"b", "s", 4, 2, false, 0, "[0, 1, 0, 1]"}},
         3.0f,
         {255, 0, 0, 255}},
        {"inactive overlays are not drawn",
         {{"base", "s", 0, 10, false, 0, "[0, 0, 1, 1]"},
          {"late", "s", 5, 1, true, 0, "[1, 1, 1, 1]"}},
         1.0f,
         {0, 0, 255, 255}},
        {"overlays without a base blend over opaque black",
         {{"mix", "s", 0, 10, true, 0, "[0, 1, 0, 0.5]"}},
         1.0f,
         {0, 128, 0, 191}},
        {"an empty timeline is opaque black", {}, 1.0f, {0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case loads over the timeline of the previous one.
        test::captureStdout([&] { loadTimeline(timeline, nativeConfig(c.layers)); });
        // Blending left on by an earlier draw must not leak into the base.
        glEnable(GL_BLEND);
        // Each case starts with no remembered play state, as a fresh playback would.
        state.playLog.lastKey.clear();
        nativeFrame(c.t, 0.016f);
        const Rgba pixel = centre();
        // In the fifth case, green at 0.5 over opaque black gives (0, 128, 0), and its alpha of
        // 0.5 + 1 × 0.5 = 0.75 gives 191.
        EXPECT_TRUE(test::near(pixel, c.pixel)) << testing::PrintToString(pixel);
    }
}

// The timeline has a base, an active overlay and an overlay that starts at 5 s, so one frame
// checks both the clocks and the one-time play line.
TEST_F(TimelineRender, DrawnEntriesAdvanceTheirClocksAndThePlayLineComesOnce) {
    test::captureStdout([&] {
        loadTimeline(timeline, nativeConfig({{"base", "s", 0, 10},
                                             {"glow", "s", 0, 10, true},
                                             {"later", "s", 5, 10, true}}));
    });
    // Set after the load and before any frame, so the base's clock runs at double speed: two
    // frames of 0.25 s bring it to 2 × 0.5 = 1.0.
    timeline[0].instance.timeScale = 2.0f;
    const std::string first = nativeFrame(1.0f, 0.25f);
    // sceneOut is 15 because "later", in the same scene, runs from 5 to 15 s, yet the inactive
    // overlay is not counted in overlays=1.
    EXPECT_EQ(first, "[PLAY] t=1.000s scene=s sceneIn=0.000s sceneOut=15.000s base=base "
                     "type=solid entryIn=0.000s entryOut=10.000s overlays=1\n"
                     "       [OVR] scene=s id=glow type=solid entryIn=0.000s entryOut=10.000s "
                     "dur=10.000s layer=0\n");
    // Same base, scene and overlays as the frame before, so nothing is printed; t alone is no
    // change.
    EXPECT_EQ(nativeFrame(1.25f, 0.25f), "");
    EXPECT_FLOAT_EQ(timeline[0].instance.time, 1.0f);
    EXPECT_EQ(timeline[0].instance.frame, 2);
    // The overlay has the default time scale, so its clock is 0.25 + 0.25.
    EXPECT_FLOAT_EQ(timeline[1].instance.time, 0.5f);
    EXPECT_EQ(timeline[1].instance.frame, 2);
    // Not drawn yet, so it will start from 0 when it appears.
    EXPECT_FLOAT_EQ(timeline[2].instance.time, 0.0f);
    EXPECT_EQ(timeline[2].instance.frame, 0);
}

// The frame is drawn at t = 0 as the first one; yellow there shows that channel 0 already carries
// this frame's BufferA pass.
TEST_F(TimelineRender, ABaseWithBufferAShowsThisFramesBufferOutput) {
    PlayerConfig config = nativeConfig({{"echo", "s", 0, 10}});
    config.entries[0].fragmentPath = shaderDir + "/Echo.frag";
    config.entries[0].bufferAPath = shaderDir + "/Yellow.frag";
    test::captureStdout([&] { loadTimeline(timeline, config); });
    ASSERT_EQ(timeline.size(), 1u);
    nativeFrame(0.0f, 0.016f);
    EXPECT_TRUE(test::near(centre(), {255, 255, 0, 255})) << testing::PrintToString(centre());
}

// A 1x1 binary PPM picture of one colour.
void writePicture(const std::string& path, uint8_t r, uint8_t g, uint8_t b) {
    // Binary PPM: a "P6" header with width, height and maximum 255, then three raw bytes; uint8_t
    // goes through operator<< as a character, so each value is written as one byte.
    std::ofstream file(path, std::ios::binary);
    file << "P6\n1 1\n255\n" << r << g << b;
}

// A "blend" overlay fading a red picture into a green one over `duration` seconds from t = 0.
TimelineEntry redToGreenBlend(float duration) {
    // blend.baseDir below is shaderDir, and the transition shaders are placed under it at
    // assets/shaders/transition.
    const std::string transitions = shaderDir + "/assets/shaders/transition";
    std::filesystem::create_directories(transitions);
    const std::string demo = std::string(VELMORA_DEMO_SHOW_DIR) + "/assets/shaders/transition";
    for (const char* name : {"/Transition.vert", "/Transition.frag"}) {
        // overwrite_existing keeps a second call in the same suite from throwing on the files
        // already copied.
        std::filesystem::copy_file(demo + name, transitions + name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    writePicture(shaderDir + "/red.ppm", 255, 0, 0);
    writePicture(shaderDir + "/green.ppm", 0, 255, 0);
    TimelineEntry blend;
    blend.id = "mix";
    blend.type = "blend";
    blend.duration = duration;
    blend.overlay = true;
    blend.baseDir = shaderDir;
    // The fade mixes two image children: source red, target green.
    blend.params = parseJson("{\"mixMode\": \"fade\","
                             " \"source\": {\"type\": \"image\", \"params\": {\"image\": \"" +
                             shaderDir +
                             "/red.ppm\"}},"
                             " \"target\": {\"type\": \"image\", \"params\": {\"image\": \"" +
                             shaderDir + "/green.ppm\"}}}");
    return blend;
}

// The blue base sits under a red-to-green fade of 10 s; the blend's output replaces the pixel
// rather than blending over blue.
TEST_F(TimelineRender, ABlendOverlayIsDrawnByItsMixAndReplacesThePictureUnderIt) {
    PlayerConfig config = nativeConfig({{"base", "s", 0, 10, false, 0, "[0, 0, 1, 1]"}});
    config.entries.push_back(redToGreenBlend(10.0f));
    test::captureStdout([&] { loadTimeline(timeline, config); });
    ASSERT_EQ(timeline.size(), 2u);
    ASSERT_TRUE(timeline[1].instance.isBlend);

    // Half-way through its 10 s the fade shows half of each child, and none of the blue base.
    timeline[1].instance.time = 5.0f;
    nativeFrame(1.0f, 0.0f);
    const Rgba pixel = centre();
    EXPECT_TRUE(test::near(pixel, {128, 128, 0, 255}, 3)) << testing::PrintToString(pixel);
}

// The 4 s blend is active at 2 s, over at 6 s and active again at 2 s, so one load shows its
// pictures made, freed and made again.
TEST_F(TimelineRender, ACompositeFreesItsPicturesWhenNoLongerDrawnAndRemakesThemAfterASeek) {
    PlayerConfig config = nativeConfig({{"base", "s", 0, 10, false, 0, "[0, 0, 1, 1]"}});
    config.entries.push_back(redToGreenBlend(4.0f));
    test::captureStdout([&] { loadTimeline(timeline, config); });
    ASSERT_EQ(timeline.size(), 2u);
    // The reference stays valid because the timeline is not loaded again in this test.
    const CompositeState& blend = timeline[1].instance.composite;

    timeline[1].instance.time = 2.0f;
    // Drawing at 2 s makes both pictures, which the next two checks expect to be nonzero.
    nativeFrame(2.0f, 0.0f);
    const Rgba during = centre();
    EXPECT_NE(blend.targetA.texture, 0u);
    EXPECT_NE(blend.targetB.texture, 0u);

    // Over: only the blue base is drawn, and the blend's two full-frame pictures are gone.
    nativeFrame(6.0f, 0.0f);
    EXPECT_TRUE(test::near(centre(), {0, 0, 255, 255})) << testing::PrintToString(centre());
    EXPECT_EQ(blend.targetA.texture, 0u);
    EXPECT_EQ(blend.targetB.texture, 0u);
    EXPECT_EQ(blend.targetA.framebuffer, 0u);

    // Back within it: the same picture as before.
    timeline[1].instance.time = 2.0f;
    // Tolerance 0: the remade pictures must give exactly the pixel from before the seek.
    nativeFrame(2.0f, 0.0f);
    EXPECT_TRUE(test::near(centre(), during, 0)) << testing::PrintToString(centre());
    EXPECT_NE(blend.targetA.texture, 0u);
}

// Only a green overlay at alpha 0.5 is loaded; drawn into a target cleared to transparent, it
// gives alpha 0.5 × 0.5 = 0.25, which is 64, unlike the 191 over the native frame's opaque black.
TEST_F(TimelineRender, DrawingToATargetClearsItToTransparentAndRebindsTheScreen) {
    test::captureStdout([&] {
        loadTimeline(timeline, nativeConfig({{"mix", "s", 0, 10, true, 0, "[0, 1, 0, 0.5]"}}));
    });
    RenderTarget offscreen;
    // all holds the one loaded entry and overlays stays empty.
    EntryList all, overlays;
    allEntries(timeline, all);
    // offscreen starts with no size, so the 40x30 checked below comes from this call.
    drawEntriesToTarget(offscreen, all, overlays, 1.0f, 0.016f, 40, 30);
    EXPECT_EQ(offscreen.width, 40);
    EXPECT_EQ(offscreen.height, 30);
    GLint bound = -1;
    // The call must leave the default framebuffer bound, whichever framebuffer was bound before
    // it.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    const Rgba pixel = test::readTargetPixel(offscreen, 20, 15);
    EXPECT_TRUE(test::near(pixel, {0, 128, 0, 64})) << testing::PrintToString(pixel);
    releaseRenderTarget(offscreen);
}

// The legacy path ignores layers and draws items in list order; in the fourth and fifth cases b is
// visible from delay 2 to 2 + 3 = 5 s, so at 5.0 s its blue is on top, while at 5.01 s only a is
// left, drawn even though its duration is 0.
TEST_F(TimelineRender, LegacyFrameDrawsDueItemsInListOrder) {
    struct Case {
        const char* what;
        std::vector<Layer> layers;
        float clock;
        Rgba pixel;
    };
    const Case cases[] = {
        {"the first item replaces the screen",
         {{"a", "", 0, 0, false, 0, "[1, 0, 0, 0.5]"}},
         1.0f,
         {255, 0, 0, 128}},
        {"an overlay at position 0 is blended",
         {{"a", "", 0, 0, true, 0, "[1, 0, 0, 0.5]"}},
         1.0f,
         {128, 0, 0, 191}},
        {"later items blend in list order, whatever their layer",
         {{"a", "", 0, 0, false, 5, "[1, 0, 0, 1]"}, {"b", "", 0, 0, false, 0, "[0, 1, 0, 0.5]"}},
         1.0f,
         {128, 128, 0, 191}},
        {"an item is drawn up to its end inclusive",
         {{"a", "", 0, 0}, {"b", "", 0, 3, false, 0, "[0, 0, 1, 1]", "alpha", 2}},
         5.0f,
         {0, 0, 255, 255}},
        {"and not after it",
         {{"a", "", 0, 0}, {"b", "", 0, 3, false, 0, "[0, 0, 1, 1]", "alpha", 2}},
         5.01f,
         {255, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerConfig config;
        // The single scene holds the case's entries; loadScene picks it by index 0.
        config.scenes.push_back(SceneDef{"legacy", true, nativeConfig(c.layers).entries});
        float sceneClock = 9.0f;
        test::captureStdout([&] { loadScene(timeline, sceneClock, config, 0); });
        // Loading a scene resets the scene clock from 9 to 0.
        EXPECT_FLOAT_EQ(sceneClock, 0.0f);
        glEnable(GL_BLEND);
        // As in nativeFrame, the test target is bound only for the draw.
        gl.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        drawLegacyFrame(timeline, c.clock, 0.016f, kGlTestWidth, kGlTestHeight);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        const Rgba pixel = centre();
        EXPECT_TRUE(test::near(pixel, c.pixel)) << testing::PrintToString(pixel);
    }
}

// The second of two scenes is loaded by index 1 and logged as "[SCENE 2/2]" with its name quoted
// and its shader paths per entry.
TEST_F(TimelineRender, LoadSceneLogsTheSceneAndItsShaderFiles) {
    PlayerConfig config;
    Layer first{"a", "", 0, 3};
    first.delay = -2.0f;
    Layer second{"b", "", 0, 1.5f};
    second.delay = 1.0f;
    config.scenes.push_back(SceneDef{"one", true, {solidEntry({"x", "", 0, 1})}});
    config.scenes.push_back(SceneDef{"two", true, {solidEntry(first), solidEntry(second)}});
    // With no vertex path the entry still loads, and its path is logged as "vert=(none)".
    config.scenes[1].entries[1].vertexPath.clear();
    float sceneClock = 4.0f;
    const std::string output =
        loaderLines(test::captureStdout([&] { loadScene(timeline, sceneClock, config, 1); }));
    const std::string frag = shaderDir + "/Solid.frag";
    EXPECT_EQ(output, "[SCENE 2/2] \"two\" (2 entries, duration=3.0s)\n"
                      "  [LOAD] solid vert=" +
                          shaderDir + "/Fullscreen.vert frag=" + frag +
                          "\n"
                          "  [OK] solid\n"
                          "  [LOAD] solid vert=(none) frag=" +
                          frag +
                          "\n"
                          "  [OK] solid\n");
    // Both entries of the chosen scene are kept, and none from the first scene.
    EXPECT_EQ(timeline.size(), 2u);
}

} // namespace
} // namespace velmora
