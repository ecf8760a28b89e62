// Scene transitions: where two scenes overlap, each is drawn into its own target and the
// transition shader mixes the two into the window. The renderer is set up once at start-up;
// when its shader is missing or broken it stays not ready and scene changes cut instead.
//
// Does not: decide when a transition runs (the frame composition does) or draw the scenes.
// Ownership: the renderer holds its program (gpu/program_cache.h) and owns both targets;
// releaseTransitionRenderer frees them once, at exit.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "config/player_config.h"
#include "effects/transition_mix.h"
#include "gpu/texture.h"

namespace velmora {

// A configured transition's moving params and its tuning resolved with them.
struct TransitionMix {
    ParamTracks tracks;
    MixSettings settings;
};

struct TransitionRenderer {
    GLuint program = 0; // 0: not ready; shared with the blend composites' mixes
    uint32_t programUser = 0;
    RenderTarget first;  // the outgoing scene
    RenderTarget second; // the incoming scene
    // Each configured transition's tracks and tuning, by outgoing scene name.
    std::unordered_map<std::string, TransitionMix> mixes;
};

// Finds, compiles and links the transition shader; prints one "[TRANS]" line. True when ready.
bool initTransitionRenderer(TransitionRenderer& renderer, const std::string& baseDir);

// Resolves the params (tracks and tuning) of every configured transition, printing a line for
// each malformed track. Call once, after the configuration is loaded.
void readTransitionMixes(TransitionRenderer& renderer, const PlayerConfig& config);

// Mixes the two targets into the default framebuffer at width x height with `settings`, their
// tracks read at `mix`. Draws nothing unless the program and both target textures exist.
void drawTransition(TransitionRenderer& renderer, const MixSettings& settings, float progress,
                    int32_t width, int32_t height, const MixTracks& mix = MixTracks{});

void releaseTransitionRenderer(TransitionRenderer& renderer);

// How far a transition has run at t: over the configured duration when it is positive, else
// over the overlap from the incoming scene's start to the outgoing entries' end. In [0, 1].
float transitionProgress(float t, float transitionStart, float outgoingEnd, float configured);

} // namespace velmora
