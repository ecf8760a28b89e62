#include "timeline/frame.h"

#include <algorithm>

#include "effects/composite.h"
#include "effects/effect_instance.h"
#include "effects/show_inputs.h"
#include "gpu/gl_api.h"

namespace velmora {

namespace {

void applyBlend(BlendChoice choice) {
    switch (choice) {
    case BlendChoice::Off:
        glDisable(GL_BLEND);
        return;
    case BlendChoice::Alpha:
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        return;
    case BlendChoice::Additive:
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        return;
    }
}

void clearFrame(int32_t width, int32_t height) {
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
}

bool isComposite(const EffectInstance& instance) {
    return instance.isBlend || instance.isChain || instance.isTimelineBlend;
}

// A pre-roll (preRoll not null) advances every layer's clock as drawing would, and of the
// entries in *preRoll runs what carries state from frame to frame under the same blend state:
// the buffer passes of a plain effect, the whole of a composite (its children may have some).
void drawLayer(LoadedEntry& item, BlendChoice blend, float dt, int32_t width, int32_t height,
               const EntryList* preRoll = nullptr) {
    if (!showInputs().frozen) advanceEntryClock(item.instance, dt);
    if (preRoll != nullptr && std::find(preRoll->begin(), preRoll->end(), &item) == preRoll->end())
        return;
    applyBlend(blend);
    if (preRoll == nullptr || isComposite(item.instance))
        drawInstance(item.instance, width, height);
    else if (item.instance.hasBuffer)
        renderBufferPass(item.instance, width, height, nullptr);
}

void drawSelection(LoadedEntry* base, const EntryList& overlays, float dt, int32_t width,
                   int32_t height, const EntryList* preRoll = nullptr) {
    if (base) drawLayer(*base, BlendChoice::Off, dt, width, height, preRoll);
    for (LoadedEntry* overlay : overlays) {
        drawLayer(*overlay, overlayBlend(overlay->instance.blendMode), dt, width, height, preRoll);
    }
}

// Adds what drawEntries draws of `list` at t (its base and active overlays) to state.drawn.
void noteDrawn(FrameState& state, const EntryList& list, float t) {
    if (LoadedEntry* base = selectBaseEntry(list, t)) state.drawn.push_back(base);
    activeOverlays(list, t, state.overlays);
    state.drawn.insert(state.drawn.end(), state.overlays.begin(), state.overlays.end());
}

// Composites drawn in this frame keep their off-screen pictures; those that were drawn before
// and not now free them.
void releaseUndrawnTargets(FrameState& state) {
    auto& held = state.holdingTargets;
    for (LoadedEntry* item : state.drawn) {
        if (isComposite(item->instance) && std::find(held.begin(), held.end(), item) == held.end())
            held.push_back(item);
    }
    for (size_t i = 0; i < held.size();) {
        if (std::find(state.drawn.begin(), state.drawn.end(), held[i]) != state.drawn.end()) {
            ++i;
            continue;
        }
        releaseCompositeTargets(held[i]->instance);
        held[i] = held.back();
        held.pop_back();
    }
}

// The two earliest active scenes mixed by the outgoing scene's transition.
void drawTransitionFrame(FrameState& state, LoadedTimeline& timeline, float t, float dt,
                         int32_t width, int32_t height) {
    const SceneMark& out = state.scenes[0];
    const SceneMark& in = state.scenes[1];
    entriesOfScene(timeline, out.name, state.outgoing);
    entriesOfScene(timeline, in.name, state.incoming);

    // The outgoing scene lasts until its last active entry ends, at least until the incoming
    // one starts.
    float outEnd = in.start;
    for (const LoadedEntry* item : state.outgoing) {
        if (isEntryActive(item->entry, t))
            outEnd = std::max(outEnd, item->entry.start + item->entry.duration);
    }
    static const TransitionSpec kDefaultFade;
    static const MixSettings kDefaultMix =
        resolveMixSettings(kDefaultFade.type, kDefaultFade.params, nullptr);
    const TransitionSpec* spec = &kDefaultFade;
    const MixSettings* settings = &kDefaultMix;
    MixTracks mix{nullptr, t - in.start, showInputs().musicTime};
    if (state.transitionSpecs != nullptr) {
        auto found = state.transitionSpecs->find(out.name);
        auto resolved = state.transitions->mixes.find(out.name);
        if (found != state.transitionSpecs->end() && resolved != state.transitions->mixes.end()) {
            spec = &found->second;
            settings = &resolved->second.settings;
            mix.tracks = &resolved->second.tracks;
        }
    }
    const float progress = transitionProgress(t, in.start, outEnd, spec->duration);

    logTransitionState(state.playLog, timeline, t, out.name, in.name,
                       selectBaseEntry(state.outgoing, t), selectBaseEntry(state.incoming, t),
                       progress);
    TransitionRenderer& renderer = *state.transitions;
    drawEntriesToTarget(renderer.first, state.outgoing, state.overlays, t, dt, width, height);
    drawEntriesToTarget(renderer.second, state.incoming, state.overlays, t, dt, width, height);
    drawTransition(renderer, *settings, progress, width, height, mix);
    noteDrawn(state, state.outgoing, t);
    noteDrawn(state, state.incoming, t);
}

// Whether the frame mixes its two earliest scenes rather than drawing one picture.
bool mixesScenes(const FrameState& state) {
    return state.transitions != nullptr && state.transitions->program != 0 &&
           state.scenes.size() >= 2;
}

// The candidates, scenes and show overlays of the frame at t.
void collectFrame(FrameState& state, LoadedTimeline& timeline, float t) {
    // Only the entries that can matter at t are looked at, however long the timeline is.
    if (!frameIndexMatches(state.index, timeline)) {
        buildFrameIndex(timeline, state.index);
        state.holdingTargets.clear(); // they point into the list the index was built for
    }
    frameCandidates(timeline, state.index, t, state.all);
    activeScenesAmong(timeline, state.index, state.all, t, state.scenes);
    activeShowOverlays(state.all, t, state.showOverlays);
}

} // namespace

void drawInstance(EffectInstance& instance, int32_t width, int32_t height) {
    // A blend's mix is drawn here; renderEffect draws nothing for it.
    if (instance.isBlend) {
        drawBlend(instance, width, height);
        return;
    }
    if (instance.hasBuffer) renderBufferPass(instance, width, height, nullptr);
    glViewport(0, 0, width, height);
    renderEffect(instance, width, height, nullptr);
}

void drawEntries(const EntryList& list, EntryList& overlays, float t, float dt, int32_t width,
                 int32_t height) {
    LoadedEntry* base = selectBaseEntry(list, t);
    activeOverlays(list, t, overlays);
    drawSelection(base, overlays, dt, width, height);
}

void drawEntriesToTarget(RenderTarget& target, const EntryList& list, EntryList& overlays, float t,
                         float dt, int32_t width, int32_t height) {
    beginTargetPass(target, width, height);
    drawEntries(list, overlays, t, dt, width, height);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
}

void drawNativeFrame(FrameState& state, LoadedTimeline& timeline, float t, float dt, int32_t width,
                     int32_t height) {
    clearFrame(width, height);
    state.drawn.clear();
    collectFrame(state, timeline, t);
    if (mixesScenes(state)) {
        drawTransitionFrame(state, timeline, t, dt, width, height);
        // Over the mix: they belong to neither scene.
        for (LoadedEntry* overlay : state.showOverlays)
            drawLayer(*overlay, overlayBlend(overlay->instance.blendMode), dt, width, height);
    } else {
        // The plain path: the base is chosen across all scenes and overlays of every scene
        // stack, the show overlays last.
        LoadedEntry* base = selectBaseEntry(state.all, t);
        activeOverlays(state.all, t, state.overlays);
        state.overlays.insert(state.overlays.end(), state.showOverlays.begin(),
                              state.showOverlays.end());
        logPlayState(state.playLog, timeline, t, base, state.overlays);
        drawSelection(base, state.overlays, dt, width, height);
        noteDrawn(state, state.all, t);
    }
    state.drawn.insert(state.drawn.end(), state.showOverlays.begin(), state.showOverlays.end());
    releaseUndrawnTargets(state);
}

void preRollNativeFrame(FrameState& state, LoadedTimeline& timeline, const EntryList& run, float t,
                        float dt, int32_t width, int32_t height) {
    collectFrame(state, timeline, t);
    if (mixesScenes(state)) {
        entriesOfScene(timeline, state.scenes[0].name, state.outgoing);
        entriesOfScene(timeline, state.scenes[1].name, state.incoming);
        for (const EntryList* list : {&state.outgoing, &state.incoming}) {
            activeOverlays(*list, t, state.overlays);
            drawSelection(selectBaseEntry(*list, t), state.overlays, dt, width, height, &run);
        }
        drawSelection(nullptr, state.showOverlays, dt, width, height, &run);
        return;
    }
    activeOverlays(state.all, t, state.overlays);
    state.overlays.insert(state.overlays.end(), state.showOverlays.begin(),
                          state.showOverlays.end());
    drawSelection(selectBaseEntry(state.all, t), state.overlays, dt, width, height, &run);
}

void drawLegacyFrame(LoadedTimeline& timeline, float sceneClock, float dt, int32_t width,
                     int32_t height) {
    clearFrame(width, height);
    for (size_t i = 0; i < timeline.size(); ++i) {
        LoadedEntry& item = timeline[i];
        if (!isLegacyItemDrawn(item.entry, sceneClock)) continue;
        drawLayer(item, legacyBlend(i, item.entry.overlay, item.instance.blendMode), dt, width,
                  height);
    }
}

} // namespace velmora
