#include "timeline/frame_index.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// A small deterministic generator, so every run checks the same timelines.
struct Lcg {
    uint32_t state;
    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    float uniform(float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(next() % 10000) / 10000.0f;
    }
};

// Entries in start order, as the loader keeps them, or shuffled as a hand-made list may be.
LoadedTimeline makeTimeline(uint32_t seed, int count, float endlessShare, bool sorted) {
    Lcg rng{seed};
    LoadedTimeline timeline(static_cast<size_t>(count));
    float start = -5.0f;
    for (LoadedEntry& item : timeline) {
        TimelineEntry& e = item.entry;
        // Whole and half seconds make equal starts and touching ends common.
        start += static_cast<float>(rng.next() % 3) * 0.5f;
        e.start = sorted ? start : static_cast<float>(rng.next() % 40) * 0.5f - 5.0f;
        e.duration = rng.uniform(0.0f, 1.0f) < endlessShare
                         ? -1.0f * static_cast<float>(rng.next() % 2)
                         : static_cast<float>(1 + rng.next() % 8) * 0.5f;
        e.overlay = rng.next() % 3 == 0;
        e.layer = static_cast<int32_t>(rng.next() % 3);
        // Some in no scene, some over the whole show ("*").
        const uint32_t pick = rng.next() % 8;
        e.scene = pick < 2 ? "" : pick == 2 ? "*" : "s" + std::to_string(rng.next() % 5);
    }
    return timeline;
}

// The candidates of a frame decide exactly what the whole timeline decides, at every time:
// before the first start, on starts and ends, in gaps, and after the last end.
TEST(FrameIndex, CandidatesDecideWhatTheWholeTimelineDecides) {
    const struct {
        const char* name;
        uint32_t seed;
        int count;
        float endlessShare;
        bool sorted;
    } cases[] = {
        {"empty", 1, 0, 0.0f, true},           {"one entry", 2, 1, 0.0f, true},
        {"in start order", 3, 60, 0.1f, true}, {"many endless", 4, 40, 0.6f, true},
        {"shuffled", 5, 50, 0.1f, false},      {"long", 6, 700, 0.02f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedTimeline timeline = makeTimeline(c.seed, c.count, c.endlessShare, c.sorted);
        FrameIndex index;
        buildFrameIndex(timeline, index);
        EXPECT_TRUE(frameIndexMatches(index, timeline));
        EntryList all, candidates, fullOverlays, overlays;
        std::vector<SceneMark> fullScenes, scenes;
        allEntries(timeline, all);
        for (float t = -7.0f; t < 400.0f; t += 0.25f) {
            SCOPED_TRACE(t);
            frameCandidates(timeline, index, t, candidates);
            ASSERT_EQ(selectBaseEntry(candidates, t), selectBaseEntry(all, t));
            activeOverlays(all, t, fullOverlays);
            activeOverlays(candidates, t, overlays);
            ASSERT_EQ(overlays, fullOverlays);
            activeShowOverlays(all, t, fullOverlays);
            activeShowOverlays(candidates, t, overlays);
            ASSERT_EQ(overlays, fullOverlays);
            activeScenes(timeline, t, fullScenes);
            activeScenesAmong(timeline, index, candidates, t, scenes);
            ASSERT_EQ(scenes.size(), fullScenes.size());
            for (size_t i = 0; i < scenes.size(); ++i) {
                EXPECT_EQ(scenes[i].name, fullScenes[i].name);
                EXPECT_EQ(scenes[i].start, fullScenes[i].start);
            }
        }
    }
}

// Entries that are over or still to come are not candidates: at most the two base fallbacks
// join the active ones.
TEST(FrameIndex, InactiveEntriesAreNotCandidates) {
    LoadedTimeline timeline(2001);
    for (size_t i = 0; i < timeline.size(); ++i) {
        timeline[i].entry.start = static_cast<float>(i);
        timeline[i].entry.duration = 1.0f;
    }
    FrameIndex index;
    buildFrameIndex(timeline, index);
    EntryList candidates;
    frameCandidates(timeline, index, 1000.5f, candidates);
    // The active entry, which is also the latest started, and the earliest.
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0], &timeline[0]);
    EXPECT_EQ(candidates[1], &timeline[1000]);

    // Another list of the same length in another place does not match the index.
    LoadedTimeline other(timeline.size());
    EXPECT_FALSE(frameIndexMatches(index, other));
}

} // namespace
} // namespace velmora
