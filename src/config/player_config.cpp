/*
 * Builds a PlayerConfig from the forgiving JSON tree of config.json. loadConfig reads the file,
 * loadConfigText parses it with parseJson and its read-end report, loadConfigDocument warns on a
 * cut-off text and derives the base folder, and configFromJson loads the shader pack before
 * readConfig fills the record section by section. The section readers run in a fixed order because
 * later ones depend on earlier results: path resolution consults the asset aliases, and entries
 * are parsed against the configuration built so far. A section that is missing or of the wrong
 * kind leaves the record's defaults in place.
 */
#include "config/player_config.h"

#include <algorithm>
#include <cstdio>

#include "platform/stop_request.h"
#include "resources/locator.h"
#include "resources/shader_pack.h"

namespace velmora {

namespace {

// When schemaVersion equals this, the description counts as native; a top-level "entries" array
// has the same effect in readTimeline.
const char* const kNativeSchema = "native-runtime/v1";
const char* const kDefaultFallbackImage = "assets/images/Logo.png";

// ---------------------------------------------------------------------------------------------
// Sections of the description

void readGlobals(const JsonValue& root, PlayerConfig& config) {
    const JsonValue& globals = jsonGet(root, "globals");
    // Without a globals object the struct's defaults stand. The fallbacks below repeat those
    // defaults, so a present object with a missing or non-numeric key gives the same values.
    if (globals.type != JsonType::Object) return;
    config.width = jsonInt(jsonGet(globals, "width"), 1280);
    config.height = jsonInt(jsonGet(globals, "height"), 720);
    config.fullscreen = jsonBool(jsonGet(globals, "fullscreen"), false);
    config.loop = jsonBool(jsonGet(globals, "loop"), true);
}

void readAssets(const JsonValue& root, PlayerConfig& config) {
    const JsonValue& assets = jsonGet(root, "assets");
    if (assets.type != JsonType::Object) return;
    // Only string members become aliases; others are skipped. A key listed twice ends with its
    // last value, because each member assigns into the map, unlike jsonGet, which finds the first.
    for (const JsonMember& member : assets.object) {
        if (member.value.type == JsonType::String) config.assets[member.key] = member.value.string;
    }
}

void readAudio(const JsonValue& root, PlayerConfig& config, const std::string& baseDir) {
    const JsonValue& audio = jsonGet(root, "audio");
    if (audio.type != JsonType::Object) return;
    std::string path = jsonString(jsonGet(audio, "path"), "");
    // An empty or non-string path leaves audioPath empty rather than resolving to the base folder
    // itself.
    if (!path.empty()) config.audioPath = resolveAssetPath(path, config, baseDir);
    config.volume = jsonFloat(jsonGet(audio, "volume"), 1.0f);
    config.startOffset = jsonFloat(jsonGet(audio, "startOffset"), 0.0f);
    config.bpm = jsonFloat(jsonGet(audio, "bpm"), 0.0f);
    config.beatOffset = jsonFloat(jsonGet(audio, "beatOffset"), 0.0f);
}

void readFallbackImage(const JsonValue& root, PlayerConfig& config, const std::string& baseDir) {
    // An empty string counts as absent: fallbackImage wins, then imagePath, then the default path,
    // which is resolved against baseDir like the others.
    std::string image = jsonString(jsonGet(root, "fallbackImage"), "");
    if (image.empty()) image = jsonString(jsonGet(root, "imagePath"), "");
    if (image.empty()) image = kDefaultFallbackImage;
    config.fallbackImage = resolveAssetPath(image, config, baseDir);
}

std::vector<TimelineEntry> readEnabledEntries(const JsonValue& list, const PlayerConfig& config,
                                              const std::string& baseDir, EntryProblems* problems) {
    std::vector<TimelineEntry> entries;
    // The same memo is handed to every entry of this list, and each call makes a new one.
    ShaderFileMemo memo;
    for (const JsonValue& element : list.array) {
        // Each entry looks its shaders up on disk; a stop request ends a long list here.
        if (stopRequested()) break;
        TimelineEntry entry = parseTimelineEntry(element, config, baseDir, problems, &memo);
        // Disabled entries are still parsed, so their problems are reported, and only then
        // dropped.
        if (entry.enabled) entries.push_back(std::move(entry));
    }
    return entries;
}

void readScenes(const JsonValue& root, PlayerConfig& config, const std::string& baseDir,
                EntryProblems* problems) {
    const JsonValue& scenes = jsonGet(root, "scenes");
    if (scenes.type != JsonType::Array) return;
    for (const JsonValue& element : scenes.array) {
        SceneDef scene;
        scene.id = jsonString(jsonGet(element, "id"), "");
        scene.enabled = jsonBool(jsonGet(element, "enabled"), true);
        const JsonValue& entries = jsonGet(element, "entries");
        if (entries.type == JsonType::Array) {
            scene.entries = readEnabledEntries(entries, config, baseDir, problems);
        }
        // A scene is kept only when enabled and left with at least one enabled entry, though a
        // disabled scene's entries are still parsed and their problems reported. Scene entries
        // keep file order; only the top-level timeline is sorted.
        if (scene.enabled && !scene.entries.empty()) config.scenes.push_back(std::move(scene));
    }
}

// Starts are always finite (a start that is not reads as missing), so the order is a strict weak
// ordering.
bool playsBefore(const TimelineEntry& a, const TimelineEntry& b) {
    // Example: two entries start at 2.0, one an overlay on layer 0, the other not on layer 5; the
    // non-overlay one plays first. With equal start and overlay flag, the lower layer plays first.
    if (a.start < b.start) return true;
    if (b.start < a.start) return false;
    if (a.overlay != b.overlay) return !a.overlay;
    return a.layer < b.layer;
}

void readTimeline(const JsonValue& root, PlayerConfig& config, const std::string& baseDir,
                  EntryProblems* problems) {
    const JsonValue& entries = jsonGet(root, "entries");
    if (entries.type != JsonType::Array) return;
    // Any top-level entries array makes the description native, whatever schemaVersion said;
    // without one, native keeps the schema's verdict.
    config.native = true;
    config.entries = readEnabledEntries(entries, config, baseDir, problems);
    // std::sort is not stable: entries equal in start, overlay flag and layer may end up in any
    // order.
    std::sort(config.entries.begin(), config.entries.end(), playsBefore);
}

void readTransitions(const JsonValue& root, PlayerConfig& config) {
    const JsonValue& transitions = jsonGet(root, "transitions");
    if (transitions.type != JsonType::Object) return;
    for (const JsonMember& member : transitions.object) {
        TransitionSpec spec;
        // A member whose value is not an object yields a fade of duration 0 with Null params,
        // since jsonGet on a non-object finds nothing. A name given twice keeps its last spec.
        spec.type = jsonString(jsonGet(member.value, "type"), "fade");
        spec.duration = jsonFloat(jsonGet(member.value, "duration"), 0.0f);
        spec.params = jsonGet(member.value, "params");
        config.transitions[member.key] = std::move(spec);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Public functions

std::string configBaseDir(const std::string& configPath) {
    // The same rule as every other folder of the player, so a show at the top of the tree
    // resolves against the root rather than the current folder.
    return parentDir(configPath);
}

PlayerConfig readConfig(const JsonValue& root, const std::string& baseDir,
                        EntryProblems* problems) {
    PlayerConfig config;
    config.native = jsonString(jsonGet(root, "schemaVersion"), "") == kNativeSchema;
    readGlobals(root, config);
    // Aliases and the fallback image come before anything that resolves a path, and entries see
    // the configuration as built so far.
    readAssets(root, config);
    readAudio(root, config, baseDir);
    readFallbackImage(root, config, baseDir);
    // Both forms are read when present; nothing here makes scenes and entries exclusive.
    readScenes(root, config, baseDir, problems);
    readTimeline(root, config, baseDir, problems);
    readTransitions(root, config);
    return config;
}

PlayerConfig configFromJson(const JsonValue& root, const std::string& baseDir) {
    std::printf("[CONFIG] baseDir = %s\n", baseDir.c_str());
    // Entry parsing looks shaders up, so the pack must be loaded first.
    initShaderPack(baseDir);
    // The schema is checked here only for the log; readConfig decides native on its own.
    if (jsonString(jsonGet(root, "schemaVersion"), "") == kNativeSchema)
        std::printf("[CONFIG] native runtime schema: %s\n", kNativeSchema);
    // With no problems list, entry problems are printed rather than collected.
    PlayerConfig config = readConfig(root, baseDir);
    if (!config.transitions.empty()) {
        std::printf("[CONFIG] %d transitions\n", static_cast<int>(config.transitions.size()));
    }
    std::printf("[CONFIG] %d scenes, %d timeline entries, %dx%d %s%s\n",
                static_cast<int>(config.scenes.size()), static_cast<int>(config.entries.size()),
                config.width, config.height, config.fullscreen ? "fullscreen" : "windowed",
                config.loop ? " loop" : "");
    return config;
}

PlayerConfig loadConfig(const std::string& path) {
    const std::string full = fullPath(path);
    return loadConfigText(full, readTextFile(full));
}

PlayerConfig loadConfigText(const std::string& full, const std::string& text) {
    // An empty text is taken as unreadable, so an empty file is reported the same way as a missing
    // one.
    if (text.empty()) {
        std::printf("[ERROR] Cannot read %s\n", full.c_str());
        return PlayerConfig();
    }
    JsonReadEnd end;
    const JsonValue root = parseJson(text, end);
    return loadConfigDocument(full, root, end);
}

PlayerConfig loadConfigDocument(const std::string& full, const JsonValue& root,
                                const JsonReadEnd& end) {
    // Only a cut-off text warns; a text the reading merely stops in early is used silently,
    // keeping the value read up to that point.
    if (end.cutOff)
        std::printf("[WARN] %s ends before its brackets close (line %d, column %d); reading what "
                    "it holds\n",
                    full.c_str(), end.line, end.column);
    return configFromJson(root, configBaseDir(full));
}

std::string resolveAssetPath(const std::string& path, const PlayerConfig& config,
                             const std::string& baseDir) {
    std::string resolved = path;
    // Example: with assets {"logo": "img/l.png"}, "@logo" becomes img/l.png and is then joined to
    // baseDir. An unknown alias such as "@x" stays "@x" and is joined as an ordinary relative
    // name.
    if (!resolved.empty() && resolved[0] == '@') {
        auto alias = config.assets.find(resolved.substr(1));
        if (alias != config.assets.end()) resolved = alias->second;
    }
    resolved = toNativeSeparators(resolved);
    // An alias may name an absolute path; such a path is returned without baseDir.
    if (isAbsolutePath(resolved)) return resolved;
    return joinPath(baseDir, resolved);
}

} // namespace velmora
