// The "[PLAY]" state lines of the native form and the "[TIMELINE] Final frame" lines.
//
// A state line is printed only when the visible state changes: each frame's state is reduced to
// a key (base scene, id and type plus the overlay count, or the two scenes and their bases of a
// transition) and compared with the key of the last printed line. The loop empties lastKey after
// every seek and loop wrap so the next frame prints again. Scene in/out times are measured over
// the timeline passed in.
//
// Does not: decide the state (timeline/frame_plan.h does). Formats a line only when it prints.
#pragma once

#include <string>

#include "timeline/frame_plan.h"

namespace velmora {

struct PlayLog {
    std::string lastKey; // key of the last printed state; empty means "print the next one"
    std::string key;     // this frame's key, kept to reuse its capacity
};

// Prints the "[PLAY]" line (and one "OVR" line per overlay) when base or overlay count changed.
void logPlayState(PlayLog& log, const LoadedTimeline& timeline, float t, const LoadedEntry* base,
                  const EntryList& overlays);

// Prints the transition "[PLAY]" line with its "OUT" and "IN" lines when the pair of scenes or
// either base changed; the progress alone never prints.
void logTransitionState(PlayLog& log, const LoadedTimeline& timeline, float t,
                        const std::string& outgoing, const std::string& incoming,
                        const LoadedEntry* outBase, const LoadedEntry* inBase, float progress);

// Prints the state at t unconditionally, as "[TIMELINE] Final frame" (the end of a show that
// does not loop).
void logFinalFrame(LoadedTimeline& timeline, float t);

} // namespace velmora
