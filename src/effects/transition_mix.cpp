#include "effects/transition_mix.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "effects/shader_sources.h"
#include "gpu/uniforms.h"
#include "resources/locator.h"

namespace velmora {

namespace {

struct TransitionName {
    const char* name;
    int32_t id;
};

// "wipe" and "vertical" share mode 1; "pixellated" is spelled with two l.
constexpr TransitionName kTransitionNames[] = {
    {"fade", 0},          {"wipe", 1},         {"vertical", 1},    {"bands", 2},
    {"curtains", 3},      {"horizontal", 4},   {"dissolve", 5},    {"noise_smoke", 6},
    {"noise_organic", 7}, {"noise_glitch", 8}, {"wavy", 9},        {"crosswarp", 10},
    {"burning", 11},      {"pixellated", 12},  {"radialwipe", 13}, {"dots", 14},
};

const JsonValue* numberParam(const JsonValue& params, const char* key) {
    if (params.type != JsonType::Object) return nullptr;
    const JsonValue& v = jsonGet(params, key);
    return v.type == JsonType::Number ? &v : nullptr;
}

} // namespace

TransitionSources findTransitionSources(const std::string& baseDir) {
    TransitionSources sources{"Transition.vert", "Transition.frag", "", ""};
    const std::string roots[] = {joinPath(baseDir, "DemoSceneResources"), baseDir};
    for (const std::string& root : roots) {
        const std::string folder =
            joinPath(joinPath(joinPath(root, "assets"), "shaders"), "transition");
        const std::string vert = joinPath(folder, "Transition.vert");
        const std::string frag = joinPath(folder, "Transition.frag");
        // Both files must sit in the same folder.
        if (fileExists(vert) && fileExists(frag)) {
            sources.vertexPath = vert;
            sources.fragmentPath = frag;
            break;
        }
    }
    sources.vertexText = readResourceText(sources.vertexPath);
    sources.fragmentText = readResourceText(sources.fragmentPath);
    if (!shaderSourceFits(sources.vertexPath, sources.vertexText) ||
        !shaderSourceFits(sources.fragmentPath, sources.fragmentText)) {
        sources.vertexText.clear();
        sources.fragmentText.clear();
    }
    return sources;
}

int32_t transitionEffectId(const std::string& name) {
    // Called every mix frame: compared in place rather than through a lowercased copy.
    for (const TransitionName& row : kTransitionNames) {
        const size_t length = std::strlen(row.name);
        if (name.size() != length) continue;
        size_t i = 0;
        while (i < length && std::tolower(static_cast<unsigned char>(name[i])) == row.name[i]) ++i;
        if (i == length) return row.id;
    }
    return 0;
}

std::vector<std::string> transitionNames() {
    std::vector<std::string> names;
    for (const TransitionName& row : kTransitionNames) names.push_back(row.name);
    return names;
}

float paramFloat(const JsonValue& params, const char* key, float fallback) {
    const JsonValue* v = numberParam(params, key);
    return v != nullptr ? static_cast<float>(v->number) : fallback;
}

int32_t paramInt(const JsonValue& params, const char* key, int32_t fallback) {
    const JsonValue* v = numberParam(params, key);
    return v != nullptr ? jsonInt(*v, fallback) : fallback;
}

void beginMixPass(GLuint program, GLuint textureA, GLuint textureB, int32_t width, int32_t height) {
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    gl.glUseProgram(program);
    gl.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textureA);
    setUniformInt(program, "texA", 0);
    gl.glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, textureB);
    setUniformInt(program, "texB", 1);
    gl.glActiveTexture(GL_TEXTURE0);
}

namespace {

// A number track of the key, else the plain params rule.
float mixFloat(const JsonValue& params, const MixTracks& mix, const char* key, float fallback) {
    if (mix.tracks != nullptr) {
        const ParamTrack* track = findParamTrack(*mix.tracks, key);
        if (track != nullptr && track->kind == TrackKind::Number) {
            float value[4] = {fallback, 0.0f, 0.0f, 0.0f};
            evaluateParamTrack(*track, trackTime(*track, mix.time, mix.musicTime), value);
            return value[0];
        }
    }
    return paramFloat(params, key, fallback);
}

int32_t mixInt(const JsonValue& params, const MixTracks& mix, const char* key, int32_t fallback) {
    if (mix.tracks != nullptr) {
        const ParamTrack* track = findParamTrack(*mix.tracks, key);
        if (track != nullptr && track->kind == TrackKind::Number) {
            float value[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            evaluateParamTrack(*track, trackTime(*track, mix.time, mix.musicTime), value);
            // Truncated and saturated as a number written in the params would be.
            JsonValue number;
            number.type = JsonType::Number;
            number.number = value[0];
            return jsonInt(number, fallback);
        }
    }
    return paramInt(params, key, fallback);
}

} // namespace

void setTransitionUniforms(GLuint program, const std::string& mode, const JsonValue& params,
                           float progress, int32_t width, int32_t height, const MixTracks& mix) {
    const float p = std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f);
    setUniformFloat(program, "progress", p);
    setUniformFloat(program, "startDelay", mixFloat(params, mix, "startDelay", 0.0f));
    setUniformInt(program, "effectId", transitionEffectId(mode));
    setUniformFloat(program, "softness", mixFloat(params, mix, "softness", 0.02f));
    setUniformInt(program, "bands", mixInt(params, mix, "bands", 8));
    // These two are read from keys of another name; their own names are not read.
    setUniformFloat(program, "rotationDeg", mixFloat(params, mix, "rotation", 0.0f));
    setUniformFloat(program, "blockSizePx", mixFloat(params, mix, "blockSize", 48.0f));
    setUniformFloat(program, "noiseScale", mixFloat(params, mix, "noiseScale", 3.0f));
    setUniformFloat(program, "noiseSpeed", mixFloat(params, mix, "noiseSpeed", 1.0f));
    setUniformFloat(program, "noiseThreshold", mixFloat(params, mix, "noiseThreshold", 0.5f));
    setUniformFloat(program, "waveAmplitude", mixFloat(params, mix, "waveAmplitude", 0.1f));
    setUniformFloat(program, "dotFrequency", mixFloat(params, mix, "dotFrequency", 200.0f));
    setUniformFloat(program, "dotPower", mixFloat(params, mix, "dotPower", 10.0f));
    setUniformVec2(program, "screenSize", static_cast<float>(width), static_cast<float>(height));
}

} // namespace velmora
