/*
 * Turns a transition's mode name and params into what the transition shader needs, and finds and
 * reads that shader's source pair. resolveMixSettings runs once per mix: it reads each tuning from
 * the params object (or takes its default) and records the index of any Number track stored under
 * the same key. setTransitionUniforms then reads only those resolved settings, and evaluates a
 * track only where one was recorded. beginMixPass has to run before it, so that the program is in
 * use and texA and texB are bound when the uniforms are set.
 */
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

// One row of the name table; several names may carry the same id.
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

// Null for anything but a Number member of an object, so strings, booleans, arrays and non-object
// params all make the callers fall back to their defaults.
const JsonValue* numberParam(const JsonValue& params, const char* key) {
    if (params.type != JsonType::Object) return nullptr;
    const JsonValue& v = jsonGet(params, key);
    return v.type == JsonType::Number ? &v : nullptr;
}

} // namespace

TransitionSources findTransitionSources(const std::string& baseDir) {
    // The bare file names are kept when no folder holds both files, and readResourceText is then
    // asked for them as they are.
    TransitionSources sources{"Transition.vert", "Transition.frag", "", ""};
    // The DemoSceneResources folder under baseDir is tried before baseDir itself; the first folder
    // holding both files wins.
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
    // If either text does not fit, both are cleared, so a caller gets the whole pair or an empty
    // pair and never half a program.
    if (!shaderSourceFits(sources.vertexPath, sources.vertexText) ||
        !shaderSourceFits(sources.fragmentPath, sources.fragmentText)) {
        sources.vertexText.clear();
        sources.fragmentText.clear();
    }
    return sources;
}

// Only the input is lowercased, so the table's names must be lowercase; "Wipe" gives 1, while
// "fades" fails the length test on every row and gives 0.
int32_t transitionEffectId(const std::string& name) {
    for (const TransitionName& row : kTransitionNames) {
        const size_t length = std::strlen(row.name);
        // The length test comes first, so the character loop never indexes past either string.
        if (name.size() != length) continue;
        size_t i = 0;
        while (i < length && std::tolower(static_cast<unsigned char>(name[i])) == row.name[i]) ++i;
        if (i == length) return row.id;
    }
    return 0;
}

// Names come in table order, so names sharing an id ("wipe" and "vertical") are both listed.
std::vector<std::string> transitionNames() {
    std::vector<std::string> names;
    for (const TransitionName& row : kTransitionNames) names.push_back(row.name);
    return names;
}

float paramFloat(const JsonValue& params, const char* key, float fallback) {
    const JsonValue* v = numberParam(params, key);
    return v != nullptr ? static_cast<float>(v->number) : fallback;
}

// Goes through jsonInt, so a params number is converted the same way as a track value in trackInt.
int32_t paramInt(const JsonValue& params, const char* key, int32_t fallback) {
    const JsonValue* v = numberParam(params, key);
    return v != nullptr ? jsonInt(*v, fallback) : fallback;
}

// Depth test and blending are turned off so the pass writes every pixel with the mix alone. Unit 0
// is left active, so a later texture bind by the caller lands on texA's unit.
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

// `integer` chooses both the jsonInt conversion and setUniformInt; the default is stored as a
// float even for integer rows.
struct MixTuning {
    const char* uniform;
    const char* key; // rotationDeg and blockSizePx are read from keys of another name
    float fallback;
    bool integer;
};

// The row order fixes the indices of MixSettings::values and ::tracks, and both functions below
// walk the table by those indices.
constexpr MixTuning kMixTunings[kMixTuningCount] = {
    {"startDelay", "startDelay", 0.0f, false},
    {"softness", "softness", 0.02f, false},
    {"bands", "bands", 8.0f, true},
    {"rotationDeg", "rotation", 0.0f, false},
    {"blockSizePx", "blockSize", 48.0f, false},
    {"noiseScale", "noiseScale", 3.0f, false},
    {"noiseSpeed", "noiseSpeed", 1.0f, false},
    {"noiseThreshold", "noiseThreshold", 0.5f, false},
    {"waveAmplitude", "waveAmplitude", 0.1f, false},
    {"dotFrequency", "dotFrequency", 200.0f, false},
    {"dotPower", "dotPower", 10.0f, false},
};

// An integer tuning moved by a track: truncated and saturated as a number written in the params.
int32_t trackInt(float value) {
    // The float is wrapped in a JsonValue so that a moving integer goes through the same
    // conversion as a written one: a bands track at 7.9 sends what writing 7.9 in the params would
    // send.
    JsonValue number;
    number.type = JsonType::Number;
    number.number = value;
    return jsonInt(number, 0);
}

} // namespace

MixSettings resolveMixSettings(const std::string& mode, const JsonValue& params,
                               const ParamTracks* tracks) {
    MixSettings settings;
    settings.effectId = transitionEffectId(mode);
    for (int32_t i = 0; i < kMixTuningCount; ++i) {
        const MixTuning& tuning = kMixTunings[i];
        settings.values[i] =
            tuning.integer ? paramInt(params, tuning.key, static_cast<int32_t>(tuning.fallback))
                           : paramFloat(params, tuning.key, tuning.fallback);
        settings.tracks[i] = -1;
        // The track is looked up by the params key rather than the uniform name, so a track on
        // "rotation" moves rotationDeg.
        const ParamTrack* track = tracks ? findParamTrack(*tracks, tuning.key) : nullptr;
        if (track != nullptr && track->kind == TrackKind::Number)
            settings.tracks[i] = static_cast<int32_t>(track - tracks->data());
    }
    return settings;
}

void setTransitionUniforms(GLuint program, const MixSettings& settings, float progress,
                           int32_t width, int32_t height, const MixTracks& mix) {
    // NaN is caught before clamping because std::clamp would let NaN through; 1.3 becomes 1 and
    // -0.2 becomes 0.
    const float p = std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f);
    setUniformFloat(program, "progress", p);
    setUniformInt(program, "effectId", settings.effectId);
    for (int32_t i = 0; i < kMixTuningCount; ++i) {
        const MixTuning& tuning = kMixTunings[i];
        double value = settings.values[i];
        const int32_t index = settings.tracks[i];
        // The bounds check means that default MixTracks, or a shorter track list, falls back to
        // the resolved value instead of indexing out of range.
        if (index >= 0 && mix.tracks != nullptr &&
            static_cast<size_t>(index) < mix.tracks->size()) {
            const ParamTrack& track = (*mix.tracks)[static_cast<size_t>(index)];
            float moved[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            // trackTime chooses between the mix's clock and the music clock for this track; only
            // the first component of the result is used.
            evaluateParamTrack(track, trackTime(track, mix.time, mix.musicTime), moved);
            value = tuning.integer ? trackInt(moved[0]) : moved[0];
        }
        // The value is held as a double for both kinds; integer tunings are cast here, after any
        // track value has been converted by trackInt.
        if (tuning.integer)
            setUniformInt(program, tuning.uniform, static_cast<int32_t>(value));
        else
            setUniformFloat(program, tuning.uniform, static_cast<float>(value));
    }
    setUniformVec2(program, "screenSize", static_cast<float>(width), static_cast<float>(height));
}

} // namespace velmora
