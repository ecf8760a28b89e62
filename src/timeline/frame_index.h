// An index of a loaded timeline that lets each frame look only at the entries that can matter at
// its time: the active ones and the two base fallbacks (the latest non-overlay started before
// the time, the earliest of all). Built once per load; a frame then costs in proportion to what
// is on screen (and a logarithm of the timeline's length), not to the entries that are over or
// still to come.
//
// Does not: decide anything itself. The frame decisions (timeline/frame_plan.h) run on the
// candidates and choose exactly what they would choose on the whole timeline.
// Ownership: holds positions in the timeline, not pointers; valid for the load it was built from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "timeline/frame_plan.h"

namespace velmora {

struct FrameIndex {
    std::vector<uint32_t> byStart; // positions in the timeline, by start (ties in load order)
    std::vector<float> starts;     // parallel to byStart
    std::vector<float> maxEnd;     // a max-tree over byStart of each entry's end (+inf: endless)
    size_t leaves = 0;             // leaf count of the tree, a power of two
    // For each k: the base fallback among byStart[0..k]: the non-overlay with the latest start,
    // the first in load order among equals; -1 when there is none.
    std::vector<int32_t> latestBase;
    int32_t earliestBase = -1;     // the non-overlay with the smallest start, first in load order
    std::vector<float> sceneStart; // per position: the smallest start of the entry's scene
    const LoadedEntry* builtFor = nullptr;
    size_t builtSize = 0;
};

// (Re)builds the index for the timeline as it is now.
void buildFrameIndex(const LoadedTimeline& timeline, FrameIndex& index);

// True when the index was built for this timeline as loaded (same list, same length).
bool frameIndexMatches(const FrameIndex& index, const LoadedTimeline& timeline);

// The entries that can matter at t, in load order: every active entry and the base fallbacks.
// selectBaseEntry and activeOverlays on this list give what they give on allEntries.
void frameCandidates(LoadedTimeline& timeline, const FrameIndex& index, float t, EntryList& out);

// activeScenes over the candidates of t, with the scene starts taken from the index.
void activeScenesAmong(const LoadedTimeline& timeline, const FrameIndex& index,
                       const EntryList& candidates, float t, std::vector<SceneMark>& out);

} // namespace velmora
