// The composite effects: their timing rules as pure tables, then blend, chain and timeline blend
// built from a fixture show and drawn for real, their build failures with the exact lines, and a
// ledger of every program and framebuffer they create, to show each is deleted exactly once.
#include <cmath>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "config/json.h"
#include "effects/composite.h"
#include "effects/effect_instance.h"
#include "effects/image_layer.h"
#include "gpu/texture.h"
#include "support/gl_test_context.h"

namespace velmora {
namespace {

using test::Rgba;

// W and H are the frame size of the shared GL test context; every probe point below is a fraction
// of it.
constexpr int32_t W = test::kGlTestWidth;
constexpr int32_t H = test::kGlTestHeight;

// --- pure decisions -----------------------------------------------------------------------------

TEST(CompositeTiming, BlendStartTimeAndDurationComeFromParamsOrTheEntry) {
    struct Case {
        const char* params;
        float entryDuration;
        float startTime;
        float blendDuration;
    };
    // startTime is read only when it is a number of at least 0, so -1 and "2" fall back to 0. When
    // blendDuration is absent or not a number, it is the entry duration minus startTime, and it is
    // floored at 0.01. For startTime 6 on a 5 s entry, 5 - 6 = -1 is floored to 0.01. An explicit
    // 0 and a 0 s entry are floored the same way.
    const Case cases[] = {
        {"{}", 5.0f, 0.0f, 5.0f},
        {R"({"startTime": 2})", 5.0f, 2.0f, 3.0f},
        {R"({"startTime": -1})", 5.0f, 0.0f, 5.0f},
        {R"({"startTime": "2"})", 5.0f, 0.0f, 5.0f},
        {R"({"startTime": 6})", 5.0f, 6.0f, 0.01f},
        {R"({"startTime": 1, "blendDuration": 2})", 5.0f, 1.0f, 2.0f},
        {R"({"blendDuration": 0})", 5.0f, 0.0f, 0.01f},
        {R"({"blendDuration": true})", 4.0f, 0.0f, 4.0f},
        {"{}", 0.0f, 0.0f, 0.01f},
        {"null", 5.0f, 0.0f, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.params) + " duration " + std::to_string(c.entryDuration));
        BlendTiming timing = blendTiming(parseJson(c.params), c.entryDuration);
        EXPECT_FLOAT_EQ(timing.startTime, c.startTime);
        EXPECT_FLOAT_EQ(timing.blendDuration, c.blendDuration);
    }
}

TEST(CompositeTiming, BlendProgressAndStartDelayRunOverStartPlusDuration) {
    struct Case {
        float time, startTime, blendDuration;
        float progress, startDelay;
    };
    // Progress runs over startTime plus blendDuration, not from startTime. At 2.5 s with start 2
    // and duration 3, progress is 2.5 / 5 = 0.5 and startDelay is 2 / 5 = 0.4. Progress is clamped
    // to [0, 1], a NaN time gives 0, and a total of 0 gives 1.
    const Case cases[] = {
        {0.0f, 0.0f, 5.0f, 0.0f, 0.0f},   {2.5f, 0.0f, 5.0f, 0.5f, 0.0f},
        {5.0f, 0.0f, 5.0f, 1.0f, 0.0f},   {7.0f, 0.0f, 5.0f, 1.0f, 0.0f},
        {-1.0f, 0.0f, 5.0f, 0.0f, 0.0f},  {2.5f, 2.0f, 3.0f, 0.5f, 0.4f},
        {0.0f, 2.0f, 3.0f, 0.0f, 0.4f},   {0.005f, 0.0f, 0.01f, 0.5f, 0.0f},
        {0.01f, 0.0f, 0.01f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f, 0.0f},
        {NAN, 0.0f, 5.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("time " + std::to_string(c.time) + " start " + std::to_string(c.startTime) +
                     " duration " + std::to_string(c.blendDuration));
        BlendMix mix = blendMix(c.time, c.startTime, c.blendDuration);
        EXPECT_FLOAT_EQ(mix.progress, c.progress);
        EXPECT_FLOAT_EQ(mix.startDelay, c.startDelay);
    }
}

TEST(CompositeTiming, TimelineStepStartAndDurationHaveDefaultsAndFloors) {
    struct Case {
        const char* step;
        float start, duration;
    };
    // "start" wins when it is a number; otherwise "startTime" is read, as when start is the string
    // "1". A negative start becomes 0. duration defaults to 1 when absent or not a number, and it
    // is floored at 0.001.
    const Case cases[] = {
        {"{}", 0.0f, 1.0f},
        {R"({"start": -3})", 0.0f, 1.0f},
        {R"({"startTime": 2})", 2.0f, 1.0f},
        {R"({"start": 1, "startTime": 2})", 1.0f, 1.0f},
        {R"({"start": "1", "startTime": 2})", 2.0f, 1.0f},
        {R"({"duration": 2.5})", 0.0f, 2.5f},
        {R"({"duration": 0})", 0.0f, 0.001f},
        {R"({"duration": -5})", 0.0f, 0.001f},
        {R"({"duration": "4"})", 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        TimelineStep step = timelineStepTiming(parseJson(c.step));
        EXPECT_FLOAT_EQ(step.start, c.start);
        EXPECT_FLOAT_EQ(step.duration, c.duration);
    }
}

TEST(CompositeTiming, TimelineMixPicksTheTwoEarliestActiveStepsAndTheirProgress) {
    // Steps are {start, duration}: one runs from 0 to 4 and the other from 3 to 7. They overlap
    // from 3 to 4, and the loop total is 7.
    const std::vector<TimelineStep> overlapping = {{0.0f, 4.0f}, {3.0f, 4.0f}};
    struct Case {
        const char* name;
        std::vector<TimelineStep> steps;
        float time;
        bool loop;
        float local;
        int32_t count;
        size_t first, second;
        float progress;
    };
    // With looping, local time is time modulo the latest step end (8 gives 1, 7 gives 0), and a
    // negative time is held at 0. Without looping, local time is unchanged and nothing is active
    // outside the steps. Progress runs across the overlap, from the second step's start to the
    // first step's end. For steps starting at 2, 0 and 1, all 10 s long, at 5 s progress is (5 -
    // 1) / (10 - 1) = 4/9. first and second index the given list, not the sorted one, and a
    // zero-length overlap gives 0.
    const Case cases[] = {
        {"first alone", overlapping, 2.0f, true, 2.0f, 1, 0, 0, 0.0f},
        {"overlap middle", overlapping, 3.5f, true, 3.5f, 2, 0, 1, 0.5f},
        {"overlap start is inclusive", overlapping, 3.0f, true, 3.0f, 2, 0, 1, 0.0f},
        {"overlap end is inclusive", overlapping, 4.0f, true, 4.0f, 2, 0, 1, 1.0f},
        {"second alone", overlapping, 5.0f, true, 5.0f, 1, 1, 0, 0.0f},
        {"wraps at the total", overlapping, 8.0f, true, 1.0f, 1, 0, 0, 0.0f},
        {"total wraps to 0", overlapping, 7.0f, true, 0.0f, 1, 0, 0, 0.0f},
        {"negative time loops from 0", overlapping, -1.0f, true, 0.0f, 1, 0, 0, 0.0f},
        {"no loop: past the end", overlapping, 8.0f, false, 8.0f, 0, 0, 0, 0.0f},
        {"no loop: before the start", overlapping, -1.0f, false, -1.0f, 0, 0, 0, 0.0f},
        {"sorted by start", {{3.0f, 4.0f}, {0.0f, 4.0f}}, 3.5f, true, 3.5f, 2, 1, 0, 0.5f},
        {"equal starts keep step order",
         {{0.0f, 2.0f}, {0.0f, 4.0f}},
         1.0f,
         true,
         1.0f,
         2,
         0,
         1,
         0.5f},
        {"a third active step is left out",
         {{2.0f, 10.0f}, {0.0f, 10.0f}, {1.0f, 10.0f}},
         5.0f,
         true,
         5.0f,
         2,
         1,
         2,
         4.0f / 9.0f},
        {"touching steps: zero overlap",
         {{0.0f, 1.0f}, {1.0f, 1.0f}},
         1.0f,
         true,
         1.0f,
         2,
         0,
         1,
         0.0f},
        {"tiny total does not wrap", {{0.0f, 0.001f}}, 0.0005f, true, 0.0005f, 1, 0, 0, 0.0f},
        {"no steps", {}, 1.0f, true, 1.0f, 0, 0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineMix mix = timelineMix(c.steps, c.time, c.loop);
        EXPECT_FLOAT_EQ(mix.local, c.local);
        ASSERT_EQ(mix.count, c.count);
        // first is only meaningful when at least one step is active; second and progress only when
        // two are.
        if (c.count >= 1) {
            EXPECT_EQ(mix.first, c.first);
        }
        if (c.count == 2) {
            EXPECT_EQ(mix.second, c.second);
            EXPECT_NEAR(mix.progress, c.progress, 1e-5);
        }
    }
}

TEST(CompositeTiming, StepChildClockRunsFromTheStepStartScaled) {
    struct Case {
        float timeScale, local, start, expected;
    };
    // The child clock is the time since the step's start, multiplied by the scale and held at 0
    // before the start. For example, 2 x (5 - 3) = 4, while 1 x (2 - 3) gives 0.
    const Case cases[] = {
        {1.0f, 5.0f, 3.0f, 2.0f},
        {2.0f, 5.0f, 3.0f, 4.0f},
        {0.5f, 8.0f, 0.0f, 4.0f},
        {1.0f, 2.0f, 3.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.timeScale) + " x (" + std::to_string(c.local) + " - " +
                     std::to_string(c.start) + ")");
        EXPECT_FLOAT_EQ(stepChildTime(c.timeScale, c.local, c.start), c.expected);
    }
}

// The nesting depth counts composite levels wherever they sit, and stops counting one past the
// limit, so a hostile description is refused without being walked whole.
TEST(CompositeDepth, CountsCompositeLevelsThroughEveryKindOfChild) {
    // Wraps a solid leaf in the given number of composite levels. "steps" nests it as the only
    // step of a timeline blend. Any other kind nests it as the target, or as the postProcess for a
    // chain, next to a plain {"type":"a"} source.
    auto nested = [](int levels, const char* kind) {
        std::string json = "{\"type\":\"solid\"}";
        for (int i = 0; i < levels; ++i) {
            const std::string k = kind;
            if (k == "steps")
                json = "{\"type\":\"timeline_blend\",\"params\":{\"steps\":[{\"effect\":" + json +
                       "}]}}";
            else
                json = "{\"type\":\"" + k + "\",\"params\":{\"source\":{\"type\":\"a\"},\"" +
                       (k == "chain" ? "postProcess" : "target") + "\":" + json + "}}";
        }
        return parseJson(json);
    };
    struct Case {
        const char* name;
        JsonValue effect;
        int32_t limit;
        int32_t depth;
    };
    // Type names match in any case, so "Blend" counts. 300 levels stop counting at the limit plus
    // one, 17. Children that are not objects add no level.
    const Case cases[] = {
        {"plain effect", parseJson("{\"type\":\"plasma\",\"params\":{}}"), 16, 0},
        {"blend of plain effects", nested(1, "blend"), 16, 1},
        {"blend in blend", nested(2, "Blend"), 16, 2},
        {"chains at the limit", nested(16, "chain"), 16, 16},
        {"timeline steps past the limit", nested(17, "steps"), 16, 17},
        {"far past the limit counts only one past it", nested(300, "blend"), 16, 17},
        {"children that are not objects",
         parseJson("{\"type\":\"blend\",\"params\":"
                   "{\"source\":3,\"target\":[]}}"),
         16, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JsonValue& effect = c.effect;
        // The type and params are passed separately, as they sit in an effect; a missing type
        // reads as an empty string.
        EXPECT_EQ(compositeDepth(jsonString(jsonGet(effect, "type"), ""), jsonGet(effect, "params"),
                                 c.limit),
                  c.depth);
    }
}

// --- GL object ledger ---------------------------------------------------------------------------

// Wraps the program and framebuffer entry points of the GL table while it lives: every name made
// is live until deleted; deleting a name that is not live (never made here, or deleted already)
// is a stray delete.
struct GlLedger {
    // Names that were made and not yet deleted; whatever is still here when a test ends has
    // leaked.
    std::set<GLuint> livePrograms;
    std::set<GLuint> liveFramebuffers;
    std::vector<GLuint> strayProgramDeletes;
    std::vector<GLuint> strayFramebufferDeletes;
    // Counts every successful creation, including those deleted later.
    int programsMade = 0;
};

// The hooks are plain function pointers with no user data, so they reach the ledger through this
// global. It is set only while a LedgerScope lives.
GlLedger* activeLedger = nullptr;
// The unpatched table, kept so that each hook can forward to the real entry point.
GlApi realGl;

GLuint ledgerCreateProgram() {
    GLuint name = realGl.glCreateProgram();
    // A name of 0 means creation failed, so nothing is recorded.
    if (name != 0) {
        activeLedger->livePrograms.insert(name);
        ++activeLedger->programsMade;
    }
    return name;
}

void ledgerDeleteProgram(GLuint name) {
    // erase returns 0 when the name was not live. A name of 0 is skipped because deleting it is
    // not an error in GL.
    if (name != 0 && activeLedger->livePrograms.erase(name) == 0)
        activeLedger->strayProgramDeletes.push_back(name);
    // The delete is forwarded either way, so the driver sees the same calls it would see without
    // the ledger.
    realGl.glDeleteProgram(name);
}

void ledgerGenFramebuffers(GLsizei count, GLuint* names) {
    // Names are recorded only after the real call has filled them in.
    realGl.glGenFramebuffers(count, names);
    for (GLsizei i = 0; i < count; ++i) activeLedger->liveFramebuffers.insert(names[i]);
}

void ledgerDeleteFramebuffers(GLsizei count, const GLuint* names) {
    for (GLsizei i = 0; i < count; ++i) {
        if (names[i] != 0 && activeLedger->liveFramebuffers.erase(names[i]) == 0)
            activeLedger->strayFramebufferDeletes.push_back(names[i]);
    }
    realGl.glDeleteFramebuffers(count, names);
}

// Installs the four hooks for its lifetime and puts the whole table back on destruction, including
// when an ASSERT leaves the test early.
class LedgerScope {
  public:
    explicit LedgerScope(GlLedger& ledger) {
        // The whole table is copied before any entry is patched, so the restore is exact.
        realGl = gl;
        activeLedger = &ledger;
        gl.glCreateProgram = ledgerCreateProgram;
        gl.glDeleteProgram = ledgerDeleteProgram;
        gl.glGenFramebuffers = ledgerGenFramebuffers;
        gl.glDeleteFramebuffers = ledgerDeleteFramebuffers;
    }
    ~LedgerScope() {
        gl = realGl;
        activeLedger = nullptr;
    }
    // Copies are refused: a copy's destructor would restore the table and clear the ledger pointer
    // while the first scope still relies on them.
    LedgerScope(const LedgerScope&) = delete;
    LedgerScope& operator=(const LedgerScope&) = delete;
};

// A name still live at the end is a leak. A stray delete is either a second delete or a delete of
// a name made elsewhere.
void expectBalanced(const GlLedger& ledger) {
    EXPECT_TRUE(ledger.livePrograms.empty()) << ledger.livePrograms.size() << " programs leaked";
    EXPECT_TRUE(ledger.liveFramebuffers.empty())
        << ledger.liveFramebuffers.size() << " framebuffers leaked";
    EXPECT_TRUE(ledger.strayProgramDeletes.empty()) << "a program was deleted twice or not ours";
    EXPECT_TRUE(ledger.strayFramebufferDeletes.empty())
        << "a framebuffer was deleted twice or not ours";
}

// Every texture of the composite targets in the tree.
void collectTargetTextures(const EffectInstance& instance, std::vector<GLuint>& textures) {
    // A name of 0 marks a target that was never created, so it is skipped. The walk recurses, so
    // the targets of nested composites count too.
    for (GLuint name : {instance.composite.targetA.texture, instance.composite.targetB.texture})
        if (name != 0) textures.push_back(name);
    for (const EffectInstance& child : instance.composite.children)
        collectTargetTextures(child, textures);
}

// --- rendering ----------------------------------------------------------------------------------

std::string fixtureDir() {
    // VELMORA_FIXTURES_DIR is a build-time definition. The composites find their transition
    // shaders from this folder, as the failure cases without it show.
    return std::string(VELMORA_FIXTURES_DIR) + "/composite-effects";
}

// The id "c" is the one children's ids derive from ("c_source", "c_post", "c_step2"). The 5 s
// duration is the entry duration that blend timing falls back on.
EffectSpec compositeSpec(const char* type, const std::string& params, const std::string& baseDir) {
    EffectSpec spec;
    spec.id = "c";
    spec.type = type;
    spec.baseDir = baseDir;
    spec.duration = 5.0f;
    spec.params = parseJson(params);
    return spec;
}

const char* const kRed = R"({"type": "solid", "params": {"color": "#FF0000"}})";
const char* const kBlue = R"({"type": "solid", "params": {"color": "#0000FF"}})";

// Replaces each "%s" in turn with the next child. find searches from the start each time, so the
// children fill the placeholders in order. The pattern must hold at least as many placeholders as
// there are children.
std::string withChildren(const char* pattern, std::initializer_list<const char*> children) {
    std::string text = pattern;
    for (const char* child : children) text.replace(text.find("%s"), 2, child);
    return text;
}

// Points sampled by the transition probe: the cross-fade below, the uniforms above.
constexpr int32_t kMixX = W / 2;
constexpr int32_t kMixY = H / 4;
constexpr int32_t kLeftX = W / 4;
constexpr int32_t kRightX = 3 * W / 4;
constexpr int32_t kTopY = 3 * H / 4;

// Each test draws into its own W by H target, which SetUp makes and TearDown frees.
class CompositeRenderTest : public test::GlTest {
  protected:
    void SetUp() override {
        test::GlTest::SetUp();
        ensureRenderTarget(frame_, W, H);
    }

    void TearDown() override {
        releaseRenderTarget(frame_);
        test::GlTest::TearDown();
    }

    // Binds the frame target cleared to `background`, with the full viewport.
    void beginFrame(Rgba background = {51, 51, 51, 255}) {
        gl.glBindFramebuffer(GL_FRAMEBUFFER, frame_.framebuffer);
        glViewport(0, 0, W, H);
        glClearColor(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f,
                     background.a / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // The way the frame composition draws one instance.
    void drawFrame(EffectInstance& instance) {
        // A blend is drawn through drawBlend. Anything else first gets its buffer pass, when it
        // has one, and then its main pass over the full viewport.
        if (instance.isBlend) {
            drawBlend(instance, W, H);
        } else {
            if (instance.hasBuffer) renderBufferPass(instance, W, H, nullptr);
            glViewport(0, 0, W, H);
            renderEffect(instance, W, H, nullptr);
        }
        // Leaves the default framebuffer bound.
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    void expectPixel(int32_t x, int32_t y, Rgba expected) {
        SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y));
        // Each channel may differ from the expected value by 2, to allow for rounding.
        EXPECT_PRED3(test::near, test::readTargetPixel(frame_, x, y), expected, 2);
    }

    RenderTarget frame_;
};

TEST_F(CompositeRenderTest, BlendMixesItsTwoChildrenWithItsOwnTimingAndParams) {
    // The source child shows its clock: timeScale 2 on the parent's 2.5 s is 5 s.
    const std::string params = withChildren(
        R"({"source": {"type": "clock", "params": {"timeScale": 2}}, "target": %s,
            "mixMode": "Wipe", "startTime": 2, "startDelay": 0.9,
            "softness": 0.5, "bands": 4, "rotation": 90})",
        {kBlue});
    // Both children are built together with the blend; their ids come from the parent's id and
    // their role.
    EffectInstance blend = createEffectInstance(compositeSpec("blend", params, fixtureDir()));
    ASSERT_NE(blend.program, 0u);
    ASSERT_TRUE(blend.isBlend);
    ASSERT_EQ(blend.composite.children.size(), 2u);
    EXPECT_EQ(blend.composite.children[0].id, "c_source");
    EXPECT_EQ(blend.composite.children[1].id, "c_target");
    // mixMode is matched without regard to case: "Wipe" gives the same transition id as "wipe".
    EXPECT_EQ(blend.composite.mix.effectId, transitionEffectId("wipe"));

    // startTime 2 on the 5 s entry gives blendDuration 3, so at 2.5 s progress is 2.5 / 5 = 0.5.
    blend.time = 2.5f;
    blend.frame = 20;
    beginFrame();
    drawFrame(blend);
    // D = 2 + 3: progress 0.5 of clock (128, 51, 0) into blue; startDelay 0.4 from the timing,
    // not from params; "Wipe" is mode 1.
    expectPixel(kMixX, kMixY, {64, 26, 128, 255});
    // In the upper left, the probe shows progress 0.5 as 128 and startDelay 0.4 as 102; the 0.9
    // from params is not used.
    expectPixel(kLeftX, kTopY, {128, 102, 16, 255});
    // In the upper right, softness 0.5 reads as 128 and bands 4 reads as 4 / 16 of full, which is
    // 64, as in the track test.
    expectPixel(kRightX, kTopY, {128, 64, 64, 255});

    // renderEffect leaves a blend to the frame composition.
    beginFrame();
    // Drawn on its own, a blend leaves the grey background untouched.
    renderEffect(blend, W, H, nullptr);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    expectPixel(kMixX, kMixY, {51, 51, 51, 255});

    releaseEffectInstance(blend);
}

TEST_F(CompositeRenderTest, BlendMixValuesAndChildParamsMayBeTracks) {
    // The mix's softness and bands move on the blend's clock; the target child's colour moves
    // on its own clock (the blend's time, scaled by nothing).
    const std::string params = R"({
        "source": {"type": "solid", "params": {"color": "#FF0000"}},
        "target": {"type": "solid", "params": {"color": {"keys": [[0, "#000000"], [2, "#0000FF"]]}}},
        "softness": {"keys": [[0, 0], [4, 1]]},
        "bands": {"keys": [[0, 0], [2, 8]], "ease": "step"},
        "rotation": {"keys": [[0, "#FFFFFF"]]}})";
    // A float given a colour track does not fail the build; only that one value falls back to its
    // default.
    EffectInstance blend = createEffectInstance(compositeSpec("blend", params, fixtureDir()));
    ASSERT_NE(blend.program, 0u);
    blend.time = 2.0f;
    beginFrame();
    drawFrame(blend);
    // softness 0.5, bands 8 / 16; a colour track means nothing to a float: rotation keeps its
    // default of 0.
    expectPixel(kRightX, kTopY, {128, 128, 0, 255});
    // Target child at 2 s is full blue, progress 2 / 5 of the entry's duration.
    expectPixel(kMixX, kMixY, {153, 0, 102, 255});
    releaseEffectInstance(blend);
}

TEST_F(CompositeRenderTest, BlendAsAnOverlayReplacesThePictureUnderIt) {
    const std::string params = withChildren(
        R"({"source": %s, "target": {"type": "solid", "params": {"color": "#0000FF00"}}})", {kRed});
    EffectInstance blend = createEffectInstance(compositeSpec("blend", params, fixtureDir()));
    ASSERT_NE(blend.program, 0u);
    blend.time = 5.0f; // progress 1: only the transparent target
    beginFrame({0, 255, 0, 255});
    // The caller's alpha blending is left on, yet the green background does not show through the
    // transparent result.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawFrame(blend);
    expectPixel(kMixX, kMixY, {0, 0, 0, 0});
    releaseEffectInstance(blend);
}

TEST_F(CompositeRenderTest, ChainShowsTheSourceAndDrawsThePostEffectOverItByItsBlendMode) {
    struct Case {
        const char* postBlendMode;
        Rgba expected;
    };
    // The post effect turns red (1, 0, 0) into green at alpha 0.5.
    const Case cases[] = {
        {"alpha", {128, 128, 0, 191}},
        {"ALPHA", {128, 128, 0, 191}},
        {"additive", {0, 255, 0, 128}},
        {"screen", {0, 255, 0, 128}},
    };
    // For "alpha", green at 0.5 over opaque red gives (128, 128, 0). Its alpha is 0.5 x 0.5 + 1 x
    // 0.5 = 0.75, which is 191.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.postBlendMode);
        // Only the post effect's blendMode varies between cases, and the mode name is matched in
        // any case.
        const std::string post = std::string(R"({"type": "swizzle", "params": {"blendMode": ")") +
                                 c.postBlendMode + R"("}})";
        const std::string params =
            withChildren(R"({"source": %s, "postProcess": %s})", {kRed, post.c_str()});
        EffectInstance chain = createEffectInstance(compositeSpec("chain", params, fixtureDir()));
        // A chain has no mix program of its own; its program field holds 1 once it is built.
        ASSERT_EQ(chain.program, 1u);
        ASSERT_TRUE(chain.isChain);
        EXPECT_EQ(chain.composite.children[1].id, "c_post");

        beginFrame();
        // Whatever blend state the caller left, the post effect's own mode decides.
        glEnable(GL_BLEND);
        // This blend function is one the post effect's mode must override.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        drawFrame(chain);
        // Turned off so that the next case starts with blending disabled.
        glDisable(GL_BLEND);
        expectPixel(kMixX, kMixY, c.expected);
        releaseEffectInstance(chain);
    }
}

