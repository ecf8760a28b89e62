#include "timeline/frame_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

namespace {

// A scene counts as current this long before its start, so a jump that lands a hair early
// still names the scene it aimed at.
constexpr float kSceneLead = 0.05f;
// Within this long after a scene's start, "previous" goes to the scene before it.
constexpr float kRestartWindow = 1.0f;
// Frame count assumed when a clock is re-synchronised.
constexpr float kResyncFrameRate = 60.0f;

bool overlayComesBefore(const LoadedEntry& a, const LoadedEntry& b) {
    if (a.entry.layer != b.entry.layer) return a.entry.layer < b.entry.layer;
    return a.entry.start < b.entry.start;
}

// Named scenes: not the show overlays' "*".
bool isScene(const std::string& scene) {
    return !scene.empty() && scene != "*";
}

// Appends the active items of `list` for which `take` holds, sorted into place by layer.
template <typename Take>
void collectOverlays(const EntryList& list, float t, EntryList& out, Take take) {
    out.clear();
    for (LoadedEntry* item : list) {
        if (!take(item->entry) || !isEntryActive(item->entry, t)) continue;
        out.push_back(item);
        // Insertion keeps equal items in list order and needs no scratch memory.
        for (size_t i = out.size() - 1; i > 0 && overlayComesBefore(*out[i], *out[i - 1]); --i) {
            std::swap(out[i], out[i - 1]);
        }
    }
}

bool sceneComesBefore(const SceneMark& a, const SceneMark& b) {
    if (a.start != b.start) return a.start < b.start;
    return a.name < b.name; // std::string compares bytes as unsigned, as memcmp does
}

// Writes (name, start) into slot i of `out`, reusing the slot's string when it exists, so a
// list kept between frames stops allocating once its strings are long enough.
void putMark(std::vector<SceneMark>& out, size_t i, const std::string& name, float start) {
    if (i < out.size()) {
        out[i].name.assign(name);
        out[i].start = start;
    } else {
        out.push_back(SceneMark{name, start});
    }
}

bool containsScene(const std::vector<SceneMark>& marks, size_t count, const std::string& name) {
    for (size_t i = 0; i < count; ++i) {
        if (marks[i].name == name) return true;
    }
    return false;
}

// Moves the mark at `last` down to its place among the sorted marks before it. Stable, and
// swaps strings instead of copying them.
template <typename Less> void sinkLastMark(std::vector<SceneMark>& marks, size_t last, Less less) {
    for (size_t i = last; i > 0 && less(marks[i], marks[i - 1]); --i) {
        std::swap(marks[i], marks[i - 1]);
    }
}

} // namespace

bool isEntryActive(const TimelineEntry& entry, float t) {
    return entry.start <= t && (entry.duration <= 0.0f || t < entry.start + entry.duration);
}

bool isShowOverlay(const TimelineEntry& entry) {
    return entry.scene == "*";
}

void allEntries(LoadedTimeline& timeline, EntryList& out) {
    out.clear();
    for (LoadedEntry& item : timeline) out.push_back(&item);
}

void entriesOfScene(LoadedTimeline& timeline, const std::string& scene, EntryList& out) {
    out.clear();
    for (LoadedEntry& item : timeline) {
        if (item.entry.scene == scene) out.push_back(&item);
    }
}

LoadedEntry* selectBaseEntry(const EntryList& list, float t) {
    LoadedEntry* latestActive = nullptr;
    LoadedEntry* latestStarted = nullptr;
    LoadedEntry* earliest = nullptr;
    for (LoadedEntry* item : list) {
        const TimelineEntry& e = item->entry;
        if (e.overlay || isShowOverlay(e)) continue;
        // Strict comparisons keep the earlier item on ties.
        if (isEntryActive(e, t) && (!latestActive || e.start > latestActive->entry.start)) {
            latestActive = item;
        }
        if (e.start <= t && (!latestStarted || e.start > latestStarted->entry.start)) {
            latestStarted = item;
        }
        if (!earliest || e.start < earliest->entry.start) earliest = item;
    }
    if (latestActive) return latestActive;
    if (latestStarted) return latestStarted;
    return earliest;
}

void activeOverlays(const EntryList& list, float t, EntryList& out) {
    collectOverlays(list, t, out,
                    [](const TimelineEntry& e) { return e.overlay && !isShowOverlay(e); });
}

