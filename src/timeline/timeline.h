// The drawable timeline: every entry of the show that could be built, each kept as its effect
// instance beside a copy of the entry it came from.
//
// Native form: loadTimeline builds the whole flat timeline at once (absolute start times); the
// loop calls it again at every wrap so each effect restarts from a fresh state. Legacy form:
// loadScene builds one scene of the scene list when that scene begins and resets its clock.
// Both first release everything the previous load built, then print one line per entry.
//
// Does not: decide what is drawn when (timeline/frame_plan.h) or draw (timeline/frame.h).
// Ownership: the LoadedTimeline owns its instances; they are freed only by releaseInstance
// (releaseTimeline at exit), never by destroying or copying the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "config/player_config.h"
#include "effects/effect_instance.h"

namespace velmora {

struct LoadedEntry {
    EffectInstance instance;
    TimelineEntry entry; // deep copy of the configured entry the instance was built from
    size_t source = 0;   // index of that entry in config.entries (native form)
};

// In load order: the configured order of the flat timeline, or the entry order of the scene.
// Only entries whose instance was built are in it.
using LoadedTimeline = std::vector<LoadedEntry>;

// Releases the list, then builds every entry of config.entries, skipping CPU-only types and
// entries whose shaders failed, each with its "[LOAD]" and "[OK]"/"[SKIP]" lines.
void loadTimeline(LoadedTimeline& timeline, const PlayerConfig& config);

// Builds again the entries of config.entries whose index is flagged in `rebuild`, each with its
// "[LOAD]" and "[OK]"/"[SKIP]" lines, and keeps every other loaded instance as it is. A flagged
// entry that fails keeps the instance it had (its last good program), if any; its index goes to
// `failed`. Returns how many entries were built anew.
int32_t rebuildEntries(LoadedTimeline& timeline, const PlayerConfig& config,
                       const std::vector<bool>& rebuild, std::vector<size_t>& failed);

// Releases the list and sets sceneClock to 0; then, when the scene exists, prints its "[SCENE]"
// line and builds its entries in order. An index past the last scene leaves the list empty.
void loadScene(LoadedTimeline& timeline, float& sceneClock, const PlayerConfig& config,
               size_t sceneIndex);

// Length of a legacy scene in seconds: the largest max(0, delay) + duration over its entries,
// starting from 0. 0 for an index past the last scene.
float sceneDuration(const PlayerConfig& config, size_t sceneIndex);

// Frees every GL object and child the instance owns and returns it to its default state.
void releaseInstance(EffectInstance& instance);

// releaseInstance on every item, then empties the list.
void releaseTimeline(LoadedTimeline& timeline);

} // namespace velmora
