// The flat record of one effect: type, timing, compositing settings, texture inputs and its
// free-form params. Timeline entries of the configuration are EffectSpecs read from JSON; the
// composite effects derive further specs for their children. The effect catalogue completes each
// record with the shader files to use.
//
// Does not: validate or clamp anything beyond the two rules below (usable times, a type that is a
// word). Values are stored as written and interpreted by the code that uses them.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "config/json.h"

namespace velmora {

struct PlayerConfig;

struct EffectSpec {
    std::string id;
    std::string type;
    std::string scene;
    float start = 0.0f;
    float delay = 0.0f;
    float duration = 5.0f;
    bool overlay = false;
    bool enabled = true;
    int32_t layer = 0;
    float alpha = 1.0f;
    float timeScale = 1.0f;
    std::string blendMode = "alpha";
    std::string vertexPath;
    std::string fragmentPath;
    std::string bufferAPath;
    // BufferB.frag, BufferC.frag and BufferD.frag beside the fragment shader, when they exist.
    std::array<std::string, 3> laterBufferPaths;
    // channels.json beside the fragment shader, when it exists: the binding of every pass's
    // channels.
    std::string channelsPath;
    std::string imagePath;
    std::array<std::string, 4> channels;
    std::string fallbackImage;
    std::string baseDir;
    JsonValue params;
    // The show's beat grid (audio "bpm" and "beatOffset"), for params tracks given in beats.
    float bpm = 0.0f;
    float beatOffset = 0.0f;
};

// A timeline entry of the configuration is an effect spec.
using TimelineEntry = EffectSpec;

// The channel name that binds the music's spectrum and waveform instead of a picture.
constexpr const char kMusicChannelName[] = "#music";

// The params keys that may name each input channel's texture, in order of precedence.
extern const std::array<std::vector<const char*>, 4> channelAliases;

// Times of an entry (start, delay, duration) beyond this many seconds either way, or not finite,
// are read as missing: they would make the show endless and the clock meaningless.
constexpr float kMaxTimeSeconds = 1.0e6f;
bool isUsableTime(float seconds);

// A problem found while reading an entry: the member it is about ("start", "type", ...), whether
// it is an error (the effect is refused) or a warning, and the line the player prints for it.
struct EntryProblem {
    std::string key;
    bool error = false;
    std::string line; // without the newline
};
using EntryProblems = std::vector<EntryProblem>;

// Reads one entry of "entries" (or of a scene). A time that is not usable is a warning,
// "  [WARN] Entry <id>: \"<key>\" is not a usable time (<value>); read as missing"; a type that
// is not a word (isEffectTypeWord) an error, "  [ERROR] Entry <id>: type ...", and finds no
// shaders. deriveChildSpec applies the same type rule to a composite's children. The lines are
// printed, or appended to `problems` when it is given (the preflight check reports them in its
// own form).
// The shader files found for each type while one config is read, so a timeline of many entries
// looks each type up on disk once; for one reading only, as files change between readings.
struct TypeShaderFiles {
    std::string vertexPath;
    std::string fragmentPath;
    std::string bufferAPath;
    std::array<std::string, 3> laterBufferPaths;
    std::string channelsPath;
};
using ShaderFileMemo = std::map<std::string, TypeShaderFiles>; // by show folder and type

EffectSpec parseTimelineEntry(const JsonValue& entry, const PlayerConfig& config,
                              const std::string& baseDir, EntryProblems* problems = nullptr,
                              ShaderFileMemo* memo = nullptr);
EffectSpec deriveChildSpec(const JsonValue& child, const EffectSpec& parent, const char* suffix,
                           EntryProblems* problems = nullptr);

} // namespace velmora
