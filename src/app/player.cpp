#include "app/player.h"

#include <algorithm>
#include <cstdio>

#include "app/player_state.h"
#include "app/render_parts.h"
#include "audio/music_prefetch.h"
#include "effects/effect_pictures.h"
#include "effects/image_layer.h"
#include "effects/show_inputs.h"
#include "gpu/fullscreen_quad.h"
#include "gpu/gl_api.h"
#include "gpu/shader.h"
#include "gpu/texture.h"
#include "platform/clock.h"
#include "platform/dpi_awareness.h"
#include "platform/fs.h"
#include "platform/image_prefetch.h"
#include "platform/load_times.h"
#include "platform/output_watch.h"
#include "platform/stop_request.h"
#include "resources/locator.h"
#include "text/bitmap_font.h"

namespace velmora {

namespace {

const char* glString(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// Window or offscreen context. Prints the client-size line either way, so an export's log
// reads like a windowed run's.
bool openDisplay(Player& p) {
    std::string error;
    const ExportOptions& ex = p.exporter.options;
    if (p.exporter.active) {
        const int32_t w = ex.width > 0 ? ex.width : p.config.width;
        const int32_t h = ex.height > 0 ? ex.height : p.config.height;
        if (!createOffscreenWindow(w, h, p.window, error)) {
            std::printf("[ERROR] Cannot create window: %s\n", error.c_str());
            return false;
        }
        std::printf("[WIN] Client size: %dx%d (requested=%dx%d, fullscreen=false)\n",
                    p.window.clientWidth, p.window.clientHeight, w, h);
    } else {
        if (!createPlayerWindow(p.config.width, p.config.height, p.config.fullscreen, p.window,
                                error)) {
            // The size line comes first in every run; no window means no client area.
            std::printf("[WIN] Client size: 0x0 (requested=%dx%d, fullscreen=%s)\n", p.config.width,
                        p.config.height, p.config.fullscreen ? "true" : "false");
            std::printf("[ERROR] Cannot create window: %s\n", error.c_str());
            return false;
        }
        // Without a display SDL falls back to its offscreen driver on its own; a show nobody
        // sees is not what was asked for, unless the driver was chosen on purpose.
        if (p.window.offscreen && !p.window.videoDriverRequested) {
            destroyPlayerWindow(p.window);
            std::printf("[ERROR] Cannot create window: no display (use --export to render "
                        "without one)\n");
            return false;
        }
    }
    p.state.clientWidth = p.window.clientWidth;
    p.state.clientHeight = p.window.clientHeight;
    return true;
}

VisualRange legacyRange(const PlayerConfig& config) {
    // A legacy show lasts as long as its scenes together; one endless scene makes it endless.
    VisualRange range;
    for (size_t i = 0; i < config.scenes.size(); ++i) {
        const float d = sceneDuration(config, i);
        if (!(d > 0.0f)) return VisualRange{};
        range.end += d;
    }
    range.duration = range.end;
    return range;
}

void startExport(Player& p, float startTime) {
    FrameExport& ex = p.exporter;
    ex.bound = exportFrameBound(ex.options, p.range, p.config.loop);
    // Without a bound the run ends with the show: that many frames are expected.
    ex.expected =
        ex.bound > 0 ? ex.bound : exportFramesFor(p.range.end - startTime, ex.options.fps);
    ex.startTicks = clockTicks();
    ex.lastReportTicks = ex.startTicks;
    p.exportDateBase = wallClockSeconds();
    p.exportShowStart = startTime;
    p.exportClock = ExportClock{startTime, 0, ex.options.fps};
    ExportMusic music;
    if (p.audioAvailable) {
        music.path = resolvePathCase(p.config.audioPath);
        music.volume = p.audio.volume;
        music.startOffset = p.audio.startOffset;
    }
    // Any video can be a part of a longer render: it says which frames of which show it holds.
    ex.sink.settings.partTag =
        partTagText(fullPath(p.configPath), ex.options.fps,
                    exportFirstFrame(startTime, p.range.start, ex.options.fps), startTime,
                    p.state.clientWidth, p.state.clientHeight);
    if (!startFrameExport(ex, p.state.clientWidth, p.state.clientHeight, music))
        requestExit(p.state, "export failed");
}

// --start and --loop: times, or scenes found in the show now built. False after an "[ERROR]" line
// when a name matches no scene or the loop section is empty.
bool resolveMoments(Player& p) {
    ExportOptions& options = p.exporter.options;
    float end = 0.0f;
    if (!options.startScene.empty() &&
        !findSceneSpan(p.config.entries, options.startScene, p.range, options.start, end)) {
        std::printf("[ERROR] --start: no scene named %s\n", options.startScene.c_str());
        return false;
    }
    const LoopOption& asked = p.loopOption;
    if (!asked.set) return true;
    float a = asked.a;
    float b = asked.b;
    for (const std::string* scene : {&asked.sceneA, &asked.sceneB}) {
        float start = 0.0f;
        if (scene->empty()) continue;
        if (!findSceneSpan(p.config.entries, *scene, p.range, start, end)) {
            std::printf("[ERROR] --loop: no scene named %s\n", scene->c_str());
            return false;
        }
        (scene == &asked.sceneA ? a : b) = scene == &asked.sceneA ? start : end;
    }
    a = clampSeekTime(a, p.range);
    b = std::min(b, p.range.end);
    if (!(a < b)) {
        std::printf("[ERROR] --loop: the section from %.3fs to %.3fs is empty\n", a, b);
        return false;
    }
    p.loop = LoopSection{true, true, a, b};
    std::printf("[LOOP] A=%.3fs B=%.3fs\n", a, b);
    // A loop without --start plays its section from the beginning.
    if (!options.hasStart) {
        options.hasStart = true;
        options.start = a;
    }
    return true;
}

float nativeStartTime(Player& p) {
    if (!p.exporter.options.hasStart) return p.range.start;
    return clampSeekTime(p.exporter.options.start, p.range);
}

// An export asked to begin where the show has ended would have nothing to write.
bool startsPastEnd(Player& p) {
    const ExportOptions& options = p.exporter.options;
    if (!p.exporter.active || !exportStartsPastEnd(options, p.range)) return false;
    std::printf("[ERROR] --start %.3fs is at or past the end of the show (%.3fs); nothing "
                "exported\n",
                options.start, p.range.end);
    p.exporter.failed = true;
    requestExit(p.state, "export failed");
    return true;
}

void startNative(Player& p) {
    if (p.watchRequested) startShowWatch(p);
    clearShaderFailures();
    buildNativeShow(p);
    showBuildErrors(p);
    if (!resolveMoments(p)) {
        p.cannotStart = true;
        p.exporter.failed = p.exporter.active;
        requestExit(p.state, "cannot start");
        return;
    }
    if (startsPastEnd(p)) return;
    const float start = nativeStartTime(p);
    std::vector<ScriptedKey>& keys = p.exporter.options.keys;
    if (!keysFromStart(keys, start)) {
        // Sorted by time: the first key is the earliest, and a hold's start comes before its end.
        const bool hold = keys.front().stroke != KeyStroke::Press;
        std::printf("[ERROR] %s at %.3fs is before the start of the export (%.3fs); key "
                    "times are show times\n",
                    hold ? "--hold" : "--key", keys.front().at, start);
        p.cannotStart = true;
        p.exporter.failed = p.exporter.active;
        requestExit(p.state, "cannot start");
        return;
    }
    if (p.exporter.active) startExport(p, start);
    if (stopForLoadingProblems(p)) return;
    // An export continues a render from the show's start; play takes the clocks a seek sets.
    float from = start;
    if (start != p.range.start && p.exporter.active && p.state.running)
        from = preRollExport(p, start);
    else if (start != p.range.start)
        resyncEntryClocks(p.timeline, start);
    if (p.audioAvailable) {
        // A WAV file is held as samples rather than streamed; either way the music is open.
        const bool musicOpen = p.audio.stream != nullptr || p.audio.samples != nullptr;
        const float audioDuration = p.audio.ready && musicOpen ? p.audio.duration : 0.0f;
        std::printf("[TIMELINE] BASS audio duration=%.3fs; visual/audio delta=%.3fs\n",
                    audioDuration, p.range.end - audioDuration);
        if (playMusicFrom(p, start))
            std::printf("[AUDIO] Playback sync enabled (duration=%.3fs, visual clock=delta "
                        "time)\n",
                        audioDuration);
    }
    std::printf("[CONTROLS] Right/Left: next/previous scene | Up/Down: +/-10s | ESC: exit\n");
    if (p.gameKeys)
        std::printf("[CONTROLS] --game-keys: every key but ESC goes to the shaders only\n");
    // The clock starts with the music, so the loading above never counts as a frame step.
    p.lastTicks = clockTicks();
    loadTimes().loopTicks = p.lastTicks;
    runNativeLoop(p, from);
}

void startLegacy(Player& p) {
    if (p.watchRequested)
        std::printf(
            "[WARN] --watch follows shows in the timeline form; this one is a scene list\n");
    if (p.loopOption.set)
        std::printf("[WARN] --loop follows shows in the timeline form; this one is a scene list\n");
    p.range = legacyRange(p.config);
    if (p.exporter.active) startExport(p, 0.0f);
    p.lastTicks = clockTicks();
    runLegacyLoop(p);
}

void shutDown(Player& p) {
    loadTimes().endTicks = clockTicks();
    stopShowWatch(p);
    releaseTransitionRenderer(p.transitions);
    releaseScreenOverlay(p.overlay);
    if (p.audio.ready && p.audio.state == 1) p.audio.close();
    if (p.state.exitReason.empty()) p.state.exitReason = "main loop finished";
    // A stop request that ended the run before its end, rather than one after the last frame.
    const int signal = stopSignal();
    if (signal != 0 && p.state.exitReason == stopSignalName(signal))
        p.exporter.stoppedBy = stopSignalName(signal);
    if (p.exporter.active) {
        // A failed video is removed, so there is nothing to sum up.
        const bool ok = finishFrameExport(p.exporter);
        if (ok || p.exporter.options.video.empty()) printExportSummary(p.exporter);
    }
    std::printf("[EXIT] %s\n", p.state.exitReason.c_str());
    releaseTimeline(p.timeline);
    releaseImageTextures();
    releaseShowInputs();
    releaseMusicAnalyser(p.music.analyser);
    releaseBlitProgram();
    releaseBitmapFont();
    releaseFullscreenQuad(sharedFullscreenQuad());
    destroyPlayerWindow(p.window);
    std::printf("[DONE]\n");
}

void countProblemLine(const char* line, size_t length, void* exporter) {
    if (isProblemLine(line, length)) ++static_cast<FrameExport*>(exporter)->problemLines;
}

} // namespace

void openAudio(Player& p) {
    const std::string& path = p.config.audioPath;
    if (path.empty()) return;
    if (p.exporter.active) preferSilentAudioOutput();
    // The audio back end opens the name as given, so hand it the spelling found on disk.
    if (fileExists(path)) {
        const std::string onDisk = resolvePathCase(path);
        p.audioStamp = fileStamp(onDisk);
        p.audioAvailable =
            p.audio.open(onDisk, p.config.volume, p.config.startOffset, stopRequested);
    } else
        std::printf("[AUDIO] File not found: %s\n", path.c_str());
}

void prefetchShowInputs(const Player& p) {
    if (!p.config.native) return;
    const EffectInputs inputs = effectInputs(p.config.entries, p.config.fallbackImage);
    startImagePrefetch(inputs.pictures);
    if (inputs.music) prefetchMusicChannel(p);
}

void buildNativeShow(Player& p) {
    loadTimeline(p.timeline, p.config);
    // Every picture of the timeline has been taken; what was decoded ahead is dropped.
    finishImagePrefetch();
    prepareMusicChannel(p);
    if (initTransitionRenderer(p.transitions, p.baseDir)) {
        readTransitionMixes(p.transitions, p.config);
        p.frame.transitions = &p.transitions;
        p.frame.transitionSpecs = &p.config.transitions;
    } else if (!p.config.transitions.empty()) {
        // Without the shaders every scene change the show asks for cuts instead.
        std::printf("[WARN] %d scene transition(s) cut: no usable transition shaders\n",
                    static_cast<int>(p.config.transitions.size()));
    }
    p.range = computeVisualRange(p.config.entries);
    p.scenes = sceneSpans(p.config.entries, p.range);
    std::printf("[TIMELINE] Visual range %.3fs -> %.3fs (duration=%.3fs)\n", p.range.start,
                p.range.end, p.range.duration);
}

int runPlayer(const CommandLine& commandLine) {
    loadTimes() = LoadTimes{};
    loadTimes().startTicks = clockTicks();
    Player p;
    p.configPath = commandLine.configPath;
    p.watchRequested = commandLine.watch;
    p.gameKeys = commandLine.gameKeys;
    p.loopOption = commandLine.loop;
    p.exporter.active = commandLine.exportOptions.enabled;
    p.exporter.options = commandLine.exportOptions;
    const std::string& path = commandLine.configPath;
    if (p.exporter.active && p.exporter.options.strict &&
        !startOutputWatch(countProblemLine, &p.exporter)) {
        std::printf("[ERROR] --strict cannot watch the output of this system\n");
        return 1;
    }

    std::printf("%s", applyDpiAwareness());
    if (!fileExists(path)) {
        std::printf("[ERROR] Config not found: %s\n", path.c_str());
        return 1;
    }
    std::printf("=== Velmora DemoScene - Native Player ===\n");
    std::printf("[LOAD] %s\n", path.c_str());
    // Taken before the reading, so --watch sees a save that lands while the show loads.
    p.configStamp = fileStamp(fullPath(path));
    p.config = loadConfig(path);
    if (p.config.scenes.empty() && p.config.entries.empty()) {
        std::printf("[ERROR] No scenes or timeline entries found.\n");
        return 1;
    }

    // Pictures and the music decode on workers from here on, beside the context creation and the
    // shader builds.
    prefetchShowInputs(p);
    p.state.running = true;
    p.state.exitReason.clear();
    if (!openDisplay(p)) {
        finishImagePrefetch();
        finishMusicPrefetch();
        return 1;
    }
    p.config.textScale = exportTextScale(p.exporter.options, p.state.clientHeight, p.config.height);
    if (!loadGlFunctions(glProcAddress)) {
        std::printf("[ERROR] Failed to load OpenGL 3.3 functions.\n");
        finishImagePrefetch();
        finishMusicPrefetch();
        destroyPlayerWindow(p.window);
        return 1;
    }
    std::printf("[GL] %s\n", glString(GL_RENDERER));
    std::printf("[GL] OpenGL %s\n", glString(GL_VERSION));
    createFullscreenQuad(sharedFullscreenQuad());
    // The author's overlays are drawn in a window only, never into an export.
    if (!p.exporter.active) createScreenOverlay(p.overlay);

    p.baseDir = parentDir(fullPath(path));
    loadBitmapFont(p.baseDir);
    openAudio(p);
    // The first date reading loads the time zone; done here, not in the first frame.
    localDate(wallClockSeconds(), showInputs().date);

    if (p.config.native)
        startNative(p);
    else
        startLegacy(p);
    shutDown(p);
    if (p.exporter.failed || p.cannotStart) return 1;
    // An export stopped by a signal before its end did not finish: the shell's code for it.
    if (p.exporter.active && *p.exporter.stoppedBy != '\0') return 128 + stopSignal();
    return 0;
}

} // namespace velmora
