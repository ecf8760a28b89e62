#include "timeline/frame_index.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <unordered_map>

namespace velmora {

namespace {

float endOf(const TimelineEntry& entry) {
    if (entry.duration <= 0.0f) return std::numeric_limits<float>::infinity();
    return entry.start + entry.duration;
}

// Appends the positions under tree node `node` whose end lies after t and whose start is at
// most t (they lie in the first `count` leaves); whole subtrees that end by t are passed over.
void collectActive(const FrameIndex& index, size_t node, size_t lo, size_t hi, size_t count,
                   float t, LoadedTimeline& timeline, EntryList& out) {
    if (lo >= count || !(index.maxEnd[node] > t)) return;
    if (hi - lo == 1) {
        LoadedEntry& item = timeline[index.byStart[lo]];
        if (isEntryActive(item.entry, t)) out.push_back(&item);
        return;
    }
    const size_t mid = lo + (hi - lo) / 2;
    collectActive(index, 2 * node, lo, mid, count, t, timeline, out);
    collectActive(index, 2 * node + 1, mid, hi, count, t, timeline, out);
}

void addOnce(LoadedTimeline& timeline, int32_t position, EntryList& out) {
    if (position < 0) return;
    LoadedEntry* item = &timeline[static_cast<size_t>(position)];
    if (std::find(out.begin(), out.end(), item) == out.end()) out.push_back(item);
}

} // namespace

void buildFrameIndex(const LoadedTimeline& timeline, FrameIndex& index) {
    const size_t n = timeline.size();
    index.byStart.resize(n);
    std::iota(index.byStart.begin(), index.byStart.end(), 0u);
    std::stable_sort(index.byStart.begin(), index.byStart.end(), [&](uint32_t a, uint32_t b) {
        return timeline[a].entry.start < timeline[b].entry.start;
    });
    index.starts.resize(n);
    for (size_t k = 0; k < n; ++k) index.starts[k] = timeline[index.byStart[k]].entry.start;

    index.leaves = 1;
    while (index.leaves < n) index.leaves *= 2;
    index.maxEnd.assign(2 * index.leaves, -std::numeric_limits<float>::infinity());
    for (size_t k = 0; k < n; ++k)
        index.maxEnd[index.leaves + k] = endOf(timeline[index.byStart[k]].entry);
    for (size_t node = index.leaves - 1; node >= 1; --node)
        index.maxEnd[node] = std::max(index.maxEnd[2 * node], index.maxEnd[2 * node + 1]);

    index.latestBase.assign(n, -1);
    index.earliestBase = -1;
    int32_t latest = -1;
    for (size_t k = 0; k < n; ++k) {
        const uint32_t position = index.byStart[k];
        const TimelineEntry& e = timeline[position].entry;
        if (!e.overlay && !isShowOverlay(e)) {
            // Start order keeps load order among equal starts, so only a later start replaces
            // the latest, and the first non-overlay met is the earliest.
            if (latest < 0 || e.start > timeline[static_cast<size_t>(latest)].entry.start)
                latest = static_cast<int32_t>(position);
            if (index.earliestBase < 0) index.earliestBase = static_cast<int32_t>(position);
        }
        index.latestBase[k] = latest;
    }

    std::unordered_map<std::string, float> sceneStarts;
    for (const LoadedEntry& item : timeline) {
        auto found = sceneStarts.find(item.entry.scene);
        if (found == sceneStarts.end())
            sceneStarts.emplace(item.entry.scene, item.entry.start);
        else
            found->second = std::min(found->second, item.entry.start);
    }
    index.sceneStart.resize(n);
    for (size_t i = 0; i < n; ++i) index.sceneStart[i] = sceneStarts[timeline[i].entry.scene];
    index.builtFor = timeline.data();
    index.builtSize = n;
}

bool frameIndexMatches(const FrameIndex& index, const LoadedTimeline& timeline) {
    return index.builtFor == timeline.data() && index.builtSize == timeline.size();
}

void frameCandidates(LoadedTimeline& timeline, const FrameIndex& index, float t, EntryList& out) {
    out.clear();
    // The entries started by t are the first `count` in start order.
    const size_t count =
        static_cast<size_t>(std::partition_point(index.starts.begin(), index.starts.end(),
                                                 [t](float start) { return start <= t; }) -
                            index.starts.begin());
    if (count > 0) collectActive(index, 1, 0, index.leaves, count, t, timeline, out);
    if (count > 0) addOnce(timeline, index.latestBase[count - 1], out);
    addOnce(timeline, index.earliestBase, out);
    // Load order, as the decisions break ties by it; insertion sort needs no scratch memory.
    for (size_t i = 1; i < out.size(); ++i) {
        for (size_t j = i; j > 0 && out[j] < out[j - 1]; --j) std::swap(out[j], out[j - 1]);
    }
}

void activeScenesAmong(const LoadedTimeline& timeline, const FrameIndex& index,
                       const EntryList& candidates, float t, std::vector<SceneMark>& out) {
    size_t count = 0;
    for (const LoadedEntry* item : candidates) {
        const std::string& scene = item->entry.scene;
        if (scene.empty() || isShowOverlay(item->entry) || !isEntryActive(item->entry, t)) continue;
        bool seen = false;
        for (size_t i = 0; i < count && !seen; ++i) seen = out[i].name == scene;
        if (seen) continue;
        const float start = index.sceneStart[static_cast<size_t>(item - timeline.data())];
        if (count < out.size()) {
            out[count].name.assign(scene);
            out[count].start = start;
        } else {
            out.push_back(SceneMark{scene, start});
        }
        // Sorted by start; equal starts keep the order in which the scenes were met.
        for (size_t i = count; i > 0 && out[i].start < out[i - 1].start; --i)
            std::swap(out[i], out[i - 1]);
        ++count;
    }
    out.resize(count);
}

} // namespace velmora
