// Drawing one frame of the show: the base picture with blending off, then the active overlays in
// layer order, each blended by its blendMode; the native form also prints its "[PLAY]" lines.
// Every drawn instance has its clock advanced first.
//
// Does not: choose the times (the main loop does), present the frame, or allocate in steady
// state (FrameState keeps the per-frame lists between frames).
// Ownership: nothing drawn here is owned here; the instances belong to the LoadedTimeline.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "gpu/texture.h"
#include "timeline/frame_index.h"
#include "timeline/frame_plan.h"
#include "timeline/play_log.h"
#include "timeline/transition.h"

namespace velmora {

// What the native frame keeps from one frame to the next.
struct FrameState {
    PlayLog playLog; // empty playLog.lastKey after a seek or wrap so the next frame prints
    // Built for the timeline on its first frame; cleared (FrameIndex{}) whenever the timeline is
    // reloaded, as a reload may reuse the same list.
    FrameIndex index;
    EntryList all; // the candidates of the frame (frameCandidates)
    EntryList overlays;
    EntryList showOverlays;        // the active entries of scene "*", drawn over everything
    std::vector<SceneMark> scenes; // the scenes active in the last frame drawn
    // Where two scenes overlap and the renderer is ready, they are mixed by the transition the
    // configuration names for the outgoing scene; otherwise scene changes cut.
    TransitionRenderer* transitions = nullptr;
    const std::unordered_map<std::string, TransitionSpec>* transitionSpecs = nullptr;
    EntryList outgoing;
    EntryList incoming;
    // The entries drawn in this frame, and the composites among those of earlier frames: once
    // one is no longer drawn its off-screen pictures (a full frame each) are freed, so a show
    // holds those of the composites playing, not of all it has played.
    EntryList drawn;
    EntryList holdingTargets;
};

// Draws one instance into the bound framebuffer at width x height: a blend composite through its
// own mix, anything else as its BufferA pass (when it has one) and its main pass.
void drawInstance(EffectInstance& instance, int32_t width, int32_t height);

// Draws the base of `list` at t with blending off, then its active overlays in order with their
// blend functions, each after advancing its clock by dt. `overlays` is scratch.
void drawEntries(const EntryList& list, EntryList& overlays, float t, float dt, int32_t width,
                 int32_t height);

// drawEntries into `target` (made exactly width x height, cleared to transparent black), then
// framebuffer 0 is bound again with the full viewport.
void drawEntriesToTarget(RenderTarget& target, const EntryList& list, EntryList& overlays, float t,
                         float dt, int32_t width, int32_t height);

// One native frame at render time t into the default framebuffer: clears to opaque black; where
// two scenes are active and transitions are ready, the two earliest are drawn into the
// renderer's targets and mixed; otherwise the newest base across all scenes plus every active
// overlay. The active show overlays go over either. Prints the "[PLAY]" line when the visible
// state changed (the show overlays are among its overlays).
void drawNativeFrame(FrameState& state, LoadedTimeline& timeline, float t, float dt, int32_t width,
                     int32_t height);

// What drawNativeFrame at render time t would leave behind, without drawing the frame: every
// entry it would draw has its clock advanced by dt, and those in `run` go through what carries
// over to the next frame (a plain effect's buffer passes, a composite drawn whole into the bound
// framebuffer) under the blend state they would be drawn with. Prints nothing. For resuming a
// render part-way: frames skipped this way leave feedback buffers as drawing them would.
void preRollNativeFrame(FrameState& state, LoadedTimeline& timeline, const EntryList& run, float t,
                        float dt, int32_t width, int32_t height);

// One legacy frame at the scene clock: clears to opaque black, then every item due at that clock
// in list order; the first item replaces the screen unless it is an overlay. Prints nothing.
void drawLegacyFrame(LoadedTimeline& timeline, float sceneClock, float dt, int32_t width,
                     int32_t height);

} // namespace velmora