TEST_F(CompositeRenderTest, ChildToTargetRestoresTheBindingAndViewport) {
    EffectInstance child = createEffectInstance(
        deriveChildSpec(parseJson(kRed), compositeSpec("chain", "{}", fixtureDir()), "source"));
    ASSERT_NE(child.program, 0u);
    RenderTarget target;
    beginFrame();
    // An unusual viewport that the call must put back.
    glViewport(10, 20, 30, 40);
    // target starts empty; the call sizes it to 32 by 16 and draws the child into it.
    drawChildToTarget(child, target, 32, 16, nullptr);

    GLint framebuffer = 0;
    GLint viewport[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(static_cast<GLuint>(framebuffer), frame_.framebuffer);
    EXPECT_EQ(viewport[0], 10);
    EXPECT_EQ(viewport[1], 20);
    EXPECT_EQ(viewport[2], 30);
    EXPECT_EQ(viewport[3], 40);
    EXPECT_EQ(target.width, 32);
    EXPECT_EQ(target.height, 16);
    // The last pixel of the 32 x 16 target is red, so the child filled the whole new size.
    EXPECT_PRED3(test::near, test::readTargetPixel(target, 31, 15), (Rgba{255, 0, 0, 255}), 2);
    releaseRenderTarget(target);
    releaseEffectInstance(child);
}

TEST_F(CompositeRenderTest, TimelineBlendShowsTheActiveStepAndFadesAcrossTheOverlap) {
    // Step 1 shows its own clock, which starts at the step's start.
    const std::string params = withChildren(
        R"({"softness": 0.5, "rotation": 90, "steps": [
            {"start": 0, "duration": 4, "effect": %s},
            {"start": 3, "duration": 4, "effect": {"type": "clock"}}]})",
        {kRed});
    EffectSpec spec = compositeSpec("timeline_blend", params, fixtureDir());
    // Half alpha, so a single step blitted at the parent's alpha shows alpha 128.
    spec.alpha = 0.5f;
    EffectInstance timeline = createEffectInstance(spec);
    ASSERT_NE(timeline.program, 0u);
    ASSERT_TRUE(timeline.isTimelineBlend);
    ASSERT_EQ(timeline.composite.children.size(), 2u);

    struct Case {
        float time;
        Rgba mix;
        Rgba top; // upper left, where the probe paints the uniforms in a mix
    };
    // A single step is blitted at the parent's alpha; a mix is written opaque by the probe.
    const Case cases[] = {
        {2.0f, {255, 0, 0, 128}, {255, 0, 0, 128}},
        {3.5f, {134, 26, 0, 255}, {128, 0, 0, 255}}, // clock at 0.5 s, progress 0.5, fade
        {4.0f, {26, 51, 0, 255}, {255, 0, 0, 255}},  // both ends inclusive: progress 1
        {5.0f, {51, 51, 0, 128}, {51, 51, 0, 128}},  // clock at 2 s
        {8.0f, {255, 0, 0, 128}, {255, 0, 0, 128}},  // looped: as at 1 s
    };
    // Red runs from 0 to 4 and the clock from 3 to 7, with a total of 7. So 8 s loops to 1 s, and
    // 3.5 s is mid-overlap with the clock at 0.5 s.
    for (const Case& c : cases) {
        SCOPED_TRACE("time " + std::to_string(c.time));
        timeline.time = c.time;
        timeline.frame = 20;
        beginFrame();
        drawFrame(timeline);
        expectPixel(kMixX, kMixY, c.mix);
        expectPixel(kLeftX, kTopY, c.top);
    }
    // The mix uses the default tuning whatever the params say.
    timeline.time = 3.5f;
    beginFrame();
    drawFrame(timeline);
    expectPixel(kRightX, kTopY, {5, 128, 0, 255});
    GLint program = -1;
    // Drawing leaves no program bound.
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);

    // Without looping nothing is active after the end: the frame is cleared with the current
    // clear colour.
    timeline.composite.loop = false;
    timeline.time = 8.0f;
    beginFrame();
    // This is set after beginFrame has cleared to grey, so the blue can only come from the clear
    // inside drawFrame.
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    drawFrame(timeline);
    expectPixel(kMixX, kMixY, {0, 0, 255, 255});

    releaseEffectInstance(timeline);
}

