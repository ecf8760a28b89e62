/*
 * Builds and draws the three composite kinds: blend, where two children are mixed over time;
 * timeline_blend, where children run as timed steps and at most two are mixed at once; and chain,
 * where a source is drawn and a post effect is then drawn with the source as input. The pure
 * functions turn params into BlendTiming and TimelineStep values and, each frame, into mix
 * progress. buildComposite refuses over-deep nesting, then builds the children with
 * createEffectInstance into CompositeState.children. Drawing renders children into targetA and
 * targetB through drawChildToTarget, which restores the caller's framebuffer and viewport, and
 * then mixes the two textures with a transition program. releaseComposite releases each child and
 * both targets, then resets the state.
 */
#include "effects/composite.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "effects/effect_instance.h"
#include "effects/image_layer.h"
#include "effects/shader_sources.h"
#include "effects/show_inputs.h"
#include "effects/transition_mix.h"
#include "gpu/fullscreen_quad.h"
#include "gpu/program_cache.h"
#include "gpu/uniforms.h"
#include "platform/stop_request.h"

namespace velmora {

// --- internal helpers ---------------------------------------------------------------------------

namespace {

// NaN reads as 0, so a degenerate time never reaches a shader as NaN.
float clamp01(float value) {
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

// Null when the key is absent or holds something other than a number, so callers fall back to
// their defaults.
const JsonValue* numberMember(const JsonValue& object, const char* key) {
    const JsonValue& value = jsonGet(object, key);
    return value.type == JsonType::Number ? &value : nullptr;
}

bool isObjectMember(const JsonValue& object, const char* key) {
    return jsonGet(object, key).type == JsonType::Object;
}

// Whole-string match ignoring ASCII case: "Blend" equals "blend", but "blends" and "ble" do not,
// because both strings must end together.
bool equalsIgnoreCase(const std::string& text, const char* word) {
    size_t i = 0;
    for (; i < text.size() && word[i] != '\0'; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(word[i])))
            return false;
    }
    return i == text.size() && word[i] == '\0';
}

// Each child's clock is set before it is drawn: the frame number is the parent's, the time is
// scaled per child.
void setChildClock(EffectInstance& child, float time, int32_t frame) {
    child.time = time;
    child.frame = frame;
}

// The two children of a blend or a chain, from params[firstKey] and params[secondKey], built in
// that order. When both have a program they are appended to `children` and true is returned;
// otherwise both are released and `types` holds the child specs' types for the caller's line.
bool buildChildPair(const EffectSpec& spec, const char* firstKey, const char* firstSuffix,
                    const char* secondKey, const char* secondSuffix,
                    std::vector<EffectInstance>& children, std::string (&types)[2]) {
    // Both specs and instances are made before either is checked, so a failing first child still
    // has its second built, then released.
    const EffectSpec firstSpec = deriveChildSpec(jsonGet(spec.params, firstKey), spec, firstSuffix);
    const EffectSpec secondSpec =
        deriveChildSpec(jsonGet(spec.params, secondKey), spec, secondSuffix);
    EffectInstance first = createEffectInstance(firstSpec);
    EffectInstance second = createEffectInstance(secondSpec);
    if (first.program == 0 || second.program == 0) {
        types[0] = firstSpec.type;
        types[1] = secondSpec.type;
        releaseEffectInstance(first);
        releaseEffectInstance(second);
        return false;
    }
    children.reserve(2);
    children.push_back(std::move(first));
    children.push_back(std::move(second));
    return true;
}

// isBlend is set before the program loads; if loading fails it stays set with program 0, which
// drawBlend's guard also checks.
void buildBlend(EffectInstance& instance, const EffectSpec& spec) {
    const JsonValue& params = spec.params;
    if (params.type != JsonType::Object || !isObjectMember(params, "source") ||
        !isObjectMember(params, "target")) {
        printf("    [ERROR] Blend requires params.source and params.target\n");
        return;
    }
    instance.isBlend = true;
    instance.program = loadMixProgram(spec.baseDir, "blend", instance.programUser);
    if (instance.program == 0) return;

    CompositeState& composite = instance.composite;
    std::string types[2];
    if (!buildChildPair(spec, "source", "source", "target", "target", composite.children, types)) {
        printf("    [ERROR] Blend child failed: source=%s target=%s\n", types[0].c_str(),
               types[1].c_str());
        releaseSharedProgram(instance.program, instance.programUser);
        instance.isBlend = false;
        return;
    }
    // mixMode defaults to "fade"; the rest of the mix tuning is read from the same params, with
    // the instance's tracks.
    composite.mix = resolveMixSettings(jsonString(jsonGet(params, "mixMode"), "fade"), params,
                                       &instance.tracks);
    // Example: no timing keys and a 10 s entry give startTime 0 and blendDuration 10.
    BlendTiming timing = blendTiming(params, spec.duration);
    composite.startTime = timing.startTime;
    composite.blendDuration = timing.blendDuration;
}

void buildTimelineBlend(EffectInstance& instance, const EffectSpec& spec) {
    const JsonValue& params = spec.params;
    const JsonValue& steps = jsonGet(params, "steps");
    if (params.type != JsonType::Object || steps.type != JsonType::Array) {
        printf("    [ERROR] TimelineBlend requires params.steps\n");
        return;
    }
    instance.isTimelineBlend = true;
    instance.program = loadMixProgram(spec.baseDir, "timeline_blend", instance.programUser);
    if (instance.program == 0) return;

    CompositeState& composite = instance.composite;
    // loop defaults to true when the key is absent.
    composite.loop = jsonBool(jsonGet(params, "loop"), true);
    for (size_t i = 0; i < steps.array.size(); ++i) {
        const JsonValue& step = steps.array[i];
        const int index = static_cast<int>(i);
        // Bad steps are warned about and skipped, and the remaining steps still build.
        if (step.type != JsonType::Object || !isObjectMember(step, "effect")) {
            printf("    [WARN] TimelineBlend step %d missing effect object\n", index);
            continue;
        }
        // Named after the step's own index, so skipped steps leave gaps in the ids.
        const std::string suffix = "step" + std::to_string(i);
        EffectSpec childSpec = deriveChildSpec(jsonGet(step, "effect"), spec, suffix.c_str());
        EffectInstance child = createEffectInstance(childSpec);
        if (child.program == 0) {
            printf("    [WARN] TimelineBlend step %d failed: type=%s\n", index,
                   childSpec.type.c_str());
            releaseEffectInstance(child);
            continue;
        }
        // Children and step timings are appended together, so drawTimelineBlend indexes both with
        // one step number.
        composite.children.push_back(std::move(child));
        composite.steps.push_back(timelineStepTiming(step));
    }

    // The whole entry is refused only when every step failed.
    if (composite.children.empty()) {
        printf("    [ERROR] TimelineBlend has no runnable steps\n");
        releaseSharedProgram(instance.program, instance.programUser);
        instance.isTimelineBlend = false;
    }
}

void buildChain(EffectInstance& instance, const EffectSpec& spec) {
    const JsonValue& params = spec.params;
    if (params.type != JsonType::Object || !isObjectMember(params, "source") ||
        !isObjectMember(params, "postProcess")) {
        printf("    [ERROR] Chain requires params.source and params.postProcess\n");
        return;
    }
    instance.isChain = true;
    // A chain has no program of its own: 1 only marks it usable and never reaches GL.
    instance.program = 1;

    std::string types[2];
    if (!buildChildPair(spec, "source", "source", "postProcess", "post",
                        instance.composite.children, types)) {
        printf("    [ERROR] Chain child failed: source=%s post=%s\n", types[0].c_str(),
               types[1].c_str());
        // Zeroing the program is what marks the chain unusable.
        instance.program = 0;
        instance.isChain = false;
    }
}

} // namespace

