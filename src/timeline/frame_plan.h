// The timeline decisions of one frame, computed without GL: which entries are active, which one
// is the base picture, which overlays stack on it in which order, which scenes are on screen,
// where the next/previous-scene keys land, how instance clocks advance or are re-synchronised
// after a seek, and which blend state each layer is drawn with.
//
// Does not: draw, log, or allocate in steady state: every list is an out-parameter the caller
// keeps between frames so it retains its capacity.
// Ownership: an EntryList points into a LoadedTimeline and is valid until that list is next
// loaded or released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "timeline/timeline.h"

namespace velmora {

// References to items of a LoadedTimeline, in load order unless said otherwise.
using EntryList = std::vector<LoadedEntry*>;

// Active when start <= t and (duration <= 0 or t < start + duration).
bool isEntryActive(const TimelineEntry& entry, float t);

// An entry whose scene is "*" belongs to no scene: it is drawn over whatever is on screen while
// it is active, over a scene transition's mix too, and is never a base, a scene or part of a
// transition (logos and titles that span scenes).
bool isShowOverlay(const TimelineEntry& entry);

// Every item, in load order.
void allEntries(LoadedTimeline& timeline, EntryList& out);
// The items whose scene equals `scene` byte for byte, in load order.
void entriesOfScene(LoadedTimeline& timeline, const std::string& scene, EntryList& out);

// The base picture among the non-overlay items (show overlays are overlays): the active one
// that started last; when none is active, the one that started last before t (an expired base
// stays on screen); before every start, the earliest. Earlier in the list wins ties. Null when
// the list has no non-overlay item.
LoadedEntry* selectBaseEntry(const EntryList& list, float t);

// The active overlay items of scenes (not the show overlays) sorted by layer, then by start
// (ties keep list order).
void activeOverlays(const EntryList& list, float t, EntryList& out);

// The active show overlays, in the same order; they are drawn after everything else.
void activeShowOverlays(const EntryList& list, float t, EntryList& out);

struct SceneMark {
    std::string name;
    float start = 0.0f;
};

// Smallest start over the items of the scene; 0 when it has none.
float sceneStartTime(const LoadedTimeline& timeline, const std::string& scene);
// Largest start + duration over the items of the scene, the maximum starting from 0.
float sceneEndTime(const LoadedTimeline& timeline, const std::string& scene);

// The named scenes ("*" is none) with at least one item active at t, each once with its start,
// sorted by start (equal starts keep the order in which the scenes were met).
void activeScenes(const LoadedTimeline& timeline, float t, std::vector<SceneMark>& out);

// Every named scene ("*" is none) with its start, sorted by start, then by name byte-wise.
void sceneList(const LoadedTimeline& timeline, std::vector<SceneMark>& out);

// Where the next (direction > 0) or previous (direction < 0) scene key takes the clock from t.
// A scene counts as current from 0.05 s before its start. Previous within the first second of a
// scene goes to the scene before it; later it restarts the current scene. Next on the last
// scene stays on it. Without named scenes: an empty name with time t.
SceneMark sceneJumpTarget(const LoadedTimeline& timeline, float t, int32_t direction);

// An instance's clock before it is drawn: time advances by dt scaled by its timeScale, and the
// frame count by one. Items that are not drawn keep their clocks. The steps are summed in double,
// so after 6000 steps of 1/60 s the clock reads 100 s to within a float's step, not 7 ms off.
void advanceEntryClock(EffectInstance& instance, float dt);

struct EntryClock {
    float time = 0.0f;
    int32_t frame = 0;
};
// The clock an entry starting at `start` has at timeline time t, as if it had run at 60 frames
// per second since its start.
EntryClock resyncedClock(float t, float start, float timeScale);
// Sets every instance clock of the timeline to resyncedClock at t (after a seek).
void resyncEntryClocks(LoadedTimeline& timeline, float t);

enum class BlendChoice {
    Off,      // the picture replaces what is under it
    Alpha,    // GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA
    Additive, // GL_SRC_ALPHA, GL_ONE
};
// An overlay: additive only for the exact bytes "additive", alpha blending for anything else.
BlendChoice overlayBlend(const std::string& blendMode);
// A legacy item: the non-overlay item at list position 0 replaces the cleared screen; every
// other item blends like an overlay.
BlendChoice legacyBlend(size_t position, bool overlay, const std::string& blendMode);

// Whether a legacy item is drawn at the scene clock: from max(0, delay) up to and including
// max(0, delay) + duration, or for ever when duration <= 0.
bool isLegacyItemDrawn(const TimelineEntry& entry, float sceneClock);

} // namespace velmora