// --- build failures -----------------------------------------------------------------------------

TEST_F(CompositeRenderTest, BuildFailuresPrintTheirLineAndFreeEverything) {
    // A folder without the transition shaders, for builds that must fail on the missing mix
    // shader.
    const std::string noShow = ::testing::TempDir() + "/composite-without-transition";
    // The message lists the folders searched, and each case puts the effect's type in brackets
    // before it.
    const std::string notFound =
        " transition shader sources not found in DemoSceneResources/assets/shaders/transition or "
        "assets/shaders/transition\n";
    // A child whose type matches no effect, so building it fails.
    const std::string missingChild = R"({"type": "nosuchtype"})";
    const std::string blendChildFailed =
        withChildren(R"({"source": %s, "target": %s})", {kRed, missingChild.c_str()});
    const std::string chainChildFailed =
        withChildren(R"({"source": %s, "postProcess": %s})", {missingChild.c_str(), kBlue});
    // Step 0 has no effect, step 1 fails to build, and step 2 is a timeline blend with no steps,
    // which fails in turn. The printed tail is the inner error, then the warning naming step 2,
    // then the final error.
    const std::string noRunnableSteps =
        withChildren(R"({"steps": [{"start": 1}, {"effect": %s}, {"effect": %s}]})",
                     {missingChild.c_str(), R"({"type": "timeline_blend", "params": {}})"});
    struct Case {
        const char* type;
        std::string params;
        std::string baseDir;
        std::string output; // exact, or the last line when `onlyTail`
        bool onlyTail;
        int programsMade; // all deleted again
    };
    // The first five cases fail on their params before any program is made. They cover a missing
    // child, a child that is not an object ("target": 1), null params, steps that are not a list,
    // and "post" in place of "postProcess", with type names matched in any case. Next come the
    // missing transition shaders, then children that fail after programs were made, all of which
    // must be deleted again.
    const Case cases[] = {
        {"blend", withChildren(R"({"source": %s})", {kRed}), fixtureDir(),
         "    [ERROR] Blend requires params.source and params.target\n", false, 0},
        {"Blend", withChildren(R"({"source": %s, "target": 1})", {kRed}), fixtureDir(),
         "    [ERROR] Blend requires params.source and params.target\n", false, 0},
        {"blend", "null", fixtureDir(),
         "    [ERROR] Blend requires params.source and params.target\n", false, 0},
        {"timeline_blend", R"({"steps": {}})", fixtureDir(),
         "    [ERROR] TimelineBlend requires params.steps\n", false, 0},
        {"chain", withChildren(R"({"source": %s, "post": %s})", {kRed, kRed}), fixtureDir(),
         "    [ERROR] Chain requires params.source and params.postProcess\n", false, 0},
        {"blend", withChildren(R"({"source": %s, "target": %s})", {kRed, kBlue}), noShow,
         "[blend]" + notFound, false, 0},
        {"timeline_blend", withChildren(R"({"steps": [{"effect": %s}]})", {kRed}), noShow,
         "[timeline_blend]" + notFound, false, 0},
        {"blend", blendChildFailed, fixtureDir(),
         "    [ERROR] Blend child failed: source=solid target=nosuchtype\n", true, 2},
        {"blend", withChildren(R"({"source": %s, "target": %s})", {missingChild.c_str(), kBlue}),
         fixtureDir(), "    [ERROR] Blend child failed: source=nosuchtype target=solid\n", true, 2},
        {"chain", chainChildFailed, fixtureDir(),
         "    [ERROR] Chain child failed: source=nosuchtype post=solid\n", true, 1},
        {"timeline_blend", noRunnableSteps, fixtureDir(),
         "    [ERROR] TimelineBlend requires params.steps\n"
         "    [WARN] TimelineBlend step 2 failed: type=timeline_blend\n"
         "    [ERROR] TimelineBlend has no runnable steps\n",
         true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.params);
        // A fresh ledger for each case, so counts do not carry over between cases.
        GlLedger ledger;
        std::string output;
        {
            LedgerScope scope(ledger);
            EffectInstance instance;
            // Errors and warnings go to stdout, which is captured whole for comparison.
            output = test::captureStdout([&] {
                instance = createEffectInstance(compositeSpec(c.type, c.params, c.baseDir));
            });
            // A failed build leaves program 0 and keeps no children.
            EXPECT_EQ(instance.program, 0u);
            EXPECT_TRUE(instance.composite.children.empty());
            // Releasing a failed instance must do no harm: any delete of a name already freed
            // would show up as a stray delete.
            releaseEffectInstance(instance);
        }
        // Child failures print more lines before the final ones, so only the tail is compared.
        if (c.onlyTail) {
            ASSERT_GE(output.size(), c.output.size()) << output;
            EXPECT_EQ(output.substr(output.size() - c.output.size()), c.output) << output;
        } else {
            EXPECT_EQ(output, c.output);
        }
        EXPECT_EQ(ledger.programsMade, c.programsMade);
        expectBalanced(ledger);
    }
}

