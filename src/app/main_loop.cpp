/*
 * The player's per-frame work around two loops: the native loop over a timeline, and the legacy
 * loop over a list of scenes. Both read and change the shared Player. Pending requests set by
 * applyWindowEvent are consumed and cleared here. Each native pass runs in order: events, reload
 * and file changes, pause, loop section, time bar, frame step, seek or loop wrap, end decision,
 * shader inputs, drawing, overlays and screenshot, then finishFrame. An export steps by the
 * exporter's frame step and counts its clock in exportClock instead of reading the wall clock.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "app/player_state.h"
#include "audio/music_prefetch.h"
#include "effects/show_inputs.h"
#include "gpu/shader.h"
#include "gpu/texture.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/load_times.h"
#include "platform/output_watch.h"
#include "platform/stop_request.h"

namespace velmora {

void pumpEvents(Player& player) {
    pumpWindowEvents(player.window, player.events);
    // An export feeds its scripted keys; a played run with keys delivers them by runSeconds. Every
    // event then passes reachesPlayer before it changes state.
    if (player.exporter.active)
        deliverScriptedKeys(player.exporter, player.events);
    else if (!player.exporter.options.keys.empty())
        deliverPlayedKeys(player.exporter, player.runSeconds, player.events);
    for (const WindowEvent& event : player.events)
        if (reachesPlayer(event, player.gameKeys)) applyWindowEvent(player.state, event);
    applyBarPointer(player);
    // A stop request ends the run like Escape does, under the signal's own name.
    if (stopRequested()) requestExit(player.state, stopSignalName(stopSignal()));
}

float nextFrameStep(Player& player) {
    // An export never reads the wall clock, so lastTicks and runSeconds stay as they were.
    if (player.exporter.active) return exportFrameStep(player.exporter);
    const uint64_t now = clockTicks();
    const float elapsed = static_cast<float>(clockSeconds(player.lastTicks, now));
    player.lastTicks = now;
    // A half-second stall yields a step of 0.1 s, not 0.5 s.
    const float step = cappedFrameStep(elapsed);
    player.runSeconds += step;
    return step;
}

namespace {

// The rate the audio output plays the music at, so the channel hears what the listener hears.
constexpr int32_t kMusicChannelRate = 44100;

} // namespace

void prefetchMusicChannel(const Player& player) {
    const std::string& path = player.config.audioPath;
    // The decode starts ahead of the first frame, only when the channel is not yet prepared and
    // the show names music.
    if (!player.music.prepared && !path.empty())
        startMusicPrefetch(resolvePathCase(path), kMusicChannelRate, stopRequested);
}

void prepareMusicChannel(Player& player) {
    MusicChannel& channel = player.music;
    if (channel.prepared || showInputs().musicTexture == 0) {
        finishMusicPrefetch(); // a decode started for a channel nothing binds
        return;
    }
    // Set before decoding, so a failed decode is not tried again until forgetMusicChannel clears
    // it.
    channel.prepared = true;
    const std::string& path = player.config.audioPath;
    // Stands as the reason when the show names no music.
    std::string error = "no music in the show";
    if (!path.empty()) {
        const uint64_t began = clockTicks();
        const bool decoded = takeMusic(resolvePathCase(path), kMusicChannelRate, channel.music,
                                       error, stopRequested);
        // The decode time is added to the recorded load times.
        loadTimes().musicSeconds += clockSeconds(began, clockTicks());
        // The run ends at the next frame; the channel is not what it is missing.
        if (!decoded && stopRequested()) return;
        if (decoded) {
            if (initMusicAnalyser(channel.analyser)) {
                channel.ready = true;
                return;
            }
            error = "the transform cannot be set up";
        }
    }
    std::printf("[AUDIO] #music channel silent: %s\n", error.c_str());
}

// Clears every channel field, so the next prepareMusicChannel decodes from scratch.
void forgetMusicChannel(Player& player) {
    MusicChannel& channel = player.music;
    releaseMusicAnalyser(channel.analyser);
    channel.prepared = false;
    channel.ready = false;
    channel.music = DecodedMusic{};
    // What shaders read until the music is decoded again: silence, not the old music.
    channel.texels.fill(0);
    if (showInputs().musicTexture != 0)
        updateR8Texture(showInputs().musicTexture, channel.texels.data(), kMusicTextureWidth,
                        kMusicTextureHeight);
}

void prepareShowInputs(Player& player, float showTime, float dt) {
    ShowInputs& inputs = showInputs();
    // A paused frame keeps the step of the last one drawn.
    inputs.frozen = player.paused && dt == 0.0f;
    inputs.exactFrames = player.exporter.active;
    if (!inputs.frozen) {
        inputs.timeDelta = dt;
        // A frame with dt 0 reports a frame rate of 0 rather than dividing by zero.
        inputs.frameRate = dt > 0.0f ? 1.0f / dt : 0.0f;
    }
    mouseUniform(player.state.mouse, inputs.mouse);
    // Cleared once read, so the uniform's w is positive for exactly one frame.
    player.state.mouse.pressedThisFrame = false;
    KeyboardInput& keyboard = player.state.keyboard;
    // Uploaded only on a change. endKeyboardFrame then clears row 1, which makes the next frame
    // upload again.
    if (keyboard.changed) {
        if (inputs.keyboardTexture != 0)
            updateR8Texture(inputs.keyboardTexture, keyboard.texels.data(), kKeyboardTextureWidth,
                            kKeyboardTextureHeight);
        endKeyboardFrame(keyboard);
    }
    // An export's date follows show time from its base rather than the wall clock. 2.5 s of show
    // after the export's start gives exportDateBase + 2.5.
    const double epoch =
        player.exporter.active
            ? player.exportDateBase + static_cast<double>(showTime - player.exportShowStart)
            : wallClockSeconds();
    localDate(epoch, inputs.date);
    // The mapping that positions the music: show time plus the offset, as the audio clamps it.
    inputs.musicTime = std::max(std::max(player.config.startOffset, 0.0f) + showTime, 0.0f);

    MusicChannel& channel = player.music;
    // Without decoded music or a bound #music texture, analysis is skipped.
    if (!channel.ready || inputs.musicTexture == 0) return;
    inputs.sampleRate = static_cast<float>(channel.music.sampleRate);
    const MusicSamples samples{channel.music.samples.data(), channel.music.samples.size(),
                               channel.music.sampleRate, 1};
    analyseMusic(channel.analyser, samples, inputs.musicTime, channel.texels.data());
    updateR8Texture(inputs.musicTexture, channel.texels.data(), kMusicTextureWidth,
                    kMusicTextureHeight);
}

void finishFrame(Player& player) {
    // A frame cut short by a stop request is neither written nor shown.
    if (stopRequested()) {
        requestExit(player.state, stopSignalName(stopSignal()));
        return;
    }
    FrameExport& ex = player.exporter;
    if (ex.active) {
        if (!writeExportFrame(ex)) {
            requestExit(player.state, "export failed");
            return;
        }
    }
    presentFrame(player.window);
    // With bound 600, the exit is requested once the 600th frame has been written and presented.
    if (ex.active && ex.bound > 0 && ex.written >= ex.bound)
        requestExit(player.state, "export end");
}

bool playMusicFrom(Player& player, float t) {
    // An export cues its own music along with the audio output.
    if (player.exporter.active) cueExportMusic(player.exporter, t);
    return player.audio.playFrom(t);
}

void stopMusic(Player& player) {
    if (player.exporter.active)
        cueExportMusic(player.exporter, std::numeric_limits<float>::infinity());
    player.audio.stop();
}

bool stopForLoadingProblems(Player& player) {
    FrameExport& ex = player.exporter;
    // Only a strict export checks. The output watch is synced first so problemLines counts every
    // line printed while loading.
    if (!ex.active || !ex.options.strict) return false;
    syncOutputWatch();
    if (ex.problemLines == 0) return false;
    std::printf("[ERROR] --strict: %d problem line(s) while loading; no frame rendered\n",
                ex.problemLines);
    ex.failed = true;
    requestExit(player.state, "strict");
    return true;
}

namespace {

// Applies a pending scene step and seek to the clock; returns the new time.
float applySeek(Player& player, float tn) {
    // Requests apply in order: Home, absolute seek, scene step, relative seek. Home plus Up lands
    // 10 s after the start.
    AppState& state = player.state;
    std::string name;
    if (state.pendingHome) {
        tn = player.range.start;
        state.pendingHome = false;
    }
    if (state.pendingSeekTo) {
        tn = state.seekTo;
        state.pendingSeekTo = false;
    }
    if (state.pendingSceneStep != 0) {
        SceneMark target = sceneJumpTarget(player.timeline, tn, state.pendingSceneStep);
        name = target.name;
        tn = target.start;
        state.pendingSceneStep = 0;
    }
    if (std::fabs(state.pendingSeek) > 0.001f) {
        tn += state.pendingSeek;
        state.pendingSeek = 0.0f;
    }
    const float t = clampSeekTime(tn, player.range);
    resyncEntryClocks(player.timeline, t);
    player.frame.playLog.lastKey.clear();
    // Resets the wall-clock mark, so the time spent seeking is not counted as the next frame step.
    player.lastTicks = clockTicks();
    // While paused the music stays stopped; resuming positions it.
    if (player.audioAvailable && !player.paused && !playMusicFrom(player, t))
        std::printf("[SEEK] Audio seek failed; continuing visual-only.\n");
    // Without a scene step, the reported name is the last scene active at the new time.
    if (name.empty()) {
        activeScenes(player.timeline, t, player.frame.scenes);
        if (!player.frame.scenes.empty()) name = player.frame.scenes.back().name;
    }
    std::printf("[SEEK] t=%.3fs scene=%s\n", t, name.empty() ? "(none)" : name.c_str());
    return t;
}

bool seekPending(const AppState& state) {
    // Must match applySeek's conditions, including the 0.001 threshold for relative seeks.
    return state.pendingHome || state.pendingSeekTo || state.pendingSceneStep != 0 ||
           std::fabs(state.pendingSeek) > 0.001f;
}

void togglePause(Player& player, float t) {
    player.paused = !player.paused;
    // Pausing stops the music; resuming starts it again from t.
    if (player.paused) {
        if (player.audioAvailable) stopMusic(player);
        std::printf("[PAUSE] paused at t=%.3fs\n", t);
        return;
    }
    if (player.audioAvailable && !playMusicFrom(player, t))
        std::printf("[SEEK] Audio seek failed; continuing visual-only.\n");
    std::printf("[PAUSE] resumed at t=%.3fs\n", t);
}

// [, ] and \ at time t.
void updateLoopSection(Player& player, float t) {
    AppState& state = player.state;
    if (state.pendingLoopClear) {
        player.loop = LoopSection{};
        std::printf("[LOOP] cleared\n");
    }
    if (state.pendingLoopA) player.loop = loopSectionWithA(player.loop, t);
    if (state.pendingLoopB) player.loop = loopSectionWithB(player.loop, t, player.range);
    if (state.pendingLoopA || state.pendingLoopB) {
        if (loopSectionActive(player.loop))
            std::printf("[LOOP] A=%.3fs B=%.3fs\n", player.loop.a, player.loop.b);
        else
            std::printf("[LOOP] A=%.3fs (] sets B)\n", player.loop.a);
    }
    // All three requests are consumed, whichever applied.
    state.pendingLoopA = state.pendingLoopB = state.pendingLoopClear = false;
}

// . and , while paused: one frame of 1/60 s forward (every pass runs, feedback included) or
// back (the clocks are set back; feedback does not run backwards). Returns the frame step.
float stepPausedFrame(Player& player, float& t) {
    const int32_t step = player.state.pendingFrameStep;
    player.state.pendingFrameStep = 0;
    if (!player.paused || step == 0) return 0.0f;
    if (step > 0) {
        std::printf("[PAUSE] one frame forward to t=%.3fs\n", t + kPausedFrameStep);
        return kPausedFrameStep;
    }
    // Stepping back moves the entry clocks to the new time instead of running anything backwards.
    t = clampSeekTime(t - kPausedFrameStep, player.range);
    resyncEntryClocks(player.timeline, t);
    player.frame.playLog.lastKey.clear();
    std::printf("[PAUSE] one frame back to t=%.3fs\n", t);
    return 0.0f;
}

// A paused export without a frame bound and without a scripted key left to resume it would
// write frames for ever.
bool exportStuckInPause(const Player& player) {
    const FrameExport& ex = player.exporter;
    return ex.active && player.paused && ex.bound == 0 && ex.nextKey >= ex.options.keys.size();
}

} // namespace

void runNativeLoop(Player& player, float t) {
    AppState& state = player.state;
    const VisualRange& range = player.range;
    for (;;) {
        pumpEvents(player);
        if (!state.running) break;

        if (state.pendingReload) {
            state.pendingReload = false;
            std::printf("[RELOAD] R pressed: reading every file of the show again\n");
            // A reload returns the time play continues from.
            t = reloadShow(player, t);
        }
        // Nothing is read, locked or allocated here unless the watch thread saw a change.
        if (player.watching && takeFileChanges(player.watch, player.changedFiles))
            t = applyShowChanges(player, t, player.changedFiles);
        if (state.pendingPause) {
            state.pendingPause = false;
            togglePause(player, t);
            if (exportStuckInPause(player)) {
                std::printf("[EXPORT] Paused with no key left to resume; stopping.\n");
                requestExit(state, "export end");
                break;
            }
        }

        if (state.pendingLoopA || state.pendingLoopB || state.pendingLoopClear)
            updateLoopSection(player, t);
        if (state.pendingTimeBar) {
            state.pendingTimeBar = false;
            toggleTimeBar(player);
        }

        float dt = nextFrameStep(player);
        // A step asked for while playing is dropped, not kept for the next pause.
        const float step = stepPausedFrame(player, t);
        // While paused, only a hand step (0 or 1/60 s) advances the show.
        if (player.paused) dt = step;
        // What the time bar shows: steady enough to read.
        if (dt > 0.0f)
            player.frameSeconds =
                player.frameSeconds > 0.0f ? player.frameSeconds * 0.9f + dt * 0.1f : dt;
        // An export counts its frame steps rather than summing them, so its clock never drifts;
        // a frame stepped by hand while paused is not one of them.
        const bool counted = player.exporter.active && !player.paused;
        float tn = counted ? stepExportClock(player.exportClock, t, dt > 0.0f) : t + dt;
        // At the end of the loop section the show goes back to its start, as on a seek.
        const bool wrapped = loopSectionWraps(player.loop, tn);
        if (wrapped) {
            // Pending seeks are dropped so the wrap to A wins; applySeek still runs to resync
            // clocks and music.
            state.pendingSeek = 0.0f;
            state.pendingSceneStep = 0;
            state.pendingHome = false;
            state.pendingSeekTo = false;
            tn = player.loop.a;
        }
        if (wrapped || seekPending(state))
            t = applySeek(player, tn);
        else
            t = tn;

        const EndAction end = player.exporter.active ? decideExportEnd(player.exportClock, t, range,
                                                                       player.config.loop)
                                                     : decideEnd(t, range, player.config.loop);
        if (end == EndAction::Stop) {
            std::printf("[TIMELINE] End reached at %.3fs; exiting because loop=false.\n",
                        range.end);
            // Logs the frame held at the seek bound as the last one.
            logFinalFrame(player.timeline, seekUpperBound(range));
            requestExit(state, "native timeline end");
            break;
        }
        if (end == EndAction::Wrap) {
            // On a wrap the music is repositioned, and the timeline and #music channel are loaded
            // again with a fresh frame index.
            t = wrapTime(t, range);
            if (player.audioAvailable && playMusicFrom(player, t))
                std::printf("[AUDIO] Loop seek to %.3fs\n", t);
            loadTimeline(player.timeline, player.config);
            prepareMusicChannel(player);
            player.frame.playLog.lastKey.clear();
            player.frame.index = FrameIndex{};
        }

        // Drawing, inputs and overlays all use the held render time, not t itself.
        const RenderTiming timing = renderTiming(t, dt, range);
        prepareShowInputs(player, timing.renderTime, timing.dt);
        drawNativeFrame(player.frame, player.timeline, timing.renderTime, timing.dt,
                        state.clientWidth, state.clientHeight);
        drawAuthoringOverlays(player, timing.renderTime);
        if (state.pendingScreenshot) {
            state.pendingScreenshot = false;
            takeScreenshot(player, timing.renderTime);
        }
        finishFrame(player);
    }
}

void runLegacyLoop(Player& player) {
    AppState& state = player.state;
    // The music starts once at 0; later scene changes never move it.
    if (player.audioAvailable) playMusicFrom(player, 0.0f);
    size_t index = 0;
    float sceneClock = 0.0f;
    float showTime = 0.0f; // the music plays from 0 and is never re-positioned
    clearShaderFailures();
    loadScene(player.timeline, sceneClock, player.config, index);
    showBuildErrors(player);
    prepareMusicChannel(player);
    // A strict export with loading problems stops here, before any frame is drawn.
    if (stopForLoadingProblems(player)) return;
    float duration = sceneDuration(player.config, index);
    for (;;) {
        pumpEvents(player);
        if (!state.running) break;

        const float dt = nextFrameStep(player);
        sceneClock += dt;
        showTime += dt;
        // A scene with a duration of 0 or less never advances.
        if (duration > 0.0f && sceneClock >= duration) {
            ++index;
            // Past the last scene the run ends unless the show loops, in which case it goes back
            // to the first scene.
            if (index >= player.config.scenes.size()) {
                if (!player.config.loop) {
                    requestExit(state, "legacy timeline end");
                    break;
                }
                index = 0;
            }
            clearShaderFailures();
            loadScene(player.timeline, sceneClock, player.config, index);
            showBuildErrors(player);
            prepareMusicChannel(player);
            duration = sceneDuration(player.config, index);
        }
        prepareShowInputs(player, showTime, dt);
        drawLegacyFrame(player.timeline, sceneClock, dt, state.clientWidth, state.clientHeight);
        drawAuthoringOverlays(player, showTime);
        finishFrame(player);
    }
}

} // namespace velmora
