/*
 * Sets up the transition program, resolves the parameter tracks of each configured transition, and
 * draws the mix of the two scene targets into the window. drawTransition does nothing until
 * initTransitionRenderer has produced a program and both targets have textures.
 * readTransitionMixes rebuilds the map of mixes by scene from the configuration each time it runs.
 * transitionProgress is plain arithmetic on times and needs no GL state.
 */
#include "timeline/transition.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "effects/effect_instance.h"
#include "effects/shader_sources.h"
#include "gpu/fullscreen_quad.h"
#include "gpu/program_cache.h"

namespace velmora {

bool initTransitionRenderer(TransitionRenderer& renderer, const std::string& baseDir) {
    const TransitionSources sources = findTransitionSources(baseDir);
    // Either text coming back empty means its file was not found; nothing is compiled then.
    if (sources.vertexText.empty() || sources.fragmentText.empty()) {
        std::printf("[TRANS] shader sources not found in "
                    "DemoSceneResources/assets/shaders/transition or "
                    "assets/shaders/transition\n");
        return false;
    }
    // The program comes from the shared cache under the label "transition", with programUser
    // recording this renderer as one of its users.
    renderer.program =
        acquireProgram(sources.vertexText, sources.fragmentText, "transition", renderer.programUser,
                       {shownShaderPath(baseDir, sources.vertexPath),
                        shownShaderPath(baseDir, sources.fragmentPath)});
    if (renderer.program == 0) {
        std::printf("[TRANS] shader compile/link failed; transitions will cut.\n");
        return false;
    }
    std::printf("[TRANS] renderer ready\n");
    return true;
}

void readTransitionMixes(TransitionRenderer& renderer, const PlayerConfig& config) {
    // Clearing first means a repeat call leaves no mix of a transition that has since been
    // removed.
    renderer.mixes.clear();
    // The beat grid lets the tracks be read against the configured tempo and offset.
    const BeatGrid beats{config.bpm, config.beatOffset};
    for (const auto& [scene, spec] : config.transitions) {
        TransitionMix mix;
        mix.tracks = readParamTracks(spec.params, beats);
        mix.settings = resolveMixSettings(spec.type, spec.params, &mix.tracks);
        renderer.mixes.emplace(scene, std::move(mix));
    }
}

void drawTransition(TransitionRenderer& renderer, const MixSettings& settings, float progress,
                    int32_t width, int32_t height, const MixTracks& mix) {
    if (renderer.program == 0 || renderer.first.texture == 0 || renderer.second.texture == 0)
        return;
    // Binding framebuffer 0 sends the mix to the window, whatever target was bound before.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The program is shared with the blend composites, so it is claimed before its uniforms are
    // set.
    claimProgram(renderer.program, renderer.programUser);
    beginMixPass(renderer.program, renderer.first.texture, renderer.second.texture, width, height);
    setTransitionUniforms(renderer.program, settings, progress, width, height, mix);
    drawFullscreenQuad();
}

void releaseTransitionRenderer(TransitionRenderer& renderer) {
    releaseSharedProgram(renderer.program, renderer.programUser);
    releaseRenderTarget(renderer.first);
    releaseRenderTarget(renderer.second);
}

float transitionProgress(float t, float transitionStart, float outgoingEnd, float configured) {
    // Example: no configured length, start 10, outgoing end 12 gives d = 2, so t = 11 gives 0.5.
    // An end at or before the start gives d = 0.0001, so progress reaches 1 almost at once.
    const float d =
        configured > 0.0f ? configured : std::max(outgoingEnd - transitionStart, 0.0001f);
    const float p = (t - transitionStart) / std::max(d, 0.0001f);
    // A NaN, e.g. from a NaN t, becomes 0; anything else is clamped into [0, 1].
    return std::isnan(p) ? 0.0f : std::clamp(p, 0.0f, 1.0f);
}

} // namespace velmora
