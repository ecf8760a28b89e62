/*
 * Turns one timeline entry of the JSON, or one child of a composite effect, into a flat
 * EffectSpec. Timing and flags are read with fixed fallbacks. Common settings and channel textures
 * are read only when "params" is an object. Each type is checked to be a word, then the catalogue
 * fills in shader paths. Children copy timing, scene, layer and beat grid from their parent, and
 * their "@" paths are kept rather than resolved against the alias map. Problems are printed, or
 * collected when the caller passes a list.
 */
#include "config/effect_spec.h"

#include <cmath>
#include <cstdio>

#include "config/player_config.h"
#include "effects/catalogue.h"
#include "resources/locator.h"

namespace velmora {

// Each list is in precedence order: channelValue returns the first alias holding a string.
const std::array<std::vector<const char*>, 4> channelAliases = {{
    {"image", "imagePath", "texture", "channel0", "iChannel0", "uTex", "uTexture", "uBackground",
     "uTexA"},
    {"channel1", "iChannel1", "uTexB"},
    {"channel2", "iChannel2"},
    {"channel3", "iChannel3"},
}};

namespace {

// The first alias of the channel whose value is a string; a key of another kind is passed over.
const JsonValue* channelValue(const JsonValue& params, size_t channel) {
    // Example: params {"image": 3, "texture": "a.png"}. "image" is a number and is passed over, so
    // the value of "texture" is returned.
    for (const char* key : channelAliases[channel]) {
        const JsonValue& value = jsonGet(params, key);
        if (value.type == JsonType::String) return &value;
    }
    return nullptr;
}

// Reads the compositing settings every effect shares from its params object.
void readCommonParams(EffectSpec& spec) {
    // The fallbacks equal EffectSpec's member defaults, so a missing key gives the same result as
    // an entry without params.
    spec.alpha = jsonFloat(jsonGet(spec.params, "alpha"), 1.0f);
    spec.timeScale = jsonFloat(jsonGet(spec.params, "timeScale"), 1.0f);
    spec.blendMode = jsonString(jsonGet(spec.params, "blendMode"), "alpha");
}

// A sub-effect has no alias map: an "@" path is kept as written for its own effect to interpret.
std::string resolveChildPath(const std::string& path, const std::string& baseDir) {
    std::string native = toNativeSeparators(path);
    // The '@' test comes before the absolute-path test, so an alias like "@logo" is never joined
    // to baseDir.
    if (!native.empty() && native[0] == '@') return native;
    if (isAbsolutePath(native)) return native;
    return joinPath(baseDir, native);
}

// How an entry is named in a warning: its id, else its type.
const char* entryName(const EffectSpec& spec) {
    if (!spec.id.empty()) return spec.id.c_str();
    return spec.type.empty() ? "(no id)" : spec.type.c_str();
}

// Prints the line, or hands it to the caller's list.
void reportProblem(EntryProblems* problems, const char* key, bool error, const std::string& line) {
    if (problems != nullptr)
        problems->push_back(EntryProblem{key, error, line});
    else
        std::printf("%s\n", line.c_str());
}

// A time of the entry; one that is no usable time counts as missing, with one warning.
float readTime(const JsonValue& entry, const char* key, float fallback, const EffectSpec& spec,
               EntryProblems* problems) {
    const JsonValue& value = jsonGet(entry, key);
    const float time = jsonFloat(value, fallback);
    // Example: "start": 2e6 fails isUsableTime, so a warning is reported and 0 is returned. A
    // missing key gives the fallback itself, which is usable, so no warning.
    if (isUsableTime(time)) return time;
    // %g output of a double fits well within 32 bytes.
    char number[32];
    std::snprintf(number, sizeof number, "%g", value.number);
    reportProblem(problems, key, false,
                  std::string("  [WARN] Entry ") + entryName(spec) + ": \"" + key +
                      "\" is not a usable time (" + number + "); read as missing");
    return fallback;
}

// Reports the refusal of a type that is not a word; the catalogue looks nothing up for it.
void refuseTypeThatIsNotAWord(const EffectSpec& spec, EntryProblems* problems) {
    // Only reports. The type stays in the spec as written, and the error flag marks the effect as
    // refused.
    if (isEffectTypeWord(spec.type)) return;
    reportProblem(problems, "type", true,
                  std::string("  [ERROR] Entry ") + entryName(spec) + ": type \"" + spec.type +
                      "\" is not a word (no path separators or \"..\"); effect refused");
}

void completeShaderPaths(EffectSpec& spec, ShaderFileMemo* memo = nullptr) {
    resolveShaderPaths(spec, memo);
    resolveGlitchStyle(spec);
}

} // namespace

EffectSpec parseTimelineEntry(const JsonValue& entry, const PlayerConfig& config,
                              const std::string& baseDir, EntryProblems* problems,
                              ShaderFileMemo* memo) {
    EffectSpec spec;
    spec.baseDir = baseDir;
    spec.fallbackImage = config.fallbackImage;
    spec.id = jsonString(jsonGet(entry, "id"), "");
    spec.type = jsonString(jsonGet(entry, "type"), "");
    spec.scene = jsonString(jsonGet(entry, "scene"), "");
    // Times are read after id and type because readTime names the entry in its warning through
    // entryName.
    spec.start = readTime(entry, "start", 0.0f, spec, problems);
    spec.delay = readTime(entry, "delay", 0.0f, spec, problems);
    spec.duration = readTime(entry, "duration", 5.0f, spec, problems);
    spec.overlay = jsonBool(jsonGet(entry, "overlay"), false);
    spec.layer = jsonInt(jsonGet(entry, "layer"), 0);
    spec.enabled = jsonBool(jsonGet(entry, "enabled"), true);
    // The whole params value is kept, whatever its type. Common settings and channels are read
    // only when it is an object.
    spec.params = jsonGet(entry, "params");
    spec.bpm = config.bpm;
    spec.beatOffset = config.beatOffset;

    if (spec.params.type == JsonType::Object) {
        readCommonParams(spec);
        for (size_t c = 0; c < spec.channels.size(); ++c) {
            if (const JsonValue* value = channelValue(spec.params, c)) {
                // The "#music" name is kept as written, binding the music rather than a file. Any
                // other string is resolved as an asset path.
                spec.channels[c] = value->string == kMusicChannelName
                                       ? value->string
                                       : resolveAssetPath(value->string, config, baseDir);
            }
        }
        // imagePath mirrors channel 0, and stays empty when no alias of channel 0 holds a string.
        spec.imagePath = spec.channels[0];
    }
    refuseTypeThatIsNotAWord(spec, problems);
    completeShaderPaths(spec, memo);
    return spec;
}

EffectSpec deriveChildSpec(const JsonValue& child, const EffectSpec& parent, const char* suffix,
                           EntryProblems* problems) {
    EffectSpec spec;
    spec.baseDir = parent.baseDir;
    spec.fallbackImage = parent.fallbackImage;
    // Example: parent id "intro" with suffix "source" gives "intro_source". delay, overlay and
    // enabled are not read and keep their defaults.
    spec.id = parent.id + "_" + suffix;
    spec.type = jsonString(jsonGet(child, "type"), "");
    spec.scene = parent.scene;
    spec.start = parent.start;
    spec.duration = parent.duration;
    spec.layer = parent.layer;
    spec.params = jsonGet(child, "params");
    spec.bpm = parent.bpm;
    spec.beatOffset = parent.beatOffset;

    if (spec.params.type == JsonType::Object) {
        readCommonParams(spec);
        for (size_t c = 0; c < spec.channels.size(); ++c) {
            if (const JsonValue* value = channelValue(spec.params, c)) {
                spec.channels[c] = value->string == kMusicChannelName
                                       ? value->string
                                       : resolveChildPath(value->string, spec.baseDir);
            }
        }
        spec.imagePath = spec.channels[0];
    }
    refuseTypeThatIsNotAWord(spec, problems);
    // No memo is passed here, so each child's shader files are looked up afresh.
    completeShaderPaths(spec);
    return spec;
}

bool isUsableTime(float seconds) {
    // Example: 1.0e6 is usable, while 1.5e6, infinity and NaN are not.
    return std::isfinite(seconds) && std::fabs(seconds) <= kMaxTimeSeconds;
}

} // namespace velmora