TEST_F(CompositeRenderTest, TimelineBlendSkipsBadStepsAndNamesTheRestByTheirOwnIndex) {
    // Step 0 has no effect, step 1 is a number, step 2 is valid with only startTime, and step 3
    // fails to build; loop is off.
    const std::string params = withChildren(
        R"({"loop": false, "steps": [{"start": 1}, 7,
            {"startTime": 2, "effect": %s}, {"effect": {"type": "nosuchtype"}}]})",
        {kRed});
    GlLedger ledger;
    std::string output;
    {
        LedgerScope scope(ledger);
        EffectInstance timeline;
        output = test::captureStdout([&] {
            timeline = createEffectInstance(compositeSpec("timeline_blend", params, fixtureDir()));
        });
        ASSERT_NE(timeline.program, 0u);
        ASSERT_EQ(timeline.composite.children.size(), 1u);
        // The kept step's child is named by its index in params, 2, not by its place among the
        // kept steps.
        EXPECT_EQ(timeline.composite.children[0].id, "c_step2");
        ASSERT_EQ(timeline.composite.steps.size(), 1u);
        EXPECT_FLOAT_EQ(timeline.composite.steps[0].start, 2.0f);
        // No duration was given, so the default of 1 applies.
        EXPECT_FLOAT_EQ(timeline.composite.steps[0].duration, 1.0f);
        EXPECT_FALSE(timeline.composite.loop);
        releaseEffectInstance(timeline);
    }
    // rfind starting from 0 can only match at the start, so this checks that the output begins
    // with the two warnings.
    EXPECT_EQ(output.rfind("    [WARN] TimelineBlend step 0 missing effect object\n"
                           "    [WARN] TimelineBlend step 1 missing effect object\n",
                           0),
              0u)
        << output;
    // The failed build of step 3 is the last thing printed.
    const std::string failed = "    [WARN] TimelineBlend step 3 failed: type=nosuchtype\n";
    ASSERT_GE(output.size(), failed.size());
    EXPECT_EQ(output.substr(output.size() - failed.size()), failed) << output;
    expectBalanced(ledger);
}

