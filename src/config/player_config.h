// The show's description: window settings, music, path aliases, the fallback image, and either
// a list of scenes played one after another (legacy form) or one timeline of entries with
// absolute start times (native form). loadConfig reads config.json once at start-up; the result
// is never modified afterwards.
//
// Does not: check that any referenced file exists, or clamp values (the audio player clamps
// volume and offset).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "config/effect_spec.h"
#include "config/json.h"

namespace velmora {

struct TransitionSpec {
    std::string type = "fade";
    float duration = 0.0f;
    JsonValue params;
};

struct SceneDef {
    std::string id;
    bool enabled = true;
    std::vector<TimelineEntry> entries;
};

struct PlayerConfig {
    int32_t width = 1280;
    int32_t height = 720;
    bool fullscreen = false;
    bool loop = true;
    bool native = false;
    std::string audioPath;
    std::string fallbackImage;
    float volume = 1.0f;
    float startOffset = 0.0f;
    float bpm = 0.0f;        // the music's tempo; 0 when not given
    float beatOffset = 0.0f; // seconds of the music at which beat 0 falls
    std::unordered_map<std::string, std::string> assets;
    std::unordered_map<std::string, TransitionSpec> transitions;
    std::vector<SceneDef> scenes;
    std::vector<TimelineEntry> entries;
    // Not read from the file: render pixels per pixel of the text effects, which the player sets
    // for the run (--scale-text). 1 keeps text in pixels of the drawable.
    float textScale = 1.0f;
};

// Never fails: an unreadable file logs its line and yields the defaults with no scenes or entries.
// A text that ends before its brackets close (a file caught half-written) is read all the same,
// after one "[WARN]" line.
PlayerConfig loadConfig(const std::string& path);
// loadConfig on the text already read from the full path `full` (empty when it could not be read).
PlayerConfig loadConfigText(const std::string& full, const std::string& text);
// loadConfigText on a text already parsed (not empty): `end` is how far parseJson read it.
PlayerConfig loadConfigDocument(const std::string& full, const JsonValue& root,
                                const JsonReadEnd& end);

// What loadConfig does once the file is read: logs baseDir, initialises the shader pack from it
// (so entries can find their shaders), then reads every section of the parsed description.
PlayerConfig configFromJson(const JsonValue& root, const std::string& baseDir);

// The sections of a parsed description read into the record, without touching the shader pack
// (entries find their shaders in the pack loaded before). The problems of every entry, enabled
// or not, are printed as parseTimelineEntry prints them, or appended to `problems` when given.
PlayerConfig readConfig(const JsonValue& root, const std::string& baseDir,
                        EntryProblems* problems = nullptr);

// The folder of the description, against which every relative path of the show is resolved:
// everything before the last '/' or '\\' of its full path, "." when that is empty or absent.
std::string configBaseDir(const std::string& configPath);

// Resolves an "@alias" through config.assets, turns separators native and joins relative paths
// to baseDir. Absolute paths are returned as they are.
std::string resolveAssetPath(const std::string& path, const PlayerConfig& config,
                             const std::string& baseDir);

} // namespace velmora