void activeShowOverlays(const EntryList& list, float t, EntryList& out) {
    collectOverlays(list, t, out, isShowOverlay);
}

float sceneStartTime(const LoadedTimeline& timeline, const std::string& scene) {
    bool found = false;
    float start = 0.0f;
    for (const LoadedEntry& item : timeline) {
        if (item.entry.scene != scene) continue;
        if (!found || item.entry.start < start) start = item.entry.start;
        found = true;
    }
    return start;
}

float sceneEndTime(const LoadedTimeline& timeline, const std::string& scene) {
    float end = 0.0f;
    for (const LoadedEntry& item : timeline) {
        if (item.entry.scene == scene) end = std::max(end, item.entry.start + item.entry.duration);
    }
    return end;
}

void activeScenes(const LoadedTimeline& timeline, float t, std::vector<SceneMark>& out) {
    size_t count = 0;
    for (const LoadedEntry& item : timeline) {
        const std::string& scene = item.entry.scene;
        if (!isScene(scene) || !isEntryActive(item.entry, t)) continue;
        if (containsScene(out, count, scene)) continue;
        putMark(out, count, scene, sceneStartTime(timeline, scene));
        sinkLastMark(out, count,
                     [](const SceneMark& a, const SceneMark& b) { return a.start < b.start; });
        ++count;
    }
    out.resize(count);
}

void sceneList(const LoadedTimeline& timeline, std::vector<SceneMark>& out) {
    size_t count = 0;
    for (const LoadedEntry& item : timeline) {
        const std::string& scene = item.entry.scene;
        if (!isScene(scene) || containsScene(out, count, scene)) continue;
        putMark(out, count, scene, sceneStartTime(timeline, scene));
        sinkLastMark(out, count, sceneComesBefore);
        ++count;
    }
    out.resize(count);
}

SceneMark sceneJumpTarget(const LoadedTimeline& timeline, float t, int32_t direction) {
    std::vector<SceneMark> scenes;
    sceneList(timeline, scenes);
    if (scenes.empty()) return SceneMark{std::string(), t};

    size_t current = 0;
    for (size_t i = 0; i < scenes.size(); ++i) {
        if (scenes[i].start > t + kSceneLead) break;
        current = i;
    }
    if (direction > 0) {
        current = std::min(current + 1, scenes.size() - 1);
    } else if (direction < 0 && t - scenes[current].start <= kRestartWindow && current > 0) {
        --current;
    }
    return scenes[current];
}

void advanceEntryClock(EffectInstance& instance, float dt) {
    // A time set from outside (a resync, a new instance) is taken as it is.
    if (static_cast<float>(instance.exactTime) != instance.time) instance.exactTime = instance.time;
    instance.exactTime += static_cast<double>(dt) * static_cast<double>(instance.timeScale);
    instance.time = static_cast<float>(instance.exactTime);
    instance.frame += 1;
}

EntryClock resyncedClock(float t, float start, float timeScale) {
    const float local = std::max(t - start, 0.0f);
    EntryClock clock;
    clock.time = local * timeScale;
    const float frames = local * kResyncFrameRate;
    // Absurd start times must not overflow the frame counter.
    constexpr float kFrameLimit = 2147483520.0f; // largest float below 2^31
    if (frames >= kFrameLimit) {
        clock.frame = std::numeric_limits<int32_t>::max();
    } else if (frames > 0.0f) {
        clock.frame = static_cast<int32_t>(std::lroundf(frames));
    }
    return clock;
}

void resyncEntryClocks(LoadedTimeline& timeline, float t) {
    for (LoadedEntry& item : timeline) {
        const EntryClock clock = resyncedClock(t, item.entry.start, item.instance.timeScale);
        item.instance.time = clock.time;
        item.instance.frame = clock.frame;
    }
}

BlendChoice overlayBlend(const std::string& blendMode) {
    return blendMode == "additive" ? BlendChoice::Additive : BlendChoice::Alpha;
}

BlendChoice legacyBlend(size_t position, bool overlay, const std::string& blendMode) {
    if (position == 0 && !overlay) return BlendChoice::Off;
    return overlayBlend(blendMode);
}

bool isLegacyItemDrawn(const TimelineEntry& entry, float sceneClock) {
    const float from = std::max(0.0f, entry.delay);
    return from <= sceneClock && (entry.duration <= 0.0f || sceneClock <= from + entry.duration);
}

} // namespace velmora
