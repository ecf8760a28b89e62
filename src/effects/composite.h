// The composite effects, built out of other effects instead of a shader of their own:
//   "blend"           two children (source, target), each drawn off-screen, mixed by the
//                     transition shader over a time span with a chosen mix mode;
//   "timeline_blend"  timed steps, each a child; the active step is shown, two overlapping steps
//                     are mixed by the transition shader's fade;
//   "chain"           a source child drawn off-screen and shown, then a post child drawn over it
//                     reading that picture on channel 0.
// Children are ordinary effects built with createEffectInstance and may be composites too.
//
// Does not: advance the composite's own clock (the frame composition does; children's clocks are
// set from it before each draw), or choose the blend state a composite is drawn in.
// Ownership: a composite instance owns its children and its render targets; releaseComposite
// (called by releaseEffectInstance) frees them, children recursively. The children live in a
// vector, so moving the instance moves them along with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config/effect_spec.h"
#include "config/json.h"
#include "effects/transition_mix.h"
#include "gpu/gl_api.h"
#include "gpu/texture.h"

namespace velmora {

struct EffectInstance;
struct InputTexture;

// When one timeline-blend step is on: [start, start + duration], both ends included.
struct TimelineStep {
    float start = 0.0f;
    float duration = 1.0f;
};

// The state behind the isBlend, isTimelineBlend and isChain flags of an EffectInstance.
struct CompositeState {
    // blend: {source, target}; chain: {source, post}; timeline_blend: the steps in order.
    std::vector<EffectInstance> children;
    std::vector<TimelineStep> steps; // timeline_blend: parallel to children
    // blend: the source picture; chain: the source picture; timeline_blend: the first step.
    RenderTarget targetA;
    // blend: the target picture; timeline_blend: the second step.
    RenderTarget targetB;
    MixSettings mix;             // blend: mixMode and the tuning of its params
    float startTime = 0.0f;      // blend: >= 0
    float blendDuration = 0.01f; // blend: >= 0.01
    bool loop = true;            // timeline_blend
};

// --- pure decisions -----------------------------------------------------------------------------

struct BlendTiming {
    float startTime = 0.0f;
    float blendDuration = 0.01f;
};

// params.startTime (a number, at least 0, else 0) and params.blendDuration (a number, else the
// entry's duration less the start time; at least 0.01 either way).
BlendTiming blendTiming(const JsonValue& params, float entryDuration);

struct BlendMix {
    float progress = 0.0f;
    float startDelay = 0.0f;
};

// Over D = startTime + blendDuration (at least 0.01): progress = time / D and startDelay =
// startTime / D, each clamped to [0, 1].
BlendMix blendMix(float time, float startTime, float blendDuration);

// A step's start (start, else startTime, else 0; at least 0) and duration (else 1; at least
// 0.001).
TimelineStep timelineStepTiming(const JsonValue& step);

// What a timeline blend shows at the parent's time: `local` is that time, wrapped into the total
// length when looping; `count` is 0, 1 or 2 (only the two earliest active steps take part);
// `first` and `second` index the steps; `progress` is the mix of the two over their overlap.
struct TimelineMix {
    float local = 0.0f;
    int32_t count = 0;
    size_t first = 0;
    size_t second = 0;
    float progress = 0.0f;
};

TimelineMix timelineMix(const std::vector<TimelineStep>& steps, float time, bool loop);

// A step child's clock: timeScale x max(0, local - start).
float stepChildTime(float timeScale, float local, float start);

// --- building and drawing -----------------------------------------------------------------------

// Composites may hold composites up to this many levels in all (the entry's own level counted).
constexpr int32_t kMaxCompositeDepth = 16;

// How many composite levels an effect of this type with these params holds: 0 for an effect
// that is not a composite, 1 for a composite of plain effects, and so on. Stops counting past
// `limit`, returning limit + 1, so a hostile description costs no more than a legal one.
int32_t compositeDepth(const std::string& type, const JsonValue& params, int32_t limit);

// The shared program of the transition shader pair found from baseDir, linked under `name` when
// it is not built yet, with `user` set to the hold; 0 after printing the sources-not-found line
// (or the link errors).
GLuint loadMixProgram(const std::string& baseDir, const char* name, uint32_t& user);

// Builds the composite of the instance's (lowercased) type from its EffectSpec's params, printing
// the reason when it fails. A composite nested deeper than kMaxCompositeDepth is refused with
// "    [ERROR] Entry <id>: composites nested deeper than 16 levels; refused". On failure the
// instance's program is 0 and whatever was made is freed; the instance's other fields were set by
// the caller.
void buildComposite(EffectInstance& instance, const EffectSpec& spec);

// Makes `target` exactly width x height, binds it with the full viewport, clears it to
// transparent black and turns the depth test off: the start of every off-screen layer pass.
void beginTargetPass(RenderTarget& target, int32_t width, int32_t height);

// Draws `child` into `target` (made exactly width x height, cleared to transparent black), with
// the blend state in force; restores the framebuffer binding and viewport.
void drawChildToTarget(EffectInstance& child, RenderTarget& target, int32_t width, int32_t height,
                       const InputTexture* input);

// Each draws into the bound framebuffer; nothing unless the instance is of that kind and whole.
// The mix passes of drawBlend and drawTimelineBlend replace the pixels under them (blending off).
void drawBlend(EffectInstance& instance, int32_t width, int32_t height);
void drawChain(EffectInstance& instance, int32_t width, int32_t height);
void drawTimelineBlend(EffectInstance& instance, int32_t width, int32_t height);

// Frees the off-screen pictures of a composite and of the composites it holds, which every pass
// clears before drawing, so the next draw remakes them with nothing lost. An effect's feedback
// buffers, which carry pictures from frame to frame, stay. Nothing for other instances.
void releaseCompositeTargets(EffectInstance& instance);

// Releases the children (recursively) and targets and clears the composite state. A chain's
// placeholder program is reset to 0 here, so it is never passed to GL; the mix program of a blend
// or timeline blend stays for the caller, which deletes it like any other program.
void releaseComposite(EffectInstance& instance);

} // namespace velmora
