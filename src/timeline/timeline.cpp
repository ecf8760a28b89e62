/*
 * Builds the drawable timeline from the configuration: each entry is announced, built through
 * createEffectInstance, and appended with its source index only when its program linked.
 * loadTimeline builds the flat list in config order, and loadScene builds the entries of one
 * scene. rebuildEntries walks config order once beside the old list, moving unchanged items across
 * and replacing flagged items that build. Both load functions release the previous list first and
 * check stopRequested before each entry; sceneDuration and the release helpers print nothing.
 */
#include "timeline/timeline.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "effects/catalogue.h"
#include "platform/stop_request.h"

namespace velmora {

namespace {

const char* orNone(const std::string& text) {
    return text.empty() ? "(none)" : text.c_str();
}

// Builds one entry after its "[LOAD]" line has been printed and keeps it when its program
// linked; a failed instance is released on the spot (a composite may already own objects).
bool buildEntry(LoadedTimeline& timeline, const TimelineEntry& entry, size_t source,
                float textScale) {
    EffectInstance instance = createEffectInstance(entry);
    // A program of 0 marks an entry whose shader did not build; the entry is not kept.
    if (instance.program == 0) {
        std::printf("  [SKIP] %s (shader failed)\n", entry.type.c_str());
        releaseInstance(instance);
        return false;
    }
    // The buffer passes that run, "(+BufferA+BufferC)", and the cube-map pass, "+CubeA".
    std::string passes;
    // Each buffer pass with a linked program adds "+name" in pass order, e.g. "+BufferA+BufferC".
    for (int32_t pass = 0; pass < kBufferPassCount; ++pass) {
        if (instance.buffers[static_cast<size_t>(pass)].program != 0)
            passes += std::string("+") + channelPassName(pass);
    }
    if (instance.cube.program != 0) passes += std::string("+") + channelPassName(kCubePass);
    // The temporary " (" + passes + ")" lives until the end of the full expression, so its c_str
    // stays valid for the printf.
    std::printf("  [OK] %s%s\n", entry.type.c_str(),
                passes.empty() ? "" : (" (" + passes + ")").c_str());
    // The text scale is set before the instance is moved into the list.
    setTextScale(instance, textScale);
    timeline.push_back(LoadedEntry{std::move(instance), entry, source});
    return true;
}

void printLoadLine(const TimelineEntry& entry) {
    std::printf("  [LOAD] t=%.3fs dur=%.3fs scene=%s type=%s\n", entry.start, entry.duration,
                orNone(entry.scene), entry.type.c_str());
}

bool skipCpuOnly(const TimelineEntry& entry) {
    if (!isCpuOnlyType(entry.type)) return false;
    std::printf("  [SKIP] %s (CPU-only, not supported)\n", entry.type.c_str());
    return true;
}

} // namespace

void loadTimeline(LoadedTimeline& timeline, const PlayerConfig& config) {
    // Releasing first means a reload at every loop wrap does not pile up GL objects.
    releaseTimeline(timeline);
    std::printf("[TIMELINE] Loading %d entries\n", static_cast<int>(config.entries.size()));
    for (size_t i = 0; i < config.entries.size(); ++i) {
        const TimelineEntry& entry = config.entries[i];
        // A stop request ends the load here; the loop then ends before its first frame.
        if (stopRequested()) return;
        // A CPU-only entry gets only its [SKIP] line, never a [LOAD] line.
        if (skipCpuOnly(entry)) continue;
        printLoadLine(entry);
        // A failed build leaves a gap in the list; `source` keeps the config index, so
        // rebuildEntries can still pair later items.
        buildEntry(timeline, entry, i, config.textScale);
    }
}

int32_t rebuildEntries(LoadedTimeline& timeline, const PlayerConfig& config,
                       const std::vector<bool>& rebuild, std::vector<size_t>& failed) {
    // The new list is built apart, so the old one stays intact until every entry has been decided.
    LoadedTimeline next;
    size_t old = 0;
    int32_t built = 0;
    for (size_t i = 0; i < config.entries.size(); ++i) {
        // The old list is in config order too: its item for entry i, when it has one, is next.
        LoadedEntry* previous =
            old < timeline.size() && timeline[old].source == i ? &timeline[old++] : nullptr;
        // An index past the end of `rebuild` counts as not flagged; a CPU-only type is never
        // rebuilt.
        if (i >= rebuild.size() || !rebuild[i] || isCpuOnlyType(config.entries[i].type)) {
            if (previous) next.push_back(std::move(*previous));
            continue;
        }
        printLoadLine(config.entries[i]);
        if (buildEntry(next, config.entries[i], i, config.textScale)) {
            ++built;
            // The old instance is released only after its replacement has built, so a failed build
            // never loses it.
            if (previous) releaseInstance(previous->instance);
            continue;
        }
        failed.push_back(i);
        if (previous) next.push_back(std::move(*previous));
    }
    // After the swap, `next` holds the old items, which are either moved from or already released.
    timeline.swap(next);
    return built;
}

void loadScene(LoadedTimeline& timeline, float& sceneClock, const PlayerConfig& config,
               size_t sceneIndex) {
    releaseTimeline(timeline);
    // The clock is reset even when the index names no scene.
    sceneClock = 0.0f;
    if (sceneIndex >= config.scenes.size()) return;

    const SceneDef& scene = config.scenes[sceneIndex];
    std::printf("[SCENE %d/%d] \"%s\" (%d entries, duration=%.1fs)\n",
                static_cast<int>(sceneIndex + 1), static_cast<int>(config.scenes.size()),
                scene.id.c_str(), static_cast<int>(scene.entries.size()),
                sceneDuration(config, sceneIndex));
    for (const TimelineEntry& entry : scene.entries) {
        if (stopRequested()) return;
        if (skipCpuOnly(entry)) continue;
        std::printf("  [LOAD] %s vert=%s frag=%s\n", entry.type.c_str(), orNone(entry.vertexPath),
                    orNone(entry.fragmentPath));
        // Here `source` is the position in the loaded list, not a config index: with a CPU-only
        // first entry, the next entry gets source 0.
        buildEntry(timeline, entry, timeline.size(), config.textScale);
    }
}

float sceneDuration(const PlayerConfig& config, size_t sceneIndex) {
    if (sceneIndex >= config.scenes.size()) return 0.0f;
    float length = 0.0f;
    for (const TimelineEntry& entry : config.scenes[sceneIndex].entries) {
        // A negative delay counts as 0: delays -1 and 2 with durations 3 and 1.5 give max(3, 3.5)
        // = 3.5 seconds.
        length = std::max(length, std::max(0.0f, entry.delay) + entry.duration);
    }
    return length;
}

void releaseInstance(EffectInstance& instance) {
    releaseEffectInstance(instance);
}

void releaseTimeline(LoadedTimeline& timeline) {
    // Each instance is released before clear drops the items.
    for (LoadedEntry& item : timeline) releaseInstance(item.instance);
    timeline.clear();
}

} // namespace velmora