// --- pure decisions -----------------------------------------------------------------------------

BlendTiming blendTiming(const JsonValue& params, float entryDuration) {
    BlendTiming timing;
    const JsonValue* start = numberMember(params, "startTime");
    // Negative start times clamp to 0.
    timing.startTime = std::max(0.0f, start ? static_cast<float>(start->number) : 0.0f);
    const JsonValue* length = numberMember(params, "blendDuration");
    // An explicit blendDuration is used as given, at least 0.01; otherwise it is what is left of
    // the entry after startTime: duration 8 with startTime 3 gives 5, and a startTime past the end
    // gives 0.01.
    timing.blendDuration =
        std::max(0.01f, length ? static_cast<float>(length->number)
                               : std::max(0.01f, entryDuration - timing.startTime));
    return timing;
}

BlendMix blendMix(float time, float startTime, float blendDuration) {
    // Progress runs over the whole span from 0 to startTime + blendDuration, and startDelay is the
    // share of that span before the blend begins. Example: start 2, length 6, time 4 give span 8,
    // progress 0.5, startDelay 0.25.
    const float span = std::max(0.01f, startTime + blendDuration);
    return BlendMix{clamp01(time / span), clamp01(startTime / span)};
}

TimelineStep timelineStepTiming(const JsonValue& step) {
    TimelineStep timing;
    const JsonValue* start = numberMember(step, "start");
    // "start" is preferred; "startTime" is read only when start is absent or not a number.
    if (!start) start = numberMember(step, "startTime");
    timing.start = std::max(0.0f, start ? static_cast<float>(start->number) : 0.0f);
    const JsonValue* duration = numberMember(step, "duration");
    // A missing duration defaults to 1, and durations clamp to at least 0.001 so every step has
    // some width.
    timing.duration = std::max(0.001f, duration ? static_cast<float>(duration->number) : 1.0f);
    return timing;
}

