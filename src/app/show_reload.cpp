#include <cstdio>

#include "app/player_state.h"
#include "config/json.h"
#include "effects/shader_sources.h"
#include "gpu/shader.h"
#include "gpu/texture.h"
#include "platform/clock.h"
#include "resources/locator.h"
#include "resources/shader_pack.h"

namespace velmora {

namespace {

bool audioSettingsChanged(const PlayerConfig& before, const PlayerConfig& after) {
    return before.audioPath != after.audioPath || before.volume != after.volume ||
           before.startOffset != after.startOffset;
}

} // namespace

float reloadShow(Player& p, float t) {
    const uint64_t began = clockTicks();
    // The stamp comes before the reading, so a save that lands while the file is read is seen.
    const std::string configFile = fullPath(p.configPath);
    const FileStamp configStamp = fileStamp(configFile);
    const std::string text = readTextFile(configFile);
    // An editor caught half-way through a save, or a typo, must not replace the show the author
    // is looking at with what the forgiving reader makes of the rest.
    JsonReadEnd end;
    const JsonValue root = parseJson(text, end);
    const char* problem = end.cutOff ? "ends before its brackets close" : "does not parse";
    if (!text.empty() && !end.complete) {
        std::printf("[RELOAD] %s %s at line %d, column %d; keeping the show that plays\n",
                    p.configPath.c_str(), problem, end.line, end.column);
        showError(p, shownShaderPath(p.baseDir, configFile) + ":" + std::to_string(end.line) + ":" +
                         std::to_string(end.column) + ": error: " + problem +
                         "; the show that plays is kept\n");
        return t;
    }
    // The shader pack is read once per load of the show; read it again with everything else.
    forgetShaderPack();
    PlayerConfig next =
        text.empty() ? loadConfigText(configFile, text) : loadConfigDocument(configFile, root, end);
    // The loop plays one timeline; a file that has none (mid-edit, or turned into a scene list)
    // must not stop the show the author is looking at.
    if (!next.native || next.entries.empty()) {
        std::printf("[RELOAD] %s has no timeline entries; keeping the show that plays\n",
                    p.configPath.c_str());
        showError(p, shownShaderPath(p.baseDir, configFile) +
                         ": error: no timeline entries; the show that plays is kept\n");
        return t;
    }
    bool reopenMusic = audioSettingsChanged(p.config, next);
    if (!reopenMusic && !p.config.audioPath.empty())
        reopenMusic = fileStamp(resolvePathCase(p.config.audioPath)) != p.audioStamp;
    p.config = std::move(next);
    p.configStamp = configStamp;
    if (p.watching) refreshShowWatch(p);
    if (reopenMusic) forgetMusicChannel(p);
    prefetchShowInputs(p);
    // Not part of the file: the run's text scale, which follows the new configured height.
    p.config.textScale = exportTextScale(p.exporter.options, p.state.clientHeight, p.config.height);

    releaseTimeline(p.timeline);
    releaseTransitionRenderer(p.transitions);
    p.frame.transitions = nullptr;
    p.frame.transitionSpecs = nullptr;
    // Pictures are cached by path: drop them so an edited file is decoded again.
    releaseImageTextures();
    clearShaderFailures();
    buildNativeShow(p);
    showBuildErrors(p);

    const float kept = clampSeekTime(t, p.range);
    resyncEntryClocks(p.timeline, kept);
    p.frame.playLog.lastKey.clear();
    p.frame.index = FrameIndex{};
    if (reopenMusic) {
        if (p.audio.ready) p.audio.close();
        p.audioAvailable = false;
        openAudio(p);
    }
    if (p.audioAvailable && !p.paused && (reopenMusic || kept != t)) playMusicFrom(p, kept);
    std::printf("[RELOAD] rebuilt %d entries in %.0f ms\n", static_cast<int>(p.timeline.size()),
                clockSeconds(began, clockTicks()) * 1000.0);
    // The rebuild is not a frame step.
    p.lastTicks = clockTicks();
    return kept;
}

} // namespace velmora
