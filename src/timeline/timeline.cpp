#include "timeline/timeline.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "effects/catalogue.h"

namespace velmora {

namespace {

const char* orNone(const std::string& text) {
    return text.empty() ? "(none)" : text.c_str();
}

// Builds one entry after its "[LOAD]" line has been printed and keeps it when its program
// linked; a failed instance is released on the spot (a composite may already own objects).
void buildEntry(LoadedTimeline& timeline, const TimelineEntry& entry) {
    EffectInstance instance = createEffectInstance(entry);
    if (instance.program == 0) {
        std::printf("  [SKIP] %s (shader failed)\n", entry.type.c_str());
        releaseInstance(instance);
        return;
    }
    std::printf("  [OK] %s%s\n", entry.type.c_str(), instance.hasBuffer ? " (+BufferA)" : "");
    timeline.push_back(LoadedEntry{std::move(instance), entry});
}

bool skipCpuOnly(const TimelineEntry& entry) {
    if (!isCpuOnlyType(entry.type)) return false;
    std::printf("  [SKIP] %s (CPU-only, not supported)\n", entry.type.c_str());
    return true;
}

} // namespace

void loadTimeline(LoadedTimeline& timeline, const PlayerConfig& config) {
    releaseTimeline(timeline);
    std::printf("[TIMELINE] Loading %d entries\n", static_cast<int>(config.entries.size()));
    for (const TimelineEntry& entry : config.entries) {
        if (skipCpuOnly(entry)) continue;
        std::printf("  [LOAD] t=%.3fs dur=%.3fs scene=%s type=%s\n", entry.start, entry.duration,
                    orNone(entry.scene), entry.type.c_str());
        buildEntry(timeline, entry);
    }
}

void loadScene(LoadedTimeline& timeline, float& sceneClock, const PlayerConfig& config,
               size_t sceneIndex) {
    releaseTimeline(timeline);
    sceneClock = 0.0f;
    if (sceneIndex >= config.scenes.size()) return;

    const SceneDef& scene = config.scenes[sceneIndex];
    std::printf("[SCENE %d/%d] \"%s\" (%d entries, duration=%.1fs)\n",
                static_cast<int>(sceneIndex + 1), static_cast<int>(config.scenes.size()),
                scene.id.c_str(), static_cast<int>(scene.entries.size()),
                sceneDuration(config, sceneIndex));
    for (const TimelineEntry& entry : scene.entries) {
        if (skipCpuOnly(entry)) continue;
        std::printf("  [LOAD] %s vert=%s frag=%s\n", entry.type.c_str(), orNone(entry.vertexPath),
                    orNone(entry.fragmentPath));
        buildEntry(timeline, entry);
    }
}

float sceneDuration(const PlayerConfig& config, size_t sceneIndex) {
    if (sceneIndex >= config.scenes.size()) return 0.0f;
    float length = 0.0f;
    for (const TimelineEntry& entry : config.scenes[sceneIndex].entries) {
        length = std::max(length, std::max(0.0f, entry.delay) + entry.duration);
    }
    return length;
}

void releaseInstance(EffectInstance& instance) {
    releaseEffectInstance(instance);
}

void releaseTimeline(LoadedTimeline& timeline) {
    for (LoadedEntry& item : timeline) releaseInstance(item.instance);
    timeline.clear();
}

} // namespace velmora