TimelineMix timelineMix(const std::vector<TimelineStep>& steps, float time, bool loop) {
    TimelineMix mix;
    float total = 0.0f;
    // total is the latest end of any step, not the sum: steps {0,4} and {3,4} give 7.
    for (const TimelineStep& step : steps) total = std::max(total, step.start + step.duration);
    mix.local = time;
    // With loop, a negative time reads as 0 and the time wraps into [0, total); without it, local
    // is the raw time and may lie past every step.
    if (loop && total > 0.001f) mix.local = std::fmod(std::max(mix.local, 0.0f), total);

    // The two earliest active steps by start; equal starts keep step order.
    for (size_t i = 0; i < steps.size(); ++i) {
        const TimelineStep& step = steps[i];
        // Both ends are inclusive, so at a shared boundary the ending step and the starting step
        // both count.
        if (!(step.start <= mix.local && mix.local <= step.start + step.duration)) continue;
        // A step that starts earlier than the current first pushes first down to second; the
        // strict comparison keeps the lower index first on equal starts.
        if (mix.count == 0 || step.start < steps[mix.first].start) {
            mix.second = mix.first;
            mix.first = i;
        } else if (mix.count == 1 || step.start < steps[mix.second].start) {
            mix.second = i;
        }
        // count stops at 2, but a later active step can still replace second if it starts earlier.
        mix.count = std::min(mix.count + 1, 2);
    }
    if (mix.count < 2) return mix;

    const TimelineStep& a = steps[mix.first];
    const TimelineStep& b = steps[mix.second];
    // overlap runs from the later start to the earlier end. Example: steps {0,4} and {3,4} at
    // local 3.5 give overlap 4 - 3 = 1 and progress 0.5.
    float overlap = std::min(a.start + a.duration, b.start + b.duration) - b.start;
    // The 0.0001 floor avoids dividing by zero when the two steps only touch.
    mix.progress = clamp01((mix.local - b.start) / (overlap > 0.0001f ? overlap : 0.0001f));
    return mix;
}

float stepChildTime(float timeScale, float local, float start) {
    // Time before the step's start reads as 0; scale 2, local 5, start 3 give 4.
    return timeScale * std::max(0.0f, local - start);
}

// Counts composite levels: a plain effect gives 0, a blend of two plain effects 1. When the limit
// is used up, a composite reports 1 without looking at its children, and visit stops once deepest
// reaches the limit, so any tree deeper than limit returns exactly limit + 1.
int32_t compositeDepth(const std::string& type, const JsonValue& params, int32_t limit) {
    const bool pair = equalsIgnoreCase(type, "blend") || equalsIgnoreCase(type, "chain");
    const bool steps = equalsIgnoreCase(type, "timeline_blend");
    if (!pair && !steps) return 0;
    if (limit <= 0) return 1;
    int32_t deepest = 0;
    auto visit = [&](const JsonValue& child) {
        // Children that are not objects, or lack a string type, add no depth.
        if (child.type != JsonType::Object || deepest >= limit) return;
        const JsonValue& childType = jsonGet(child, "type");
        if (childType.type != JsonType::String) return;
        deepest = std::max(deepest,
                           compositeDepth(childType.string, jsonGet(child, "params"), limit - 1));
    };
    if (pair) {
        // All three keys are visited for both pair kinds, so a blend with a postProcess member or
        // a chain with a target member counts it too.
        for (const char* key : {"source", "target", "postProcess"}) visit(jsonGet(params, key));
    } else {
        for (const JsonValue& step : jsonGet(params, "steps").array) visit(jsonGet(step, "effect"));
    }
    return 1 + deepest;
}

