/*
 * Works out which files a show is built from and turns changes to them into the smallest rebuild.
 * refreshShowWatch splits the files into two lists: whole-show files (the config, fallback image,
 * shader packs and transition sources), and one list per timeline entry from the effect's shaders,
 * buffers, channels, fonts and SVGs. It then hands both lists, plus the music, to the file
 * watcher. applyShowChanges reloads the whole show when any whole-show file changes. Otherwise it
 * reopens the music if that changed and rebuilds only the entries whose list holds a changed path.
 */
#include <algorithm>
#include <cstdio>

#include "app/player_state.h"
#include "effects/catalogue.h"
#include "effects/shader_sources.h"
#include "effects/transition_mix.h"
#include "gpu/shader.h"
#include "gpu/texture.h"
#include "platform/clock.h"
#include "resources/locator.h"
#include "text/color_font.h"
#include "text/kinetic_text.h"
#include "text/shape_text.h"
#include "text/text_panel.h"

namespace velmora {

namespace {

// Keeps the list free of empty paths and duplicates with a linear search, so files stay in the
// order they were first added.
void addFile(std::vector<std::string>& files, const std::string& path) {
    if (!path.empty() && std::find(files.begin(), files.end(), path) == files.end())
        files.push_back(path);
}

// Adds the font's description file and the atlas picture it names. The description is read and
// parsed now, so one that names no texture adds only itself.
void addColorFont(std::vector<std::string>& files, const std::string& baseDir,
                  const std::string& fontPath) {
    const std::string json = resolveColorFontPath(baseDir, fontPath);
    if (json.empty()) return;
    addFile(files, json);
    ColorFont font;
    const std::string texture = readColorFontDescription(parseJson(readTextFile(json)), font);
    if (!texture.empty()) addFile(files, resolveColorFontAtlasPath(baseDir, json, texture));
}

// Every file an effect and its children are built from.
void addEffectFiles(const EffectSpec& spec, std::vector<std::string>& files, int depth) {
    // Bounds the recursion for deeply nested configs; children below depth 64 add no files.
    if (depth > 64) return;
    const std::string type = lowercaseType(spec.type);
    const JsonValue& params = spec.params;
    // Each pair is the parameter key of a child effect and the name deriveChildSpec is given for
    // it.
    const char* const children[][2] = {
        {"source", "source"}, {"target", "target"}, {"postProcess", "post"}};
    // Chains and blends have no shader files of their own; only their children that are JSON
    // objects are followed.
    if (type == "chain" || type == "blend") {
        for (const auto& child : children) {
            const JsonValue& value = jsonGet(params, child[0]);
            if (value.type == JsonType::Object)
                addEffectFiles(deriveChildSpec(value, spec, child[1]), files, depth + 1);
        }
        return;
    }
    if (type == "timeline_blend") {
        const JsonValue& steps = jsonGet(params, "steps");
        for (size_t i = 0; i < steps.array.size(); ++i) {
            const JsonValue& effect = jsonGet(steps.array[i], "effect");
            // Steps are named by their index ("step0", "step1", ...), and a step without an object
            // effect still uses up its index.
            const std::string suffix = "step" + std::to_string(i);
            if (effect.type == JsonType::Object)
                addEffectFiles(deriveChildSpec(effect, spec, suffix.c_str()), files, depth + 1);
        }
        return;
    }
    addFile(files, spec.vertexPath);
    addFile(files, spec.fragmentPath);
    addFile(files, spec.bufferAPath);
    for (const std::string& buffer : spec.laterBufferPaths) addFile(files, buffer);
    addFile(files, spec.channelsPath);
    // Watched even while they do not exist: creating one changes what the passes compile.
    if (!spec.fragmentPath.empty() && type != "image") {
        addFile(files, commonSourcePath(spec));
        addFile(files, cubePassSourcePath(spec));
    }
    for (const std::string& channel : spec.channels) addFile(files, channel);
    // Text effects also depend on their font's files, found through the same parameter parsers the
    // effects use.
    if (type == "kinetictext")
        addColorFont(files, spec.baseDir, parseKineticTextParams(params).fontPath);
    if (type == "lowerthird" || type == "creditroll")
        addColorFont(files, spec.baseDir,
                     parseTextPanelParams(params, type == "creditroll").fontPath);
    if (type == "shapetext")
        addFile(files, findSvgFile(spec.baseDir, parseShapeTextParams(params).svgPath));
}

} // namespace

// Rebuilds both lists from the current config. entryFiles is resized so that index i always
// matches entry i, which applyShowChanges relies on. The music is only watched, not added to
// showFiles, so a changed music file reopens the audio without a full reload.
void refreshShowWatch(Player& p) {
    p.showFiles.clear();
    addFile(p.showFiles, fullPath(p.configPath));
    addFile(p.showFiles, p.config.fallbackImage);
    const std::string resources = joinPath(p.baseDir, "DemoSceneResources");
    for (const std::string& pack : {joinPath(joinPath(resources, "runtime"), "shaders.pak"),
                                    joinPath(joinPath(p.baseDir, "runtime"), "shaders.pak"),
                                    joinPath(p.baseDir, "shaders.pak")})
        addFile(p.showFiles, pack);
    const TransitionSources transition = findTransitionSources(p.baseDir);
    addFile(p.showFiles, transition.vertexPath);
    addFile(p.showFiles, transition.fragmentPath);

    p.entryFiles.assign(p.config.entries.size(), {});
    for (size_t i = 0; i < p.config.entries.size(); ++i)
        addEffectFiles(p.config.entries[i], p.entryFiles[i], 0);

    std::vector<std::string> all = p.showFiles;
    addFile(all, p.config.audioPath);
    for (const auto& files : p.entryFiles)
        for (const std::string& file : files) addFile(all, file);
    // The config is seeded with the stamp taken when it was read, so a save that landed after that
    // is reported as a change and not taken as the starting point.
    setWatchedFiles(p.watch, all, {{fullPath(p.configPath), p.configStamp}});
}

namespace {

// Shortens paths for messages, e.g. baseDir "/shows/a" turns "/shows/a/fx.glsl" into "fx.glsl";
// paths outside the show stay whole.
std::string relativeToShow(const Player& p, const std::string& path) {
    const std::string prefix = p.baseDir + "/";
    return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
}

} // namespace

// The watcher starts with nothing, and refreshShowWatch then fills in the files of the loaded
// config.
void startShowWatch(Player& p) {
    p.watching = true;
    startFileWatch(p.watch, {});
    refreshShowWatch(p);
}

float applyShowChanges(Player& p, float t, const std::vector<std::string>& changed) {
    const uint64_t began = clockTicks();
    bool whole = false;
    bool music = false;
    for (const std::string& path : changed) {
        std::printf("[RELOAD] %s changed\n", relativeToShow(p, path).c_str());
        whole =
            whole || std::find(p.showFiles.begin(), p.showFiles.end(), path) != p.showFiles.end();
        music = music || path == p.config.audioPath;
    }
    // reloadShow refreshes the watch itself, so nothing else here runs.
    if (whole) return reloadShow(p, t);
    // Taken before anything is read again, as reloadShow does.
    refreshShowWatch(p);
    if (music) {
        if (p.audio.ready) p.audio.close();
        p.audioAvailable = false;
        openAudio(p);
        if (p.audioAvailable && !p.paused) playMusicFrom(p, t);
        // The music channel is dropped and prepared again from the newly opened audio.
        forgetMusicChannel(p);
        prepareMusicChannel(p);
    }
    // One flag per entry; a path used by several entries marks each of them.
    std::vector<bool> rebuild(p.config.entries.size(), false);
    for (const std::string& path : changed) {
        // A changed picture is decoded again by the entries that use it.
        forgetImageTexture(path);
        for (size_t i = 0; i < p.entryFiles.size(); ++i) {
            const auto& files = p.entryFiles[i];
            if (std::find(files.begin(), files.end(), path) != files.end()) rebuild[i] = true;
        }
    }
    std::vector<size_t> failed;
    clearShaderFailures();
    // Only flagged entries are rebuilt. failed gets the indices of entries that could not be
    // built, and built is the count for the log line.
    const int32_t built = rebuildEntries(p.timeline, p.config, rebuild, failed);
    resyncEntryClocks(p.timeline, t);
    p.frame.playLog.lastKey.clear();
    p.frame.index = FrameIndex{};
    showBuildErrors(p);
    // An entry refused before any shader was compiled (its file gone) says so too.
    if (p.errorText.empty() && !failed.empty())
        showError(p, "no fragment shader: " +
                         relativeToShow(p, p.config.entries[failed.front()].fragmentPath));
    std::printf("[RELOAD] rebuilt %d entries in %.0f ms\n", built,
                clockSeconds(began, clockTicks()) * 1000.0);
    // The rebuild time is not counted as a frame step.
    p.lastTicks = clockTicks();
    return t;
}

// A second call only clears the flag again, since the watcher is stopped only while watching.
void stopShowWatch(Player& p) {
    if (p.watching) stopFileWatch(p.watch);
    p.watching = false;
}

} // namespace velmora