// --- ownership ----------------------------------------------------------------------------------

TEST_F(CompositeRenderTest, NestedCompositesFreeEveryObjectExactlyOnceAfterMovesAndResizes) {
    // The shared blit program is process-wide, not the composites': make it before counting.
    GLuint picture = test::makeTexture(1, 1, {255, 255, 255, 255});
    beginFrame();
    // Blitting once creates the shared blit program now, so it is not counted among the
    // composites' programs.
    blitTexture(picture, W, H, 1.0f);
    glDeleteTextures(1, &picture);

    // The tree has an outer blend whose source is a chain and whose target is a timeline blend;
    // that timeline blend's first step is another blend.
    const std::string chain = withChildren(
        R"({"type": "chain", "params": {"source": %s,
            "postProcess": {"type": "swizzle", "params": {"blendMode": "additive"}}}})",
        {kRed});
    const std::string innerBlend = withChildren(
        R"({"type": "blend", "params": {"source": %s, "target": {"type": "clock"}}})", {kBlue});
    const std::string timeline = withChildren(
        R"({"type": "timeline_blend", "params": {"steps": [
            {"start": 0, "duration": 4, "effect": %s},
            {"start": 3, "duration": 4, "effect": %s}]}})",
        {innerBlend.c_str(), kRed});
    const std::string params =
        withChildren(R"({"source": %s, "target": %s})", {chain.c_str(), timeline.c_str()});

    GlLedger ledger;
    std::vector<GLuint> textures;
    {
        LedgerScope scope(ledger);
        EffectInstance built = createEffectInstance(compositeSpec("blend", params, fixtureDir()));
        ASSERT_NE(built.program, 0u);
        // The two blends and the timeline blend share one mix program (the chain has none); the
        // five leaf effects share three: one for the three solid colours, swizzle's and clock's.
        EXPECT_EQ(ledger.programsMade, 1 + 3);

        // Moved twice, the second time by a growing vector.
        EffectInstance moved = std::move(built);
        std::vector<EffectInstance> owners;
        owners.push_back(std::move(moved));
        owners.emplace_back();
        // The reference is taken after emplace_back, so any reallocation that call causes cannot
        // leave it dangling.
        EffectInstance& blend = owners[0];

        // Progress 0 shows the chain: red turned green by the post effect, drawn opaque.
        blend.time = 0.0f;
        beginFrame();
        drawFrame(blend);
        expectPixel(kMixX, kMixY, {0, 255, 0, 128});

        // Another size re-creates every target; the old ones must go.
        blend.time = 3.5f;
        // Drawn at half size, so every target in the tree is re-created at the new size and the
        // old ones are deleted.
        gl.glBindFramebuffer(GL_FRAMEBUFFER, frame_.framebuffer);
        drawBlend(blend, W / 2, H / 2);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        EXPECT_EQ(blend.composite.targetA.width, W / 2);

        // Names are gathered while the tree still holds them, so the check after release can
        // confirm they are gone.
        collectTargetTextures(blend, textures);
        // Outer blend 2, chain 1, timeline blend 2, inner blend 2.
        EXPECT_EQ(textures.size(), 7u);
        // Only the owners are released. The moved-from built and moved are destroyed at the end of
        // the block, before scope restores the table, so any delete they issue would still be
        // counted.
        for (EffectInstance& owner : owners) releaseEffectInstance(owner);
    }
    expectBalanced(ledger);
    // Textures are not tracked by the ledger, so each target texture is checked directly: after
    // release, none of them is a texture name any more.
    for (GLuint texture : textures) {
        SCOPED_TRACE("texture " + std::to_string(texture));
        EXPECT_FALSE(glIsTexture(texture));
    }
}

} // namespace
} // namespace velmora