// --- building and drawing -----------------------------------------------------------------------

GLuint loadMixProgram(const std::string& baseDir, const char* name, uint32_t& user) {
    // user is zeroed first, so it is 0 on the no-sources return.
    user = 0;
    TransitionSources sources = findTransitionSources(baseDir);
    if (sources.vertexText.empty() || sources.fragmentText.empty()) {
        printf("[%s] transition shader sources not found in "
               "DemoSceneResources/assets/shaders/transition or assets/shaders/transition\n",
               name);
        return 0;
    }
    return acquireProgram(sources.vertexText, sources.fragmentText, name, user,
                          {shownShaderPath(baseDir, sources.vertexPath),
                           shownShaderPath(baseDir, sources.fragmentPath)});
}

void buildComposite(EffectInstance& instance, const EffectSpec& spec) {
    // Children are checked again as they are built, each within its own share of the limit.
    if (compositeDepth(instance.type, spec.params, kMaxCompositeDepth) > kMaxCompositeDepth) {
        printf("    [ERROR] Entry %s: composites nested deeper than %d levels; refused\n",
               spec.id.c_str(), static_cast<int>(kMaxCompositeDepth));
        return;
    }
    // Types are compared exactly here, in lowercase, unlike compositeDepth's test that ignores
    // case; any other type leaves the instance untouched.
    if (instance.type == "blend") {
        buildBlend(instance, spec);
    } else if (instance.type == "timeline_blend") {
        buildTimelineBlend(instance, spec);
    } else if (instance.type == "chain") {
        buildChain(instance, spec);
    }
}

void beginTargetPass(RenderTarget& target, int32_t width, int32_t height) {
    ensureRenderTarget(target, width, height);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, width, height);
    // Clears to transparent black, so a child that draws nothing leaves a transparent layer for
    // the mix.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
}

void drawChildToTarget(EffectInstance& child, RenderTarget& target, int32_t width, int32_t height,
                       const InputTexture* input) {
    // NOTE: remembered before the target is (re)made, since making one binds framebuffer 0.
    GLint previousFramebuffer = 0;
    GLint previousViewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGetIntegerv(GL_VIEWPORT, previousViewport);

    beginTargetPass(target, width, height);
    // The blend state is the parent's: an overlay composite draws its children blended too.
    if (child.isBlend) {
        drawBlend(child, width, height);
    } else {
        // The child's buffer pass is drawn before its main pass, with the same input.
        if (child.hasBuffer) renderBufferPass(child, width, height, input);
        renderEffect(child, width, height, input);
    }

    // Restoring the saved binding and viewport lets the caller's pass carry on as before this
    // child.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
    glViewport(previousViewport[0], previousViewport[1], previousViewport[2], previousViewport[3]);
}

void drawBlend(EffectInstance& instance, int32_t width, int32_t height) {
    CompositeState& composite = instance.composite;
    // A blend whose build failed has program 0 or fewer than two children and draws nothing.
    if (!instance.isBlend || instance.program == 0 || composite.children.size() < 2) return;

    EffectInstance& source = composite.children[0];
    EffectInstance& target = composite.children[1];
    // Both children run on the blend's own time scaled by their timeScale, not offset by
    // startTime.
    setChildClock(source, source.timeScale * instance.time, instance.frame);
    setChildClock(target, target.timeScale * instance.time, instance.frame);
    // A stop request leaves the rest of a deep composite undrawn; the frame is not shown.
    if (stopRequested()) return;
    drawChildToTarget(source, composite.targetA, width, height, nullptr);
    if (stopRequested()) return;
    drawChildToTarget(target, composite.targetB, width, height, nullptr);

    BlendMix mix = blendMix(instance.time, composite.startTime, composite.blendDuration);
    claimProgram(instance.program, instance.programUser);
    beginMixPass(instance.program, composite.targetA.texture, composite.targetB.texture, width,
                 height);
    setTransitionUniforms(instance.program, composite.mix, mix.progress, width, height,
                          MixTracks{&instance.tracks, instance.time, showInputs().musicTime});
    // The delay comes from the blend's own timing, not from a startDelay key of its params.
    setUniformFloat(instance.program, "startDelay", mix.startDelay);
    drawFullscreenQuad();
}

