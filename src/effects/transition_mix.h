// The mix of two pictures by the transition shader, shared by scene transitions and the blend
// composites: the search for the shader pair, the table from a transition name to the shader's
// effectId, the reading of numeric parameters, and the uniforms of one mix pass.
//
// Does not: own programs or targets (the transition renderer and the composites do), or choose
// the progress.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "config/json.h"
#include "effects/param_tracks.h"
#include "gpu/gl_api.h"

namespace velmora {

// The moving members of a mix's params and the clocks they are read on: `time` is the mix's own
// (a blend's time, or the seconds since a scene transition began). No tracks: plain params only.
struct MixTracks {
    const ParamTracks* tracks = nullptr;
    float time = 0.0f;
    float musicTime = 0.0f;
};

struct TransitionSources {
    std::string vertexPath;
    std::string fragmentPath;
    std::string vertexText; // empty when the file was not found or is empty
    std::string fragmentText;
};

// Transition.vert and Transition.frag from the first transition folder that holds both
// (DemoSceneResources first), read pack first.
TransitionSources findTransitionSources(const std::string& baseDir);

// The shader's mode number for a name, compared lowercased; 0 ("fade") for unknown names.
int32_t transitionEffectId(const std::string& name);
// Every name transitionEffectId knows, "fade" first.
std::vector<std::string> transitionNames();

// A mix's tuning, resolved once from its mode name and params so that a mix pass reads no JSON:
// the shader's mode number and, per tuning uniform (startDelay, softness, bands, rotationDeg,
// blockSizePx, noiseScale, noiseSpeed, noiseThreshold, waveAmplitude, dotFrequency, dotPower),
// the value of params (or the default) and the number track that moves it, if any.
constexpr int32_t kMixTuningCount = 11;

struct MixSettings {
    int32_t effectId = 0;
    std::array<double, kMixTuningCount> values{};
    std::array<int32_t, kMixTuningCount> tracks{}; // index into the mix's tracks; -1: fixed
};

// `tracks` are the params' tracks in member order (null: none).
MixSettings resolveMixSettings(const std::string& mode, const JsonValue& params,
                               const ParamTracks* tracks);

// A number of the params object under key, or the default for anything else.
float paramFloat(const JsonValue& params, const char* key, float fallback);
int32_t paramInt(const JsonValue& params, const char* key, int32_t fallback);

// Starts a mix pass into the bound framebuffer: viewport (0, 0, width, height), depth test and
// blending off, the program in use, textureA on unit 0 as texA and textureB on unit 1 as texB.
void beginMixPass(GLuint program, GLuint textureA, GLuint textureB, int32_t width, int32_t height);

// With the program in use and texA/texB bound to units 0 and 1: sets every mix uniform
// (progress clamped to [0, 1], the mode, the tuning values, the screen size). A tuning value
// moved by a track is read from `mix.tracks` (the tracks the settings were resolved with) at the
// tracks' clock.
void setTransitionUniforms(GLuint program, const MixSettings& settings, float progress,
                           int32_t width, int32_t height, const MixTracks& mix = MixTracks{});

} // namespace velmora