void drawChain(EffectInstance& instance, int32_t width, int32_t height) {
    CompositeState& composite = instance.composite;
    if (!instance.isChain || composite.children.size() < 2) return;

    EffectInstance& source = composite.children[0];
    EffectInstance& post = composite.children[1];
    setChildClock(source, source.timeScale * instance.time, instance.frame);
    setChildClock(post, post.timeScale * instance.time, instance.frame);
    if (stopRequested()) return;
    drawChildToTarget(source, composite.targetA, width, height, nullptr);

    // The source's texture, at the target's size, becomes the post effect's input.
    const InputTexture input{composite.targetA.texture, composite.targetA.width,
                             composite.targetA.height, 0};
    // The source is first copied to the current framebuffer at full alpha, so a post effect
    // blended with "alpha" shows it underneath; with no texture, an image source is drawn directly
    // instead.
    if (input.texture != 0) {
        blitTexture(input.texture, width, height, 1.0f);
    } else if (source.isImage) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        renderEffect(source, width, height, nullptr);
    }

    // The post effect's buffer pass also receives the source texture as input.
    if (post.hasBuffer) renderBufferPass(post, width, height, &input);
    // Only "alpha" blends the post effect over the source; every other mode draws it opaque.
    if (equalsIgnoreCase(post.blendMode, "alpha")) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    renderEffect(post, width, height, &input);
}

void drawTimelineBlend(EffectInstance& instance, int32_t width, int32_t height) {
    CompositeState& composite = instance.composite;
    if (!instance.isTimelineBlend || instance.program == 0 || composite.children.empty()) return;

    TimelineMix mix = timelineMix(composite.steps, instance.time, composite.loop);
    // With no active step, the current framebuffer is cleared and nothing else is drawn.
    if (mix.count == 0) {
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }

    EffectInstance& first = composite.children[mix.first];
    setChildClock(first,
                  stepChildTime(first.timeScale, mix.local, composite.steps[mix.first].start),
                  instance.frame);
    if (stopRequested()) return;
    drawChildToTarget(first, composite.targetA, width, height, nullptr);
    // A single active step is copied through at the instance's alpha, without the mix program.
    if (mix.count == 1) {
        blitTexture(composite.targetA.texture, width, height, instance.alpha);
        return;
    }

    EffectInstance& second = composite.children[mix.second];
    setChildClock(second,
                  stepChildTime(second.timeScale, mix.local, composite.steps[mix.second].start),
                  instance.frame);
    if (stopRequested()) return;
    drawChildToTarget(second, composite.targetB, width, height, nullptr);

    // The steps always cross-fade with the default tuning; the params do not reach this mix.
    static const MixSettings kFade = resolveMixSettings("fade", JsonValue(), nullptr);
    claimProgram(instance.program, instance.programUser);
    beginMixPass(instance.program, composite.targetA.texture, composite.targetB.texture, width,
                 height);
    setTransitionUniforms(instance.program, kFade, mix.progress, width, height);
    drawFullscreenQuad();
    gl.glUseProgram(0);
}

// Frees only the render targets, through the whole tree of children, and keeps the children
// themselves.
void releaseCompositeTargets(EffectInstance& instance) {
    CompositeState& composite = instance.composite;
    for (EffectInstance& child : composite.children) releaseCompositeTargets(child);
    releaseRenderTarget(composite.targetA);
    releaseRenderTarget(composite.targetB);
}

// Children are released through releaseEffectInstance before the targets, and the reset leaves no
// children or step timings behind.
void releaseComposite(EffectInstance& instance) {
    CompositeState& composite = instance.composite;
    for (EffectInstance& child : composite.children) releaseEffectInstance(child);
    releaseRenderTarget(composite.targetA);
    releaseRenderTarget(composite.targetB);
    composite = CompositeState();
    // A chain's program was only the marker 1, so it is zeroed here; the other kinds keep their
    // program value.
    if (instance.isChain) instance.program = 0;
}

} // namespace velmora
